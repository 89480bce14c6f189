#pragma once

// Current only while VR is on: switches the VR display on when it becomes current, yaws the container only
// (head tracking keeps the pitch), lets a mouse drag turn the view without a VR display, and returns to the
// previous camera mode on Escape, when enabling fails or when VR is switched off elsewhere.

#include <optional>
#include <string>

#include "interaction/camera/CameraController.h"

namespace qzr::interaction {

class IVrController;

class VrCameraController final : public CameraController {
public:
    VrCameraController(IMainCameraInterface& camera, LoadedModelServices model)
        : CameraController(camera, std::move(model)) {}

    float SensitivityX = 0.05F;
    float SensitivityY = 0.05F;

    std::string Name() const override { return "vr"; }
    void UpdateRotation(const math::types::Quaternion& rotation) override;
    void HandleMouseLook(const Gesture& gesture) override;
    void HandleKeyboardMovement() override;
    void OnSwitchTo(CameraController* previous) override;
    void OnSwitchOut() override;
    void MoveToSelection(const math::types::Bounds& box) override { CenterKeepingDistance(box); }

    // Looks along `newForward` with world up.
    void Align(const math::types::Vector3& newForward);
    // Sets the GUI state FlightMode back to the mode before VR.
    void SwitchToPreviousCamera();

    const std::string& PreviousCamera() const { return _previousCamera; }
    bool HasPointer() const { return _pointer; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Subscribe();
    void Unsubscribe();

    std::string _previousCamera;
    // The VR pointer is on while VR runs.
    bool _pointer = false;
    // The VR controller announced to this component, while the service locator still holds it.
    IVrController* LiveVrController() const;

    IVrController* _vrController = nullptr;
    std::optional<std::uint64_t> _enabledToken;
    // Frames until the view is aligned to `_alignForward` after VR came on.
    int _alignInFrames = -1;
    math::types::Vector3 _alignForward;
};

}  // namespace qzr::interaction
