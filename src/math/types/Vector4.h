#pragma once

// The scene's single-precision 4D vector (homogeneous points, shader parameters).

#include <string>

#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::math::types {

struct Vector4 {
    static constexpr float kEpsilon = 0.00001F;

    float x = 0.0F;
    float y = 0.0F;
    float z = 0.0F;
    float w = 0.0F;

    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    constexpr Vector4(float x, float y, float z) : x(x), y(y), z(z), w(0.0F) {}
    constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0F) {}   // NOLINT
    constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0F), w(0.0F) {}  // NOLINT
    constexpr operator Vector3() const { return {x, y, z}; }                   // NOLINT
    constexpr operator Vector2() const { return {x, y}; }                      // NOLINT

    static const Vector4 zero;
    static const Vector4 one;

    // Components 0..3; any other index throws base::ArgumentOutOfRangeError "Invalid Vector4 index!".
    float operator[](int index) const;
    float& operator[](int index);

    void Set(float newX, float newY, float newZ, float newW);
    float magnitude() const;
    float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    Vector4 normalized() const;
    void Normalize();
    bool Equals(const Vector4& other) const;
    std::string ToString() const;
    std::string ToString(const char* format) const;

    static float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(const Vector4& a, const Vector4& b);
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t);
    static Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t);
    static Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    static Vector4 Min(const Vector4& lhs, const Vector4& rhs);
    static Vector4 Max(const Vector4& lhs, const Vector4& rhs);
};

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator-(const Vector4& a) {
    return {-a.x, -a.y, -a.z, -a.w};
}
constexpr Vector4 operator*(const Vector4& a, float d) {
    return {a.x * d, a.y * d, a.z * d, a.w * d};
}
constexpr Vector4 operator*(float d, const Vector4& a) {
    return {a.x * d, a.y * d, a.z * d, a.w * d};
}
constexpr Vector4 operator/(const Vector4& a, float d) {
    return {a.x / d, a.y / d, a.z / d, a.w / d};
}
// Tolerant: true when the squared distance is below kEpsilon².
bool operator==(const Vector4& lhs, const Vector4& rhs);
bool operator!=(const Vector4& lhs, const Vector4& rhs);

inline constexpr Vector4 Vector4::zero{0.0F, 0.0F, 0.0F, 0.0F};
inline constexpr Vector4 Vector4::one{1.0F, 1.0F, 1.0F, 1.0F};

}  // namespace qzr::math::types
