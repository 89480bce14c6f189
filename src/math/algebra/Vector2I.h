#pragma once

#include <cstdint>

namespace qzr::math {

// An integer 2D pair.
struct Vector2I {
    std::int32_t X = 0;
    std::int32_t Y = 0;

    constexpr Vector2I() = default;
    constexpr Vector2I(std::int32_t x, std::int32_t y) : X(x), Y(y) {}
};

}  // namespace qzr::math
