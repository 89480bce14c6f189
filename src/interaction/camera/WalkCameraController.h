#pragma once

// Walking through the plant at human scale: the keyboard moves the camera forward and back at its
// height, turns it about the world's up axis, lifts and lowers it and tilts the view. Mouse look and
// centring on a selection do nothing while walking.

#include <string>

#include "interaction/camera/CameraController.h"

namespace qzr::interaction {

class WalkCameraController final : public CameraController {
public:
    explicit WalkCameraController(IMainCameraInterface& camera) : CameraController(camera) {}

    // Units per second at full input, and degrees per second of turning and tilting.
    static constexpr float ElevateSpeed = 5.0F;
    static constexpr float MoveSpeed = 5.0F;
    static constexpr float RotateSpeed = 60.0F;

    std::string Name() const override { return "walk"; }
    void MoveToSelection(const math::types::Bounds&) override {}
    void OnSwitchTo(CameraController*) override {}
    void OnSwitchOut() override {}
    void HandleMouseLook(const Gesture&) override {}
    // Page up and down lift and lower, Home and End tilt the view up and down, the horizontal axis
    // turns, the vertical axis walks (Space lifts; with Shift the vertical axis lifts as well).
    void HandleKeyboardMovement() override;

    // Forward by `distance` with the height kept, and a turn of `degrees` about world up.
    void Walk(float degrees, float distance);
    // Up (positive) or down along the camera's own up axis.
    void Elevate(float distance);
};

}  // namespace qzr::interaction
