#pragma once

#include <cstdint>

namespace qzr::math {

// How the outline walk resolves a corner where two foreground pixels touch only diagonally.
enum class TurnPolicy : std::int32_t {
    // Join the colour that is rarer in the neighbourhood of the corner.
    Minority = 0,
    // Join the colour that is more common in the neighbourhood of the corner.
    Majority = 1,
    Right = 2,
    // Join the foreground pixels.
    Black = 3,
    // Join the background pixels.
    White = 4,
};

}  // namespace qzr::math
