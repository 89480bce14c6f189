#pragma once

// Double-precision homogeneous vector, also a column of Matrix4D.

#include <cstdint>
#include <string>

#include "math/algebra/Vector3D.h"
#include "math/types/Vector4.h"

namespace qzr::math {

struct Vector4D {
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    double W = 0.0;

    constexpr Vector4D() = default;
    constexpr Vector4D(double x, double y, double z, double w) : X(x), Y(y), Z(z), W(w) {}
    // (X, Y, Z, 0).
    constexpr Vector4D(const Vector3D& v) : X(v.X), Y(v.Y), Z(v.Z), W(0.0) {}  // NOLINT

    types::Vector4 ToVector4() const;
    // Exact equality of all four components; NaN equals NaN.
    bool Equals(const Vector4D& other) const;
    std::int32_t GetHashCode() const;
    // "(X, Y, Z, W)" in the invariant general format with at most 15 significant digits.
    std::string ToString() const;
};

}  // namespace qzr::math
