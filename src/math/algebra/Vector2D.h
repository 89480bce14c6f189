#pragma once

// Double-precision 2D point, direction or texture coordinate.

#include <cstdint>
#include <string>

#include "math/algebra/Vector3D.h"
#include "math/types/Vector2.h"

namespace qzr::math {

struct Vector2D {
    // Below this squared distance two vectors count as equal under == (as for Vector3D).
    static constexpr double EqualityTolerance = Vector3D::EqualityTolerance;

    double X = 0.0;
    double Y = 0.0;

    constexpr Vector2D() = default;
    constexpr Vector2D(double x, double y) : X(x), Y(y) {}

    static const Vector2D Zero;

    Vector2D Clone() const { return *this; }
    double Magnitude() const;
    double SqrMagnitude() const { return X * X + Y * Y; }
    // Divided by its magnitude; zero when the magnitude is 0 or NaN.
    Vector2D Normalized() const { return Normalize(*this); }
    static Vector2D Normalize(const Vector2D& value);
    void Normalize() { *this = Normalize(*this); }
    static Vector2D Min(const Vector2D& lhs, const Vector2D& rhs);
    static Vector2D Max(const Vector2D& lhs, const Vector2D& rhs);

    // Exact equality of both components; NaN equals NaN.
    bool Equals(const Vector2D& other) const;
    std::int32_t GetHashCode() const;
    // "(X, Y)" in the invariant general format with at most 15 significant digits.
    std::string ToString() const;
    types::Vector2 ToVector2() const;
    // (X, Y, 0).
    constexpr operator Vector3D() const { return {X, Y, 0.0}; }  // NOLINT(google-explicit-constructor)

    Vector2D& operator+=(const Vector2D& other);
    Vector2D& operator-=(const Vector2D& other);
    Vector2D& operator*=(double d);
    Vector2D& operator/=(double d);
};

constexpr Vector2D operator+(const Vector2D& a, const Vector2D& b) {
    return {a.X + b.X, a.Y + b.Y};
}
constexpr Vector2D operator-(const Vector2D& a, const Vector2D& b) {
    return {a.X - b.X, a.Y - b.Y};
}
constexpr Vector2D operator-(const Vector2D& a) {
    return {-a.X, -a.Y};
}
constexpr Vector2D operator*(const Vector2D& a, double d) {
    return {a.X * d, a.Y * d};
}
constexpr Vector2D operator*(double d, const Vector2D& a) {
    return {a.X * d, a.Y * d};
}
constexpr Vector2D operator/(const Vector2D& a, double d) {
    return {a.X / d, a.Y / d};
}
// Tolerant: squared distance below EqualityTolerance.
bool operator==(const Vector2D& lhs, const Vector2D& rhs);
bool operator!=(const Vector2D& lhs, const Vector2D& rhs);

inline constexpr Vector2D Vector2D::Zero{0.0, 0.0};

}  // namespace qzr::math
