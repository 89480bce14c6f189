#pragma once

// The scene's single-precision 2D vector (screen, canvas and texture coordinates).

#include <limits>
#include <string>

#include "math/types/Vector3.h"

namespace qzr::math::types {

struct Vector2 {
    static constexpr float kEpsilon = 0.00001F;
    static constexpr float kEpsilonNormalSqrt = 1e-15F;

    float x = 0.0F;
    float y = 0.0F;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}
    // Drops z, as the scene code expects when a 3D position is used as a 2D one.
    constexpr Vector2(const Vector3& v) : x(v.x), y(v.y) {}      // NOLINT(google-explicit-constructor)
    constexpr operator Vector3() const { return {x, y, 0.0F}; }  // NOLINT(google-explicit-constructor)

    static const Vector2 zero;
    static const Vector2 one;
    static const Vector2 up;
    static const Vector2 down;
    static const Vector2 left;
    static const Vector2 right;
    static const Vector2 positiveInfinity;
    static const Vector2 negativeInfinity;

    // Components 0..1; any other index throws base::ArgumentOutOfRangeError "Invalid Vector2 index!".
    float operator[](int index) const;
    float& operator[](int index);

    void Set(float newX, float newY);
    float magnitude() const;
    float sqrMagnitude() const { return x * x + y * y; }
    Vector2 normalized() const;
    void Normalize();
    void Scale(const Vector2& scale);
    bool Equals(const Vector2& other) const;
    std::string ToString() const;
    std::string ToString(const char* format) const;

    static float Dot(const Vector2& lhs, const Vector2& rhs) { return lhs.x * rhs.x + lhs.y * rhs.y; }
    static float SqrMagnitude(const Vector2& a) { return a.sqrMagnitude(); }
    static float Distance(const Vector2& a, const Vector2& b);
    // Unsigned angle in degrees, 0..180.
    static float Angle(const Vector2& from, const Vector2& to);
    // Positive for a counter-clockwise turn from `from` to `to`.
    static float SignedAngle(const Vector2& from, const Vector2& to);
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
    static Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t);
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
    static Vector2 ClampMagnitude(const Vector2& vector, float maxLength);
    static Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal);
    // The vector turned 90 degrees counter-clockwise.
    static Vector2 Perpendicular(const Vector2& inDirection) { return {-inDirection.y, inDirection.x}; }
    static Vector2 Min(const Vector2& lhs, const Vector2& rhs);
    static Vector2 Max(const Vector2& lhs, const Vector2& rhs);

    Vector2& operator+=(const Vector2& other);
    Vector2& operator-=(const Vector2& other);
    Vector2& operator*=(float d);
    Vector2& operator/=(float d);
};

constexpr Vector2 operator+(const Vector2& a, const Vector2& b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(const Vector2& a) {
    return {-a.x, -a.y};
}
// Component-wise product and quotient.
constexpr Vector2 operator*(const Vector2& a, const Vector2& b) {
    return {a.x * b.x, a.y * b.y};
}
constexpr Vector2 operator/(const Vector2& a, const Vector2& b) {
    return {a.x / b.x, a.y / b.y};
}
constexpr Vector2 operator*(const Vector2& a, float d) {
    return {a.x * d, a.y * d};
}
constexpr Vector2 operator*(float d, const Vector2& a) {
    return {a.x * d, a.y * d};
}
constexpr Vector2 operator/(const Vector2& a, float d) {
    return {a.x / d, a.y / d};
}
// Tolerant: true when the squared distance is below kEpsilon².
bool operator==(const Vector2& lhs, const Vector2& rhs);
bool operator!=(const Vector2& lhs, const Vector2& rhs);

inline constexpr Vector2 Vector2::zero{0.0F, 0.0F};
inline constexpr Vector2 Vector2::one{1.0F, 1.0F};
inline constexpr Vector2 Vector2::up{0.0F, 1.0F};
inline constexpr Vector2 Vector2::down{0.0F, -1.0F};
inline constexpr Vector2 Vector2::left{-1.0F, 0.0F};
inline constexpr Vector2 Vector2::right{1.0F, 0.0F};
inline constexpr Vector2 Vector2::positiveInfinity{std::numeric_limits<float>::infinity(),
                                                   std::numeric_limits<float>::infinity()};
inline constexpr Vector2 Vector2::negativeInfinity{-std::numeric_limits<float>::infinity(),
                                                   -std::numeric_limits<float>::infinity()};

}  // namespace qzr::math::types
