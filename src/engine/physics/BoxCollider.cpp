#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/physics/ShapeMath.h"
#include "engine/scene/Transform.h"

namespace qzr::engine {

using math::types::Bounds;
using math::types::Matrix4x4;
using math::types::Ray;
using math::types::Vector3;

std::optional<RaycastHit> BoxCollider::Raycast(const Ray& ray, float maxDistance) const {
    const Matrix4x4 toWorld = transform().localToWorldMatrix();
    if (!detail::Invertible(toWorld) || ray.direction().sqrMagnitude() == 0.0F) {
        return std::nullopt;
    }
    const Matrix4x4 toLocal = toWorld.inverse();
    // The placement is affine, so the ray parameter in local space is the world distance.
    const Vector3 origin = toLocal.MultiplyPoint3x4(ray.origin());
    const Vector3 direction = toLocal.MultiplyVector(ray.direction());
    const Vector3 half = Vector3(std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)) * 0.5F;
    const Vector3 lo = center - half;
    const Vector3 hi = center + half;

    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    Vector3 enterNormal;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(direction[axis]) < 1e-12F) {
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) {
                return std::nullopt;
            }
            continue;
        }
        float tNear = (lo[axis] - origin[axis]) / direction[axis];
        float tFar = (hi[axis] - origin[axis]) / direction[axis];
        float side = -1.0F;
        if (tNear > tFar) {
            std::swap(tNear, tFar);
            side = 1.0F;
        }
        if (tNear > enter) {
            enter = tNear;
            enterNormal = Vector3::zero;
            enterNormal[axis] = side;
        }
        leave = std::min(leave, tFar);
    }
    if (enter > leave || enter < 0.0F || enter > maxDistance) {
        return std::nullopt;
    }
    RaycastHit hit;
    hit.distance = enter;
    hit.point = ray.GetPoint(enter);
    hit.normal = detail::WorldNormal(toLocal, enterNormal);
    hit.collider = const_cast<BoxCollider*>(this);
    return hit;
}

Bounds BoxCollider::bounds() const {
    return detail::WorldBounds(transform().localToWorldMatrix(), center - size * 0.5F, center + size * 0.5F);
}

}  // namespace qzr::engine
