#include "math/algebra/BoundsD.h"

namespace qzr::math {

void BoundsD::SetMax(const Vector3D& value) {
    const Vector3D m = Vector3D::Min(value, Min());
    Center = (value + m) / 2.0;
    Extents = (value - m) / 2.0;
}

void BoundsD::SetMin(const Vector3D& value) {
    const Vector3D m = Vector3D::Max(value, Max());
    Center = (value + m) / 2.0;
    Extents = (m - value) / 2.0;
}

void BoundsD::SetMinMax(const Vector3D& newMin, const Vector3D& newMax) {
    SetMin(newMin);
    SetMax(newMax);
}

void BoundsD::SetBoundsFromMinAndMax(const Vector3D& newMin, const Vector3D& newMax) {
    Center = (newMin + newMax) / 2.0;
    Extents = (newMax - newMin) / 2.0;
}

void BoundsD::Expand(double radius) {
    Extents += Vector3D(radius, radius, radius);
}

bool BoundsD::Contains(const Vector3D& point) const {
    const Vector3D lo = Min();
    const Vector3D hi = Max();
    return lo.X <= point.X && point.X <= hi.X && lo.Y <= point.Y && point.Y <= hi.Y && lo.Z <= point.Z &&
           point.Z <= hi.Z;
}

bool BoundsD::Intersects(const BoundsD& other) const {
    const Vector3D lo = Min();
    const Vector3D hi = Max();
    const Vector3D otherLo = other.Min();
    const Vector3D otherHi = other.Max();
    return lo.X <= otherHi.X && otherLo.X <= hi.X && lo.Y <= otherHi.Y && otherLo.Y <= hi.Y &&
           lo.Z <= otherHi.Z && otherLo.Z <= hi.Z;
}

bool BoundsD::Contains(const Vector3D& min, const Vector3D& max) const {
    if (!(min.X <= max.X && min.Y <= max.Y && min.Z <= max.Z)) {
        return false;
    }
    return Contains(min) && Contains(max);
}

bool BoundsD::Intersects(const Vector3D& min, const Vector3D& max) const {
    if (!(min.X <= max.X && min.Y <= max.Y && min.Z <= max.Z)) {
        return false;
    }
    const Vector3D lo = Min();
    const Vector3D hi = Max();
    return lo.X <= max.X && min.X <= hi.X && lo.Y <= max.Y && min.Y <= hi.Y && lo.Z <= max.Z && min.Z <= hi.Z;
}

types::Bounds BoundsD::ToAppBounds() const {
    return types::Bounds(Center.ToVector3(), (Extents * 2.0).ToVector3());
}

std::vector<Plane> BoundsD::Planes() const {
    const Vector3D lo = Min();
    const Vector3D hi = Max();
    return {
        Plane{lo, {-1, 0, 0}}, Plane{lo, {0, -1, 0}}, Plane{lo, {0, 0, -1}},
        Plane{hi, {1, 0, 0}},  Plane{hi, {0, 1, 0}},  Plane{hi, {0, 0, 1}},
    };
}

}  // namespace qzr::math
