#include "engine/physics/PlaneCollider.h"

#include <cmath>

#include "engine/physics/ShapeMath.h"
#include "engine/scene/Transform.h"

namespace qzr::engine {

using math::types::Bounds;
using math::types::Matrix4x4;
using math::types::Ray;
using math::types::Vector3;

std::optional<RaycastHit> PlaneCollider::Raycast(const Ray& ray, float maxDistance) const {
    const Matrix4x4 toWorld = transform().localToWorldMatrix();
    if (!detail::Invertible(toWorld) || ray.direction().sqrMagnitude() == 0.0F) {
        return std::nullopt;
    }
    const Matrix4x4 toLocal = toWorld.inverse();
    const Vector3 origin = toLocal.MultiplyPoint3x4(ray.origin());
    const Vector3 direction = toLocal.MultiplyVector(ray.direction());
    if (std::fabs(direction.y) < 1e-12F) {
        return std::nullopt;
    }
    const float t = (center.y - origin.y) / direction.y;
    if (t < 0.0F || t > maxDistance) {
        return std::nullopt;
    }
    const Vector3 local = origin + direction * t;
    if (std::fabs(local.x - center.x) > std::fabs(size.x) * 0.5F ||
        std::fabs(local.z - center.z) > std::fabs(size.y) * 0.5F) {
        return std::nullopt;
    }
    RaycastHit hit;
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    Vector3 normal = detail::WorldNormal(toLocal, Vector3::up);
    if (Vector3::Dot(normal, ray.direction()) > 0.0F) {
        normal = -normal;
    }
    hit.normal = normal;
    hit.collider = const_cast<PlaneCollider*>(this);
    return hit;
}

Bounds PlaneCollider::bounds() const {
    const Vector3 half{size.x * 0.5F, 0.0F, size.y * 0.5F};
    return detail::WorldBounds(transform().localToWorldMatrix(), center - half, center + half);
}

}  // namespace qzr::engine
