#include "math/types/Color32.h"

#include <cmath>

#include "base/Errors.h"
#include "math/types/Mathf.h"

namespace qzr::math::types {

namespace {

std::uint8_t ToByte(float channel) {
    if (std::isnan(channel)) {
        return 0;
    }
    return static_cast<std::uint8_t>(Mathf::Round(Mathf::Clamp01(channel) * 255.0F));
}

[[noreturn]] void ThrowIndex(int index) {
    throw base::ArgumentOutOfRangeError("Invalid Color32 index(" + std::to_string(index) + ")!");
}

std::uint8_t LerpChannel(std::uint8_t a, std::uint8_t b, float t) {
    const float value = a + (b - a) * t;
    if (std::isnan(value)) {
        return 0;
    }
    // The channel wraps like an 8-bit conversion when t leaves 0..1.
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(Mathf::Clamp(value, -1e9F, 1e9F)) & 0xFF);
}

}  // namespace

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

std::uint8_t Color32::operator[](int index) const {
    switch (index) {
        case 0:
            return r;
        case 1:
            return g;
        case 2:
            return b;
        case 3:
            return a;
        default:
            ThrowIndex(index);
    }
}

std::uint8_t& Color32::operator[](int index) {
    switch (index) {
        case 0:
            return r;
        case 1:
            return g;
        case 2:
            return b;
        case 3:
            return a;
        default:
            ThrowIndex(index);
    }
}

std::string Color32::ToString() const {
    return "RGBA(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
           std::to_string(a) + ")";
}

Color32 Color32::Lerp(const Color32& a, const Color32& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Color32 Color32::LerpUnclamped(const Color32& a, const Color32& b, float t) {
    return {LerpChannel(a.r, b.r, t), LerpChannel(a.g, b.g, t), LerpChannel(a.b, b.b, t),
            LerpChannel(a.a, b.a, t)};
}

}  // namespace qzr::math::types
