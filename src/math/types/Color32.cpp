#include "math/types/Color32.h"

#include <cmath>

#include "base/Errors.h"
#include "math/types/Components.h"
#include "math/types/Mathf.h"

namespace qzr::math::types {

namespace {

std::uint8_t ToByte(float channel) {
    if (std::isnan(channel)) {
        return 0;
    }
    return static_cast<std::uint8_t>(Mathf::Round(Mathf::Clamp01(channel) * 255.0F));
}

constexpr std::uint8_t Color32::*const kColor32Channels[] = {&Color32::r, &Color32::g, &Color32::b,
                                                             &Color32::a};

std::string IndexMessage(int index) {
    return "Invalid Color32 index(" + std::to_string(index) + ")!";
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
    return ComponentAt(*this, index, kColor32Channels, IndexMessage);
}

std::uint8_t& Color32::operator[](int index) {
    return ComponentAt(*this, index, kColor32Channels, IndexMessage);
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
