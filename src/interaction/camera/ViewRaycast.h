#pragma once

// What the camera needs of picking: the nearest hit of a ray into the 3D view. The camera reads the raycast
// manager's through its loaded model's services (LoadedModelServices::ViewRaycaster); until a model is
// open, the camera works with the target distance.

#include <optional>

#include "math/types/Ray.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::engine {
class Camera;
}

namespace qzr::interaction {

struct ViewHit {
    math::types::Vector3 location;
    float distance = 0.0F;
};

class IViewRaycaster {
public:
    virtual ~IViewRaycaster() = default;
    // The first (nearest) hit of the ray, or none.
    virtual std::optional<ViewHit> Raycast(const math::types::Ray& ray) = 0;
};

// A pick probe from a screen point: the ray through it and the nearest hit, or, without a hit or a
// raycaster, the point on the ray at `distanceToTarget`.
struct RaycastHelper {
    RaycastHelper(const math::types::Vector2& screenPoint, float distanceToTarget,
                  const engine::Camera& camera, IViewRaycaster* raycaster);

    std::optional<math::types::Ray> StartRay;
    std::optional<math::types::Vector3> HitWorldPosition;
    std::optional<float> WorldToCameraDistance;
};

// Asks the 3D view to render again soon (a responsive update).
void RequestResponsiveScreenUpdate();

}  // namespace qzr::interaction
