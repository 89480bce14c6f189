#pragma once

#include "engine/physics/Collider.h"

namespace qzr::engine {

// A box in the object's local space, scaled, rotated and moved with it.
class BoxCollider final : public Collider {
public:
    math::types::Vector3 center;
    math::types::Vector3 size = math::types::Vector3::one;

    std::optional<RaycastHit> Raycast(
        const math::types::Ray& ray,
        float maxDistance = std::numeric_limits<float>::infinity()) const override;
    math::types::Bounds bounds() const override;
};

}  // namespace qzr::engine
