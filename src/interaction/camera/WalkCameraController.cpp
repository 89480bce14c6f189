/*
 * Turns keyboard, mouse and touch input into movement of a focused avatar or, without one, of the
 * camera itself, asking for the avatar afresh instead of keeping a pointer to it. Move runs the
 * frame: the base class first, then the joystick, then one camera placement that also refreshes
 * the cut-away box. The joystick's mode and centre live in fields between frames, and a tilt of
 * the avatar waits in _avatarLookAngle until that placement, so the order inside Move matters.
 * Speeds are multiplied by the frame time before they reach Walk, Elevate, Strafe or Pitch.
 */
#include "interaction/camera/WalkCameraController.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "core/time/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IAvatarInput.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/input/GestureController.h"
#include "model/render/GraphicsClipping.h"

namespace qzr::interaction {

using engine::Input;
using engine::KeyCode;
using math::types::Bounds;
using math::types::Quaternion;
using math::types::Vector2;
using math::types::Vector3;

namespace {

float Delta() {
    return static_cast<float>(core::Time::DeltaTime());
}

Vector2 MousePosition() {
    const Vector3 mouse = Input::mousePosition();
    return {mouse.x, mouse.y};
}

}  // namespace

// Both lengths are scaled by the same factor, so AxisValue gives the same result for the same
// share of the zone on any display. They are multiplied in place, so a second call would scale
// them again. A factor of zero or less leaves the defaults.
void WalkCameraController::Awake() {
    const float dpi = GestureController::DpiFactor();
    if (dpi > 0.0F) {
        ZoneRadius *= dpi;
        DeadZone *= dpi;
    }
}

// Null means either that no avatar input service is there or that no avatar is focused; callers
// treat both alike and fall back to the camera.
IWalkAvatar* WalkCameraController::FocusedAvatar() const {
    auto* input = LoadedModelServices::Ask(Model().AvatarInput);
    return input != nullptr ? input->FocusedWalkAvatar() : nullptr;
}

void WalkCameraController::OnSwitchTo(CameraController*) {
    DistanceFromCamera = 2.0F;
    _avatarLookAngle = 0.0F;
    if (IWalkAvatar* avatar = FocusedAvatar()) {
        DistanceFromCamera = avatar->InitialDistanceToCamera();
        SetAvatarCameraPosition(GestureController::GetGesture());
    }
}

void WalkCameraController::OnSwitchOut() {
    // Has to come before the cut is removed: placing the camera ends in UpdateClipping, which
    // would put the cut back.
    if (FocusedAvatar() != nullptr) {
        SetAvatarCameraPosition(Gesture());
    }
    // The cut belongs to walking: the other camera modes see the whole model.
    if (auto* clipping = LoadedModelServices::Ask(Model().Clipping);
        _clippingEnabled && clipping != nullptr) {
        clipping->DisableInvertedVolumeClipping();
        _clippingEnabled = false;
    }
    _joystickIndex = -1;
    _joystickShown = false;
}

void WalkCameraController::Move(const Gesture& gesture) {
    CameraController::Move(gesture);
    // Runs before the placement, so that a tilt stored by ApplyJoystick reaches the anchor in the
    // same frame.
    HandleJoystick();
    // Placed once a frame, so the gesture's zoom counts once.
    SetAvatarCameraPosition(gesture);
}

void WalkCameraController::HandleJoystick() {
    std::optional<Vector2> pointer;
    if (Input::touchCount() > 0) {
        pointer = HandleTouches();
    } else {
        const bool released =
            Input::GetMouseButtonUp(0) || Input::GetMouseButtonUp(1) || Input::GetMouseButtonUp(2);
        // Releases are handled before presses, so a button pressed in the frame another is let go
        // starts a new drag instead of being cancelled. Letting go of any button ends the drag,
        // even if others are still held.
        if (released) {
            _joystickIndex = -1;
        }
        const bool pressed =
            Input::GetMouseButtonDown(0) || Input::GetMouseButtonDown(1) || Input::GetMouseButtonDown(2);
        if (pressed && GestureController::PointerIsOverModel()) {
            // Several at once: middle before right before left.
            _joystickIndex = Input::GetMouseButtonDown(2) ? 3 : Input::GetMouseButtonDown(1) ? 2 : 1;
            _joystickCenter = MousePosition();
            pointer = _joystickCenter;
        }
        // Only a drag that began over the model has a positive index, so holding a button pressed
        // elsewhere gives no pointer.
        if (_joystickIndex > 0 &&
            (Input::GetMouseButton(0) || Input::GetMouseButton(1) || Input::GetMouseButton(2))) {
            pointer = MousePosition();
        }
    }
    if (_joystickIndex < 1 || _joystickIndex > 3) {
        _joystickShown = false;
    }
    // Without a pointer the knob keeps its last position and nothing moves.
    if (!pointer || _joystickIndex < 1) {
        return;
    }
    Vector2 offset = *pointer - _joystickCenter;
    // The knob stops at the rim but keeps its direction: with a radius of 60, an offset of (90, 0)
    // becomes (60, 0).
    if (ZoneRadius > 0.0F && offset.magnitude() > ZoneRadius) {
        offset = offset.normalized() * ZoneRadius;
    }
    _joystickPosition = _joystickCenter + offset;
    const Vector2 axis = AxisValue(_joystickPosition - _joystickCenter);
    // Only ever switches the display on. Sliding back into the dead zone therefore does not hide
    // the joystick; that happens above, once the index leaves 1 to 3.
    if (_joystickIndex <= 3 && GestureController::ShouldCameraMove() && axis != Vector2::zero) {
        _joystickShown = true;
    }
    ApplyJoystick(axis);
}

std::optional<Vector2> WalkCameraController::HandleTouches() {
    // The first three touches steer; their number picks the mode the moment one begins or ends, and the
    // joystick's centre is then where they are.
    const std::vector<engine::Touch> touches = Input::touches();
    Vector2 sum;
    int active = 0;
    int summed = 0;
    bool changed = false;
    for (const engine::Touch& touch : touches) {
        const engine::TouchPhase phase = touch.phase;
        const bool ended = phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Canceled;
        changed = changed || ended || phase == engine::TouchPhase::Began;
        // A lifted finger marks the change but is left out of the mean and the count. When one of
        // three fingers lifts, the mode becomes 2 and the centre moves to the mean of the
        // remaining two.
        if (ended) {
            continue;
        }
        ++active;
        if (summed < 3) {
            sum += touch.position;
            ++summed;
        }
    }
    // Also keeps the division below from running with a count of zero.
    if (summed == 0) {
        if (changed) {
            _joystickIndex = -1;
        }
        return std::nullopt;
    }
    const Vector2 position = sum / static_cast<float>(summed);
    if (changed) {
        // Four fingers or more pick no mode.
        _joystickIndex = active;
        // Centre and returned position are equal in this frame, so the offset is zero and adding
        // or lifting a finger causes no jump.
        _joystickCenter = position;
    }
    return position;
}

// The dead zone is subtracted before scaling, so the value grows from zero at its edge instead of
// jumping. With a radius of 60 and a dead zone of 10, an offset of 35 gives (35 - 10) / 50 = 0.5,
// -35 gives -0.5 and 60 gives 1. A radius no larger than the dead zone gives zero, which also
// avoids dividing by zero.
Vector2 WalkCameraController::AxisValue(const Vector2& offset) const {
    const auto axis = [this](float v) {
        if (std::abs(v) <= DeadZone || ZoneRadius <= DeadZone) {
            return 0.0F;
        }
        const float value = (v - DeadZone * (v > 0.0F ? 1.0F : -1.0F)) / (ZoneRadius - DeadZone);
        return std::clamp(value, -1.0F, 1.0F);
    };
    return {axis(offset.x), axis(offset.y)};
}

void WalkCameraController::ApplyJoystick(const Vector2& axis) {
    // At an axis value of 0.5 and a frame of 0.02 seconds, v is 0.01, which at 60 degrees per
    // second turns by 0.6 degrees.
    const Vector2 v = axis * Delta();
    switch (_joystickIndex) {
        case 3:
            if (FocusedAvatar() != nullptr) {
                // Assigned, not added up: SetAvatarCameraPosition consumes the angle and resets it
                // to zero.
                _avatarLookAngle = -v.y * RotateSpeed;
            } else {
                Pitch(-v.y * RotateSpeed);
            }
            Walk(v.x * RotateSpeed, 0.0F);
            break;
        case 2:
            Elevate(v.y * ElevateSpeed);
            Strafe(v.x * MoveSpeed);
            break;
        case 1:
            Walk(v.x * RotateSpeed, v.y * MoveSpeed);
            break;
        default:
            break;
    }
}

// A quadratic fitted to short distances: about 0.27 at 1, 0.51 at 2 and 0.98 at 5, then a flat 1
// beyond. At distance 0 it would yield only about 0.002, so the lower limit of 0.01 keeps zooming
// back out from stalling.
float WalkCameraController::ZoomFactor(float distance) {
    if (distance > 5.0F) {
        return 1.0F;
    }
    const float f = 0.290979F * distance - 0.0191826F * distance * distance + 0.00243004F;
    return std::clamp(f, 0.01F, 1.0F);
}

void WalkCameraController::SetAvatarCameraPosition(const Gesture& gesture) {
    IWalkAvatar* avatar = FocusedAvatar();
    if (avatar == nullptr) {
        UpdateClipping();
        return;
    }
    const float d = DistanceFromCamera;
    // The factor comes from the distance before the change. From 2 with a zoom of 1 the result is
    // about 2 - 0.51 = 1.49; a positive zoom brings the camera closer.
    DistanceFromCamera = std::clamp(d - ZoomFactor(d) * gesture.Zoom, MinimalZoomLevel, MaximalZoomLevel);
    avatar->SetInitialDistanceToCamera(DistanceFromCamera);
    engine::Transform& anchor = avatar->MovementAnchor();
    // The anchor is tilted before its position and axes are read below, otherwise the camera would
    // lag a frame behind.
    if (_avatarLookAngle != 0.0F) {
        anchor.Rotate(Vector3::right, _avatarLookAngle);
        _avatarLookAngle = 0.0F;
    }
    const Vector3 at = anchor.position();
    const Vector3 forward = anchor.forward();
    IMainCameraInterface& camera = MainCamera();
    camera.SetPosition(at - forward * DistanceFromCamera);
    camera.SetRotation(Quaternion::LookRotation(forward, anchor.up()));
    // Comes last because the box is measured from the camera's position.
    UpdateClipping();
}

void WalkCameraController::UpdateClipping() {
    auto* clipping = LoadedModelServices::Ask(Model().Clipping);
    if (clipping == nullptr) {
        return;
    }
    if (FocusedAvatar() == nullptr) {
        if (_clippingEnabled) {
            clipping->DisableInvertedVolumeClipping();
            _clippingEnabled = false;
        }
        return;
    }
    const Bounds box = GetClippingBounds();
    // An unchanged box is not set again each frame. Comparing with the box actually in force also
    // restores the cut if it was cleared or replaced elsewhere.
    if (!_clippingEnabled || !clipping->InvertedBounds || !clipping->InvertedBounds->Equals(box)) {
        clipping->ClipInvertedVolume(box);
    }
    _clippingEnabled = true;
}

Bounds WalkCameraController::GetClippingBounds() const {
    IWalkAvatar* avatar = FocusedAvatar();
    const IMainCameraInterface& camera = MainCamera();
    if (avatar == nullptr) {
        return Bounds(camera.Position(), Vector3::zero);
    }
    return GetClippingBounds(avatar->ColliderBounds(), avatar->FigureTransform().position(),
                             camera.Position(), camera.FarClipPlane());
}

Bounds WalkCameraController::GetClippingBounds(const std::optional<Bounds>& collider, const Vector3& figure,
                                               const Vector3& camera, float farClip) {
    // Without a collider the box ends at the figure's position. With one it reaches past the
    // collider's centre, away from the camera, by at most the collider's size on each axis.
    float least = 1.0F;
    Vector3 far = figure;
    if (collider) {
        const Vector3 size = collider->size();
        least = std::max({size.x, size.y, size.z});
        far = collider->center + Vector3::Scale((collider->center - camera).normalized(), size);
    }
    Bounds box;
    box.SetMinMax(Vector3::Min(far, camera), Vector3::Max(far, camera));
    // Never thinner than the figure (at least a unit), never beyond what the camera draws.
    const float lower = std::max(least, 1.0F);
    // std::clamp needs its lower limit not to exceed the upper one, so a figure larger than the
    // far clip distance raises the upper limit.
    const float upper = std::max(lower, farClip);
    const Vector3 size = box.size();
    // For a camera at (0, 2, -10), a figure at the origin, no collider and a far clip of 100, the
    // size (0, 2, 10) becomes (1, 2, 10).
    box.SetSize({std::clamp(size.x, lower, upper), std::clamp(size.y, lower, upper),
                 std::clamp(size.z, lower, upper)});
    // The floor under the figure stays.
    Vector3 min = box.min();
    Vector3 max = box.max();
    min.y = figure.y + 0.3F;
    // A camera below the figure's raised bottom could leave the top under it; the box then becomes
    // flat instead of inverted.
    max.y = std::max(max.y, min.y);
    box.SetMinMax(min, max);
    return box;
}

void WalkCameraController::Pitch(float degrees) {
    engine::Transform& container = MainCamera().CameraContainer();
    // Multiplying on the right tilts about the container's own right axis. Walk multiplies on the
    // left to turn about the world's up axis, which keeps the horizon level.
    container.setRotation(container.rotation() * Quaternion::AngleAxis(degrees, Vector3::right));
}

void WalkCameraController::Walk(float degrees, float distance) {
    if (auto* input = LoadedModelServices::Ask(Model().AvatarInput); input && input->FocusedWalkAvatar()) {
        input->MoveAvatar({degrees, distance}, true);
        return;
    }
    IMainCameraInterface& camera = MainCamera();
    if (distance != 0.0F) {
        Vector3 step = camera.Forward() * distance;
        // The vertical part is dropped without rescaling, so the step shortens as the view tilts:
        // looking 60 degrees down halves it.
        step.y = 0.0F;
        camera.SetPosition(camera.Position() + step);
    }
    if (degrees != 0.0F) {
        // Upside down, a turn to the right is a turn about world down.
        const float angle = camera.IsCameraUpright() ? degrees : -degrees;
        engine::Transform& container = camera.CameraContainer();
        container.setRotation(Quaternion::AngleAxis(angle, Vector3::up) * container.rotation());
    }
}

void WalkCameraController::Elevate(float distance) {
    if (distance == 0.0F) {
        return;
    }
    if (auto* input = LoadedModelServices::Ask(Model().AvatarInput); input && input->FocusedWalkAvatar()) {
        input->Elevate(distance);
        return;
    }
    IMainCameraInterface& camera = MainCamera();
    engine::Transform& container = camera.CameraContainer();
    camera.SetPosition(camera.Position() + container.up() * distance);
}

void WalkCameraController::Strafe(float distance) {
    if (distance == 0.0F) {
        return;
    }
    if (auto* input = LoadedModelServices::Ask(Model().AvatarInput); input && input->FocusedWalkAvatar()) {
        input->Strafe({distance, 0.0F});
        return;
    }
    IMainCameraInterface& camera = MainCamera();
    camera.SetPosition(camera.Position() + camera.CameraContainer().right() * distance);
}

// Lifting and tilting are applied at once, while walking and turning are gathered into one call at
// the end. Keys add up: Page Up and Space together lift twice.
void WalkCameraController::HandleKeyboardMovement() {
    if (!GestureController::IsKeyboardNavigationAllowed()) {
        return;
    }
    const float dt = Delta();
    bool elevating = false;
    if (Input::GetKey(KeyCode::PageUp)) {
        Elevate(dt * ElevateSpeed);
        elevating = true;
    }
    if (Input::GetKey(KeyCode::PageDown)) {
        Elevate(-dt * ElevateSpeed);
        elevating = true;
    }
    if (Input::GetKey(KeyCode::Home)) {
        Pitch(-dt * RotateSpeed);
    }
    if (Input::GetKey(KeyCode::End)) {
        Pitch(dt * RotateSpeed);
    }
    const float h = Input::GetAxis("Horizontal");
    const float v = Input::GetAxis("Vertical");
    if (Input::GetKey(KeyCode::Space)) {
        Elevate(dt * ElevateSpeed);
        elevating = true;
    } else if (Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift)) {
        // The vertical axis is not used up here; it still contributes to the walking distance
        // below.
        Elevate(v * dt * ElevateSpeed);
        elevating = true;
    }
    const float degrees = h * dt * RotateSpeed;
    const float distance = v * dt * MoveSpeed;
    if (degrees == 0.0F && distance == 0.0F) {
        return;
    }
    // Calls MoveAvatar directly because Walk always passes true as the second argument.
    if (auto* input = LoadedModelServices::Ask(Model().AvatarInput); input && input->FocusedWalkAvatar()) {
        // A lifting frame does not fall back to the ground.
        input->MoveAvatar({degrees, distance}, !elevating);
        return;
    }
    Walk(degrees, distance);
}

}  // namespace qzr::interaction
