#pragma once

#include <functional>
#include <string>

#include "interaction/camera/CameraController.h"

namespace qzr::interaction {

// Looks around from the camera's own position and zooms with the shared zoomer; keyboard movement is the
// base behaviour.
class FreeFlightCameraController final : public CameraController {
public:
    FreeFlightCameraController(IMainCameraInterface& camera, LoadedModelServices model)
        : CameraController(camera, std::move(model)) {}

    static inline float SensitivityX = 0.3F;
    static inline float SensitivityY = 0.3F;

    std::string Name() const override { return "FreeFlight"; }
    void HandleMouseLook(const Gesture& gesture) override;
    void MoveToSelection(const math::types::Bounds& box) override { CenterKeepingDistance(box); }
    void OnSwitchTo(CameraController*) override {}
    void OnSwitchOut() override {}

    void MouseLookPositioningBehaviour(const Gesture& gesture);
    void MouseLookZoomBehaviour(const Gesture& gesture);
    // Called each frame by an active projection sphere, which holds the camera: turns the view, and a
    // wheel or pinch zoom zooms the sphere (`zoomSphere` with true to zoom in).
    void HandleProjectionSphereUpdate(const Gesture& gesture, const std::function<void(bool)>& zoomSphere);
};

}  // namespace qzr::interaction
