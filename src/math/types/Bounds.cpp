#include "math/types/Bounds.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qzr::math::types {

void Bounds::Expand(float amount) {
    const float half = amount * 0.5F;
    extents += Vector3(half, half, half);
}

void Bounds::Expand(const Vector3& amount) {
    extents += amount * 0.5F;
}

bool Bounds::Contains(const Vector3& point) const {
    const Vector3 lo = min();
    const Vector3 hi = max();
    return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
           point.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& bounds) const {
    const Vector3 lo = min();
    const Vector3 hi = max();
    const Vector3 otherLo = bounds.min();
    const Vector3 otherHi = bounds.max();
    return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y &&
           lo.z <= otherHi.z && hi.z >= otherLo.z;
}

bool Bounds::IntersectRay(const Ray& ray) const {
    return IntersectRayDistance(ray).has_value();
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    const std::optional<float> hit = IntersectRayDistance(ray);
    distance = hit.value_or(0.0F);
    return hit.has_value();
}

std::optional<float> Bounds::IntersectRayDistance(const Ray& ray) const {
    // Slab test; an axis the ray runs parallel to only has to contain the origin.
    double tNear = -INFINITY;
    double tFar = INFINITY;
    const Vector3 lo = min();
    const Vector3 hi = max();
    for (int axis = 0; axis < 3; ++axis) {
        const double origin = ray.origin()[axis];
        const double direction = ray.direction()[axis];
        if (direction == 0.0) {
            if (origin < lo[axis] || origin > hi[axis]) {
                return std::nullopt;
            }
            continue;
        }
        double t0 = (lo[axis] - origin) / direction;
        double t1 = (hi[axis] - origin) / direction;
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        if (tNear > tFar) {
            return std::nullopt;
        }
    }
    if (tFar < 0.0) {
        return std::nullopt;
    }
    return static_cast<float>(tNear);
}

Vector3 Bounds::ClosestPoint(const Vector3& point) const {
    return Vector3::Min(Vector3::Max(point, min()), max());
}

float Bounds::SqrDistance(const Vector3& point) const {
    return (ClosestPoint(point) - point).sqrMagnitude();
}

std::string Bounds::ToString() const {
    return "Center: " + center.ToString() + ", Extents: " + extents.ToString();
}

bool operator==(const Bounds& lhs, const Bounds& rhs) {
    return lhs.center == rhs.center && lhs.extents == rhs.extents;
}
bool operator!=(const Bounds& lhs, const Bounds& rhs) {
    return !(lhs == rhs);
}

}  // namespace qzr::math::types
