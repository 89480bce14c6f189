#pragma once

#include <optional>

#include "math/types/Color.h"

namespace qzr::pid {

// How an element is shown instead of its own look: a colour and a line width factor (0 or less: normal).
struct DisplayStyle {
    DisplayStyle() = default;
    DisplayStyle(std::optional<math::types::Color> color, float lineWidthFactor)
        : Color(color), LineWidthFactor(lineWidthFactor) {}

    std::optional<math::types::Color> Color;
    float LineWidthFactor = 0.0F;
};

}  // namespace qzr::pid
