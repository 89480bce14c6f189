#pragma once

// The scene's axis-aligned box, stored as centre and extents (half the size).

#include <optional>
#include <string>

#include "math/types/Ray.h"
#include "math/types/Vector3.h"

namespace qzr::math::types {

struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    constexpr Bounds(const Vector3& center, const Vector3& size) : center(center), extents(size * 0.5F) {}

    Vector3 size() const { return extents * 2.0F; }
    void SetSize(const Vector3& value) { extents = value * 0.5F; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    // Moves one corner and keeps the other.
    void SetMin(const Vector3& value) { SetMinMax(value, max()); }
    void SetMax(const Vector3& value) { SetMinMax(min(), value); }
    void SetMinMax(const Vector3& min, const Vector3& max) {
        extents = (max - min) * 0.5F;
        center = min + extents;
    }

    // Grows to include the point or box (a box by its low corner, then its high one). Inline: a
    // union over many boxes is a loop of these.
    void Encapsulate(const Vector3& point) {
        SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point));
    }
    void Encapsulate(const Bounds& bounds) {
        Encapsulate(bounds.center - bounds.extents);
        Encapsulate(bounds.center + bounds.extents);
    }
    // Grows the size by `amount` on every axis (half of it on each side).
    void Expand(float amount);
    void Expand(const Vector3& amount);

    // Points on a face are inside.
    bool Contains(const Vector3& point) const;
    // Boxes that only touch intersect.
    bool Intersects(const Bounds& bounds) const;
    bool IntersectRay(const Ray& ray) const;
    // As IntersectRayDistance; `distance` is 0 when the ray misses.
    bool IntersectRay(const Ray& ray, float& distance) const;
    // The distance along the ray to where it enters the box (negative when the origin is inside), or
    // none when the ray misses.
    std::optional<float> IntersectRayDistance(const Ray& ray) const;
    // The point of the box nearest to `point` (the point itself when inside).
    Vector3 ClosestPoint(const Vector3& point) const;
    float SqrDistance(const Vector3& point) const;

    bool Equals(const Bounds& other) const {
        return center.Equals(other.center) && extents.Equals(other.extents);
    }
    std::string ToString() const;
};

// Tolerant, through Vector3's ==.
bool operator==(const Bounds& lhs, const Bounds& rhs);
bool operator!=(const Bounds& lhs, const Bounds& rhs);

}  // namespace qzr::math::types
