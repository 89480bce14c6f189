#pragma once

// The raycaster of the scene objects that are picked through ordinary colliders (handles, comments,
// avatar buttons, projection spheres, points of interest and any other collider on the first layer).
// Each hit carries the selection priority its object declares. Plain rays only; hits on sketch items are
// left to the sketch item raycaster, which knows their exact geometry.

#include <cstdint>
#include <vector>

#include "engine/physics/RaycastHit.h"
#include "interaction/picking/RayHitInfo.h"

namespace qzr::interaction {

// Implemented by scene components whose hits rank before others.
class ISelectionPriority {
public:
    virtual ~ISelectionPriority() = default;
    virtual std::uint32_t SelectionPriority() const = 0;
};

class SceneColliderRaycaster final : public ICustomRaycaster {
public:
    base::Generator<RayHitInfo> Raycast(math::types::Ray ray) override;
    base::Generator<RayHitInfo> Raycast(math::types::Ray ray, ObjectInfo objectInfo) override;
    base::Generator<RayHitInfo> Spherecast(math::types::Ray ray, RadiusFunction radiusFunction) override;
    base::Generator<RayHitInfo> Spherecast(math::types::Ray ray, RadiusFunction radiusFunction,
                                           ObjectInfo objectInfo) override;

    // Every collider surface along the ray on the first layer, nearest first, each with its distance
    // from the ray's origin.
    static std::vector<engine::RaycastHit> MultiHitRaycast(const math::types::Ray& ray);
    // The sketch item the hit object belongs to, else the hit object.
    static ObjectInfo GetObjectInfo(const engine::RaycastHit& hit);
    // The hits in hit order, sketch items left out.
    static std::vector<RayHitInfo> Hits(const math::types::Ray& ray);
};

}  // namespace qzr::interaction
