#pragma once

// Aids of the orbit camera. MovementVisualizer shows where the camera turns or pans: while the user
// rotates, a translucent blue sphere marks the point the camera turns around; while the user pans, a
// translucent red one marks the camera's target. Both keep one apparent size on screen; the GUI state key
// HideMovementIndicators hides them. RaycastHelper is what the orbit camera takes at the start of a
// gesture: the ray under the start point, the model point it hits and that point's distance, with a point
// at the present target distance when nothing is hit.

#include <cstdint>
#include <optional>

#include "engine/scene/Component.h"
#include "math/types/Ray.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::engine {
class Camera;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::interaction {
class IMainCameraInterface;
class RaycastManager;
}  // namespace qzr::interaction

namespace qzr::interaction::views {

class MovementVisualizer final : public engine::Component {
public:
    // `camera`: the main camera the installer hands in (null without one); it outlives the component.
    explicit MovementVisualizer(IMainCameraInterface* camera) : _camera(camera) {}
    // Hides both spheres.
    void ForceStopIndication();
    engine::SceneObject* RotationIndicator() const { return _rotationIndicator; }
    engine::SceneObject* PanIndicator() const { return _panIndicator; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    IMainCameraInterface* _camera;
    bool _hideIndicators = false;
    engine::SceneObject* _rotationIndicator = nullptr;
    engine::SceneObject* _panIndicator = nullptr;
    std::optional<std::uint64_t> _guiToken;
};

class RaycastHelper {
public:
    RaycastHelper(const math::types::Vector2& screenStartPosition, float currentDistanceToTarget,
                  const engine::Camera& cameraComponent, RaycastManager* raycastManager);

    std::optional<math::types::Vector3> HitWorldPosition;
    std::optional<math::types::Ray> StartRay;
    std::optional<float> WorldToCameraDistance;
};

}  // namespace qzr::interaction::views
