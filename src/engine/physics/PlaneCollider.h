#pragma once

#include "engine/physics/Collider.h"

namespace qzr::engine {

// A flat rectangle in the object's local x-z plane through `center`, `size` long on x and z; hit from
// either side.
class PlaneCollider final : public Collider {
public:
    math::types::Vector3 center;
    math::types::Vector2 size{10.0F, 10.0F};

    std::optional<RaycastHit> Raycast(
        const math::types::Ray& ray,
        float maxDistance = std::numeric_limits<float>::infinity()) const override;
    math::types::Bounds bounds() const override;
};

}  // namespace qzr::engine
