#pragma once

// The default movement controller: turns the camera about the point under the pointer where the rotation
// started (or the point straight ahead at the target distance with the old rotation behaviour, or the
// camera itself while Ctrl is held), pans by dragging the picked point and zooms towards the pointer.

#include <optional>
#include <string>

#include "interaction/camera/CameraController.h"
#include "interaction/camera/ViewRaycast.h"

namespace qzr::interaction {

class OrbitCameraController final : public CameraController {
public:
    OrbitCameraController(IMainCameraInterface& camera, LoadedModelServices model)
        : CameraController(camera, std::move(model)) {}

    float TurnSpeed = 0.4F;
    bool RotateAroundCameraPosition = false;

    std::string Name() const override { return "orbit"; }
    void Move(const Gesture& gesture) override;
    void HandleMouseLook(const Gesture& gesture) override;
    void MoveToSelection(const math::types::Bounds& box) override;
    void OnSwitchTo(CameraController*) override {}
    void OnSwitchOut() override {}

    void Rotate(const Gesture& gesture);
    void Pan(const Gesture& gesture);

    bool RotatesAroundScreenCenter() const { return _rotateAroundScreenCenter; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool _rotateAroundScreenCenter = false;
    std::optional<RaycastHelper> _rotateRaycaster;
    std::optional<RaycastHelper> _panRaycaster;
    std::optional<std::uint64_t> _guiStateToken;
};

}  // namespace qzr::interaction
