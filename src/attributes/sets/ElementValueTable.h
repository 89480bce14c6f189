#pragma once

// The tables the cached attribute sets keep their values in.

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "attributes/sets/AttributeSet.h"

namespace qzr::attributes {

// The text of a missing value.
inline constexpr std::string_view NullText = "NULL";

// Keeps the value of a model element in a table by its number and that of any other element in a map;
// the table grows as numbers come.
template <typename T, typename U>
inline void Keep(std::vector<T>& threeD, std::unordered_map<ElementIdentifier, U>& others,
                 const ElementIdentifier& element, const U& value, const T& none) {
    if (element.Source == model::elements::ElementSource::ThreeD && element.Id() >= 0) {
        const auto id = static_cast<std::size_t>(element.Id());
        if (id >= threeD.size()) {
            threeD.resize(std::max(id + 1, threeD.size() * 2), none);
        }
        threeD[id] = value;
    } else {
        others.insert_or_assign(element, value);
    }
}

}  // namespace qzr::attributes
