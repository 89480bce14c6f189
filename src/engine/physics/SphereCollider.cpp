#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Transform.h"

namespace qzr::engine {

using math::types::Bounds;
using math::types::Ray;
using math::types::Vector3;

namespace {
float WorldRadius(const Transform& t, float radius) {
    const Vector3 scale = t.lossyScale();
    return std::fabs(radius) * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
}
}  // namespace

std::optional<RaycastHit> SphereCollider::Raycast(const Ray& ray, float maxDistance) const {
    const Vector3 c = transform().TransformPoint(center);
    const float r = WorldRadius(transform(), radius);
    const Vector3 d = ray.direction();
    if (r <= 0.0F || d.sqrMagnitude() == 0.0F) {
        return std::nullopt;
    }
    const Vector3 oc = ray.origin() - c;
    const float b = Vector3::Dot(oc, d);
    const float q = Vector3::Dot(oc, oc) - r * r;
    const float discriminant = b * b - q;
    // Starting inside the sphere (q < 0) is no hit, as for every solid collider.
    if (q < 0.0F || b > 0.0F || discriminant < 0.0F) {
        return std::nullopt;
    }
    const float t = -b - std::sqrt(discriminant);
    if (t > maxDistance) {
        return std::nullopt;
    }
    RaycastHit hit;
    hit.distance = std::max(t, 0.0F);
    hit.point = ray.GetPoint(hit.distance);
    hit.normal = (hit.point - c).normalized();
    hit.collider = const_cast<SphereCollider*>(this);
    return hit;
}

Bounds SphereCollider::bounds() const {
    const float r = WorldRadius(transform(), radius);
    return Bounds(transform().TransformPoint(center), Vector3(r, r, r) * 2.0F);
}

}  // namespace qzr::engine
