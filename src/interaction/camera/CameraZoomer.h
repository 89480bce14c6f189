#pragma once

#include <functional>

#include "engine/scene/Component.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::core {
class GuiStateHandler;
}

namespace qzr::interaction {

class IMainCameraInterface;
class IViewRaycaster;

// Speeds and limits of zooming; distances in scene units, zoom amounts signed, positive towards the scene.
struct ZoomConfig {
    float MinPivotDistance = 0.5F;
    float MinSpeedApproachingPivot = 2.5F;
    float MinZoomSpeedDistance = 0.5F;
    float MinZoomSpeed = 0.2F;
    float MaxZoomSpeedDistance = 75.0F;
    float MaxZoomSpeed = 20.0F;
    float MouseZoomSpeed = 0.005F;
    float WheelZoomSpeed = 0.25F;

    // The values of this platform (phones and tablets zoom faster at the slow end).
    static ZoomConfig Create();
};

// Zooms the main camera towards the point under the pointer; the step grows with the distance to what
// the pointer points at. One zoomer on the camera node serves every movement controller.
class CameraZoomer final : public engine::Component {
public:
    // `camera` is the main camera it zooms; it outlives the zoomer.
    // `guiState` gives the GUI state whose camera mode (orthographic or not) the zoom follows, `raycaster`
    // what lies under the pointer (the zoom slows down as it nears it; none while no model is open).
    CameraZoomer(IMainCameraInterface& camera, std::function<const core::GuiStateHandler*()> guiState,
                 std::function<IViewRaycaster*()> raycaster)
        : _camera(camera), _guiState(std::move(guiState)), _raycaster(std::move(raycaster)) {}

    // Takes the configuration and fixes the far limit at 0.9 of the camera's current far clip plane.
    void Initialise();

    void ZoomByMouse(float mouseDelta, const math::types::Vector2& screenPosition, bool slowMotion);
    void ZoomByScrollWheel(float wheelDelta, const math::types::Vector2& screenPosition, bool slowMotion);
    void Zoom(float zoom, const math::types::Vector2& screenPosition, bool slowMotion);

    math::types::Vector3 Target() const;
    void SetTarget(const math::types::Vector3& value);
    float DistanceToTarget() const;
    const ZoomConfig& Config() const { return _config; }
    float MaxZoomDistance() const { return _maxZoomDistance; }

private:
    IMainCameraInterface& _camera;
    std::function<const core::GuiStateHandler*()> _guiState;
    std::function<IViewRaycaster*()> _raycaster;
    ZoomConfig _config;
    float _maxZoomDistance = 0.0F;
};

}  // namespace qzr::interaction
