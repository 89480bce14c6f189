#pragma once

#include "math/algebra/Vector3D.h"

namespace qzr::math {

// A circle in space: it lies in the plane through Translation whose normal is the X axis turned by
// Rotation (Euler angles in radians, X applied first).
class Circle3D {
public:
    Vector3D Translation;
    Vector3D Rotation;
    double Radius = 0.0;

    Circle3D() = default;
    Circle3D(double radius, const Vector3D& rotation, const Vector3D& translation);
    // Rotation = (0, β, γ) turning X onto `normal`: γ = atan2(normal.Y, normal.X) (0 when both are exactly
    // 0), β = -asin(normal.Z / |normal|) rounded to 4 decimals, halves to even. So the Normal read back is
    // close to, not exactly, the given one.
    Circle3D(const Vector3D& translation, const Vector3D& normal, double radius);

    Vector3D Normal() const;
};

}  // namespace qzr::math
