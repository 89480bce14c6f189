#pragma once

// The 32-bit RGBA colour that meshes and image data carry.

#include <cstdint>
#include <string>

#include "math/types/Color.h"

namespace qzr::math::types {

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
        : r(r), g(g), b(b), a(a) {}
    // Each channel clamped to 0..1, multiplied by 255 and rounded with halves to the even neighbour;
    // NaN gives 0.
    Color32(const Color& c);  // NOLINT(google-explicit-constructor)

    // Channels 0..3; any other index throws base::ArgumentOutOfRangeError "Invalid Color32 index(n)!".
    std::uint8_t operator[](int index) const;
    std::uint8_t& operator[](int index);

    // "RGBA(r, g, b, a)".
    std::string ToString() const;

    // Channel-wise interpolation, rounding towards zero.
    static Color32 Lerp(const Color32& a, const Color32& b, float t);
    static Color32 LerpUnclamped(const Color32& a, const Color32& b, float t);
};

constexpr bool operator==(const Color32& lhs, const Color32& rhs) {
    return lhs.r == rhs.r && lhs.g == rhs.g && lhs.b == rhs.b && lhs.a == rhs.a;
}
constexpr bool operator!=(const Color32& lhs, const Color32& rhs) {
    return !(lhs == rhs);
}

}  // namespace qzr::math::types
