#include "math/algebra/Bounds2D.h"

namespace qzr::math {

void Bounds2D::SetMax(const Vector2D& value) {
    const Vector2D m = Vector2D::Min(value, Min());
    Center = (value + m) / 2.0;
    Extents = (value - m) / 2.0;
}

void Bounds2D::SetMin(const Vector2D& value) {
    const Vector2D m = Vector2D::Max(value, Max());
    Center = (value + m) / 2.0;
    Extents = (m - value) / 2.0;
}

void Bounds2D::SetMinMax(const Vector2D& newMin, const Vector2D& newMax) {
    SetMin(newMin);
    SetMax(newMax);
}

void Bounds2D::SetBoundsFromMinAndMax(const Vector2D& newMin, const Vector2D& newMax) {
    Center = (newMin + newMax) / 2.0;
    Extents = (newMax - newMin) / 2.0;
}

bool Bounds2D::Intersects(const Bounds2D& other) const {
    const Vector2D lo = Min();
    const Vector2D hi = Max();
    const Vector2D otherLo = other.Min();
    const Vector2D otherHi = other.Max();
    return lo.X <= otherHi.X && otherLo.X <= hi.X && lo.Y <= otherHi.Y && otherLo.Y <= hi.Y;
}

bool Bounds2D::Intersects(const Vector2D& min, const Vector2D& max) const {
    if (!(min.X <= max.X && min.Y <= max.Y)) {
        return false;
    }
    const Vector2D lo = Min();
    const Vector2D hi = Max();
    return lo.X <= max.X && min.X <= hi.X && lo.Y <= max.Y && min.Y <= hi.Y;
}

void Bounds2D::Encapsulate(const Vector2D& point) {
    SetMin(Vector2D::Min(Min(), point));
    SetMax(Vector2D::Max(Max(), point));
}

void Bounds2D::Encapsulate(const Bounds2D& bounds) {
    Encapsulate(bounds.Min());
    Encapsulate(bounds.Max());
}

}  // namespace qzr::math
