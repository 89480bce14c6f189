/*
 * Builds the pick probe that the orbit controller keeps during a drag, and forwards requests for a
 * responsive redraw to the render controller.
 */
#include "interaction/camera/ViewRaycast.h"

#include "engine/render/Camera.h"
#include "model/render/RenderController.h"

namespace qzr::interaction {

RaycastHelper::RaycastHelper(const math::types::Vector2& screenPoint, float distanceToTarget,
                             const engine::Camera& camera, IViewRaycaster* raycaster) {
    const math::types::Ray ray = camera.ScreenPointToRay({screenPoint.x, screenPoint.y, 0.0F});
    StartRay = ray;
    if (raycaster != nullptr) {
        if (const std::optional<ViewHit> hit = raycaster->Raycast(ray)) {
            HitWorldPosition = hit->location;
            WorldToCameraDistance = hit->distance;
            return;
        }
    }
    // Reached both without a raycaster and when the ray misses, so all three optionals are filled
    // whichever way the constructor ends.
    HitWorldPosition = ray.GetPoint(distanceToTarget);
    WorldToCameraDistance = distanceToTarget;
}

void RequestResponsiveScreenUpdate() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

}  // namespace qzr::interaction
