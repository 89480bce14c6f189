#pragma once

// The scene's colour: four single-precision channels, nominally 0..1, not clamped.

#include <string>

#include "math/types/Vector4.h"

namespace qzr::math::types {

struct Color32;

struct Color {
    float r = 0.0F;
    float g = 0.0F;
    float b = 0.0F;
    float a = 0.0F;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1.0F) : r(r), g(g), b(b), a(a) {}
    constexpr Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}  // NOLINT
    constexpr operator Vector4() const { return {r, g, b, a}; }            // NOLINT
    // Each channel divided by 255.
    Color(const Color32& c);  // NOLINT(google-explicit-constructor)

    static const Color red;
    static const Color green;
    static const Color blue;
    static const Color white;
    static const Color black;
    static const Color yellow;
    static const Color cyan;
    static const Color magenta;
    static const Color gray;
    static const Color grey;
    static const Color clear;

    // Channels 0..3; any other index throws base::ArgumentOutOfRangeError "Invalid Color index(n)!".
    float operator[](int index) const;
    float& operator[](int index);

    float grayscale() const { return 0.299F * r + 0.587F * g + 0.114F * b; }
    float maxColorComponent() const;
    bool Equals(const Color& other) const;
    // "RGBA(r, g, b, a)" with three decimals.
    std::string ToString() const;

    static Color Lerp(const Color& a, const Color& b, float t);
    static Color LerpUnclamped(const Color& a, const Color& b, float t);
};

constexpr Color operator+(const Color& a, const Color& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
constexpr Color operator-(const Color& a, const Color& b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
constexpr Color operator*(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
constexpr Color operator*(const Color& a, float d) {
    return {a.r * d, a.g * d, a.b * d, a.a * d};
}
constexpr Color operator*(float d, const Color& a) {
    return {a.r * d, a.g * d, a.b * d, a.a * d};
}
constexpr Color operator/(const Color& a, float d) {
    return {a.r / d, a.g / d, a.b / d, a.a / d};
}
// Tolerant, as for Vector4.
bool operator==(const Color& lhs, const Color& rhs);
bool operator!=(const Color& lhs, const Color& rhs);

inline constexpr Color Color::red{1.0F, 0.0F, 0.0F, 1.0F};
inline constexpr Color Color::green{0.0F, 1.0F, 0.0F, 1.0F};
inline constexpr Color Color::blue{0.0F, 0.0F, 1.0F, 1.0F};
inline constexpr Color Color::white{1.0F, 1.0F, 1.0F, 1.0F};
inline constexpr Color Color::black{0.0F, 0.0F, 0.0F, 1.0F};
inline constexpr Color Color::yellow{1.0F, 0.921568632F, 0.0156862754F, 1.0F};
inline constexpr Color Color::cyan{0.0F, 1.0F, 1.0F, 1.0F};
inline constexpr Color Color::magenta{1.0F, 0.0F, 1.0F, 1.0F};
inline constexpr Color Color::gray{0.5F, 0.5F, 0.5F, 1.0F};
inline constexpr Color Color::grey{0.5F, 0.5F, 0.5F, 1.0F};
inline constexpr Color Color::clear{0.0F, 0.0F, 0.0F, 0.0F};

}  // namespace qzr::math::types
