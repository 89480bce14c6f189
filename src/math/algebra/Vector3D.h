#pragma once

// Double-precision engineering vector (right-handed, Z up): points, directions, sizes and triples of
// rotation angles in radians.

#include <cstdint>
#include <string>

#include "math/types/Vector3.h"

namespace qzr::math {

struct Vector3D {
    // Below this squared distance two vectors count as equal under ==: the single-precision product
    // 1e-5 × 1e-5, widened to double.
    static constexpr double EqualityTolerance = 9.999999439624929e-11;

    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;

    constexpr Vector3D() = default;
    constexpr Vector3D(double x, double y, double z) : X(x), Y(y), Z(z) {}
    // The vector from `startPoint` to `endPoint`.
    Vector3D(const Vector3D& startPoint, const Vector3D& endPoint);

    static const Vector3D Zero;
    static const Vector3D One;
    static const Vector3D Right;
    static const Vector3D Left;
    static const Vector3D Up;
    static const Vector3D Down;
    static const Vector3D Forward;
    static const Vector3D Back;

    double Magnitude() const;
    double SqrMagnitude() const { return X * X + Y * Y + Z * Z; }
    // Divided by its magnitude; zero when the magnitude is 0 or NaN. There is no minimum length.
    Vector3D Normalized() const { return Normalize(*this); }
    static Vector3D Normalize(const Vector3D& value);
    void Normalize() { *this = Normalize(*this); }

    static double Dot(const Vector3D& lhs, const Vector3D& rhs) {
        return lhs.X * rhs.X + lhs.Y * rhs.Y + lhs.Z * rhs.Z;
    }
    static Vector3D Cross(const Vector3D& lhs, const Vector3D& rhs) {
        return {lhs.Y * rhs.Z - lhs.Z * rhs.Y, lhs.Z * rhs.X - lhs.X * rhs.Z, lhs.X * rhs.Y - lhs.Y * rhs.X};
    }
    static Vector3D Min(const Vector3D& lhs, const Vector3D& rhs);
    static Vector3D Max(const Vector3D& lhs, const Vector3D& rhs);

    // Exact equality of all components; NaN equals NaN.
    bool Equals(const Vector3D& other) const;
    std::int32_t GetHashCode() const;
    // "(X, Y, Z)", each component in the invariant general format with at most 15 significant digits.
    std::string ToString() const;
    // Radians in [0, π]; 0 when either vector has zero length. The cosine is rounded to 8 decimals first,
    // so nearly parallel vectors give exactly 0.
    double AngleTo(const Vector3D& vector) const;
    types::Vector3 ToVector3() const;

    Vector3D& operator+=(const Vector3D& other);
    Vector3D& operator-=(const Vector3D& other);
    Vector3D& operator*=(double d);
    Vector3D& operator/=(double d);
};

constexpr Vector3D operator+(const Vector3D& a, const Vector3D& b) {
    return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
constexpr Vector3D operator-(const Vector3D& a, const Vector3D& b) {
    return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
constexpr Vector3D operator-(const Vector3D& a) {
    return {-a.X, -a.Y, -a.Z};
}
constexpr Vector3D operator*(const Vector3D& a, double d) {
    return {a.X * d, a.Y * d, a.Z * d};
}
constexpr Vector3D operator*(double d, const Vector3D& a) {
    return {a.X * d, a.Y * d, a.Z * d};
}
constexpr Vector3D operator/(const Vector3D& a, double d) {
    return {a.X / d, a.Y / d, a.Z / d};
}
// The cross product, not a component-wise one.
inline Vector3D operator*(const Vector3D& vector1, const Vector3D& vector2) {
    return Vector3D::Cross(vector1, vector2);
}
// Tolerant: squared distance below EqualityTolerance. With a NaN component both == and != are false.
bool operator==(const Vector3D& lhs, const Vector3D& rhs);
bool operator!=(const Vector3D& lhs, const Vector3D& rhs);

inline constexpr Vector3D Vector3D::Zero{0.0, 0.0, 0.0};
inline constexpr Vector3D Vector3D::One{1.0, 1.0, 1.0};
inline constexpr Vector3D Vector3D::Right{1.0, 0.0, 0.0};
inline constexpr Vector3D Vector3D::Left{-1.0, 0.0, 0.0};
inline constexpr Vector3D Vector3D::Up{0.0, 1.0, 0.0};
inline constexpr Vector3D Vector3D::Down{0.0, -1.0, 0.0};
inline constexpr Vector3D Vector3D::Forward{0.0, 0.0, 1.0};
inline constexpr Vector3D Vector3D::Back{0.0, 0.0, -1.0};

}  // namespace qzr::math
