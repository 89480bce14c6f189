#pragma once

#include <cstdint>

#include "sketches/descriptors/SketchItemEnums.h"

namespace qzr::sketches::items {

// What a handle drag or click does to the selected items.
enum class SketchEditMode : std::int32_t {
    None = 0,
    Move = 1,
    Scale = 2,
    Rotate = 3,
    Select = 9,
};

}  // namespace qzr::sketches::items
