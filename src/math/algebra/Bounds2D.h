#pragma once

// Axis-aligned rectangle in a plane, stored as half-size (extents) and centre.

#include "math/algebra/Vector2D.h"

namespace qzr::math {

struct Bounds2D {
    Vector2D Extents;
    Vector2D Center;

    constexpr Bounds2D() = default;
    constexpr Bounds2D(const Vector2D& center, const Vector2D& size) : Extents(size / 2.0), Center(center) {}

    Vector2D Size() const { return Extents * 2.0; }
    void SetSize(const Vector2D& value) { Extents = value / 2.0; }
    Vector2D Min() const { return Center - Extents; }
    Vector2D Max() const { return Center + Extents; }
    // A new maximum below the current minimum drags the minimum along (and the other way round).
    void SetMax(const Vector2D& value);
    void SetMin(const Vector2D& value);
    void SetMinMax(const Vector2D& newMin, const Vector2D& newMax);
    void SetBoundsFromMinAndMax(const Vector2D& newMin, const Vector2D& newMax);

    // Touching counts.
    bool Intersects(const Bounds2D& other) const;
    // Whether the rectangle [min, max] meets this one; false for an inverted range.
    bool Intersects(const Vector2D& min, const Vector2D& max) const;
    void Encapsulate(const Vector2D& point);
    void Encapsulate(const Bounds2D& bounds);
};

}  // namespace qzr::math
