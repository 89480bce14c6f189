#pragma once

// Walking through the plant at human scale. With a focused avatar the keyboard and a joystick steer that
// figure (forward and back, turning, sideways, up and down) and the camera follows behind it at a distance
// the wheel changes; without one the same input moves the camera itself at its height, turns it about the
// world's up axis, lifts and lowers it and tilts the view. A mouse button pressed over the model starts the
// joystick at the pointer: the left button walks and turns, the right lifts and steps sideways, the middle
// tilts the view and turns. One, two or three fingers on a touch screen start the same joystick at their
// mean position, in the left, right and middle button's mode. Mouse look and centring on a selection do
// nothing while walking. Behind a focused figure the model between the camera and the figure is cut away
// (the inverted clipping volume), the floor under the figure kept, so that walls never hide it.

#include <optional>
#include <string>

#include "math/types/Bounds.h"

#include "interaction/camera/CameraController.h"
#include "math/types/Vector2.h"

namespace qzr::interaction {

class IAvatarInput;
class IWalkAvatar;

class WalkCameraController final : public CameraController {
public:
    WalkCameraController(IMainCameraInterface& camera, LoadedModelServices model)
        : CameraController(camera, std::move(model)) {}

    // Units per second at full input, and degrees per second of turning and tilting.
    static constexpr float ElevateSpeed = 5.0F;
    static constexpr float MoveSpeed = 5.0F;
    static constexpr float RotateSpeed = 60.0F;

    // The camera's distance behind the figure and its limits.
    float MaximalZoomLevel = 40.0F;
    float MinimalZoomLevel = 0.0F;
    float DistanceFromCamera = 2.0F;
    // The joystick's zone radius and the knob offset per axis that counts as no input, in screen pixels at
    // the reference density (scaled by the display's at start).
    float ZoneRadius = 60.0F;
    float DeadZone = 10.0F;

    std::string Name() const override { return "walk"; }
    void MoveToSelection(const math::types::Bounds&) override {}
    void OnSwitchTo(CameraController* previous) override;
    void OnSwitchOut() override;
    // Keyboard, then the joystick, then the camera placed once behind the figure.
    void Move(const Gesture& gesture) override;
    void HandleMouseLook(const Gesture&) override {}
    // Page up and down lift and lower, Home and End tilt the view up and down, the horizontal axis
    // turns, the vertical axis walks (Space lifts; with Shift the vertical axis lifts as well).
    void HandleKeyboardMovement() override;

    // Puts the camera behind the focused figure, applying the gesture's zoom to the distance; without a
    // focused figure nothing moves. Either way the cut-away volume follows.
    void SetAvatarCameraPosition(const Gesture& gesture);
    // Cuts the box between camera and focused figure out of the model; without a focused figure a cut
    // made before is taken back.
    void UpdateClipping();
    // The cut-away box for the focused figure seen from the camera.
    math::types::Bounds GetClippingBounds() const;
    // The cut-away box of a figure at `figure` (its collider's world bounds, if it has one) seen from
    // `camera` with the far clip plane at `farClip`.
    static math::types::Bounds GetClippingBounds(const std::optional<math::types::Bounds>& collider,
                                                 const math::types::Vector3& figure,
                                                 const math::types::Vector3& camera, float farClip);
    // Whether this controller's cut is in place.
    bool ClippingEnabled() const { return _clippingEnabled; }

    // The per-axis joystick value (each from -1 to 1) of a knob offset from the zone's centre.
    math::types::Vector2 AxisValue(const math::types::Vector2& offset) const;
    // The distance change per unit of zoom at camera distance `distance`: smaller close to the figure.
    static float ZoomFactor(float distance);

    // -1 none, 1 walk and turn, 2 lift and step sideways, 3 tilt and turn (higher: no input).
    int JoystickIndex() const { return _joystickIndex; }
    // The joystick's zone and knob are shown over the view: from the first frame the knob is out of the
    // dead zone in a drag until the press or touch ends (or walking does).
    bool JoystickEnabled() const { return _joystickShown; }
    math::types::Vector2 JoystickCenter() const { return _joystickCenter; }
    math::types::Vector2 JoystickPosition() const { return _joystickPosition; }

    // Forward by `distance` with the height kept, and a turn of `degrees` about world up: the figure's
    // steps with a focused figure, else the camera's.
    void Walk(float degrees, float distance);
    // Up (positive) or down: the figure's, else the camera's along its own up axis.
    void Elevate(float distance);
    // Sideways by `distance`.
    void Strafe(float distance);

protected:
    void Awake() override;

private:
    IWalkAvatar* FocusedAvatar() const;
    void HandleJoystick();
    // The touches' mean position while any is down (the mode and centre set as touches begin and end).
    std::optional<math::types::Vector2> HandleTouches();
    void ApplyJoystick(const math::types::Vector2& axis);
    void Pitch(float degrees);

    math::types::Vector2 _joystickPosition;
    math::types::Vector2 _joystickCenter;
    int _joystickIndex = -1;
    bool _joystickShown = false;
    // Pending pitch of the figure's anchor, applied at the next camera placement (degrees).
    float _avatarLookAngle = 0.0F;
    bool _clippingEnabled = false;
};

}  // namespace qzr::interaction
