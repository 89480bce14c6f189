#pragma once

// Axis-aligned box in engineering coordinates, stored as half-size (extents) and centre. Extents are not
// forced non-negative by the raw setters.

#include <vector>

#include "math/algebra/Plane.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Bounds.h"

namespace qzr::math {

struct BoundsD {
    Vector3D Extents;
    Vector3D Center;

    constexpr BoundsD() = default;
    constexpr BoundsD(const Vector3D& center, const Vector3D& size) : Extents(size / 2.0), Center(center) {}

    Vector3D Size() const { return Extents * 2.0; }
    // Keeps the centre.
    void SetSize(const Vector3D& value) { Extents = value / 2.0; }
    Vector3D Min() const { return Center - Extents; }
    Vector3D Max() const { return Center + Extents; }
    // A new maximum below the current minimum drags the minimum along (and the other way round).
    void SetMax(const Vector3D& value);
    void SetMin(const Vector3D& value);
    // SetMin, then SetMax.
    void SetMinMax(const Vector3D& newMin, const Vector3D& newMax);
    // Takes the corners as given, without ordering them.
    void SetBoundsFromMinAndMax(const Vector3D& newMin, const Vector3D& newMax);
    // Grows each extent by `radius` (the size by twice that).
    void Expand(double radius);

    // Faces included.
    bool Contains(const Vector3D& point) const;
    // Boxes that only touch intersect.
    bool Intersects(const BoundsD& other) const;
    // Whether the box [min, max] lies inside this one (faces included); false for an inverted range.
    bool Contains(const Vector3D& min, const Vector3D& max) const;
    // Whether the box [min, max] meets this one (touching counts); false for an inverted range.
    bool Intersects(const Vector3D& min, const Vector3D& max) const;

    // The scene's single-precision bounds, axis order kept.
    types::Bounds ToAppBounds() const;
    // The six face planes with outward normals: at Min facing -X, -Y, -Z, then at Max facing +X, +Y, +Z.
    std::vector<Plane> Planes() const;
};

}  // namespace qzr::math
