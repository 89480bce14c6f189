#pragma once

#include <cstdint>

namespace qzr::model::elements {

enum class ElementPropertyName : std::int32_t {
    Undefined = 0,
    Enabled = 1,
    IsSelected = 2,
    IsInScene = 3,
    Color = 4,
};

struct ElementPropertyChangedEventArgs {
    ElementPropertyName PropertyName = ElementPropertyName::Undefined;
};

}  // namespace qzr::model::elements
