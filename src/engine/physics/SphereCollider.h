#pragma once

#include "engine/physics/Collider.h"

namespace qzr::engine {

// A sphere whose radius grows with the largest of the object's world scale factors.
class SphereCollider final : public Collider {
public:
    math::types::Vector3 center;
    float radius = 0.5F;

    std::optional<RaycastHit> Raycast(
        const math::types::Ray& ray,
        float maxDistance = std::numeric_limits<float>::infinity()) const override;
    math::types::Bounds bounds() const override;
};

}  // namespace qzr::engine
