/*
 * Turns gestures into orbiting, panning and zooming of the main camera. HandleMouseLook chooses
 * the action from the gesture's mode, and Rotate and Pan each pick a point when their drag begins.
 * That pick stays in an optional probe until a gesture of another mode arrives, which keeps the
 * pivot or the grabbed point fixed for the whole drag.
 */
#include "interaction/camera/OrbitCameraController.h"

#include "core/state/GuiStateHandler.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/CameraZoomer.h"
#include "interaction/camera/IMainCameraInterface.h"

namespace qzr::interaction {

using math::types::Vector3;
using Mode = Gesture::MoveMode;

void OrbitCameraController::Awake() {
    _guiStateToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            if (args.Key == core::ConfigKey::OldCameraRotationBehavior) {
                _rotateAroundScreenCenter = args.GetNewValue<bool>();
            }
        },
        lifetimeToken());
}

void OrbitCameraController::OnDestroy() {
    if (_guiStateToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiStateToken);
    }
}

void OrbitCameraController::Move(const Gesture& gesture) {
    // Read before the base class gets the gesture, so that a rotation it leads to sees this
    // frame's keys.
    RotateAroundCameraPosition = engine::Input::GetKey(engine::KeyCode::LeftControl) ||
                                 engine::Input::GetKey(engine::KeyCode::RightControl);
    CameraController::Move(gesture);
}

void OrbitCameraController::HandleMouseLook(const Gesture& gesture) {
    // Both probes are dropped before the early return below. Otherwise a drag that ends in a
    // gesture that moves nothing would leave its point behind, and the next drag would reuse it.
    if (gesture.Mode != Mode::Rotate || _rotateAroundScreenCenter) {
        _rotateRaycaster.reset();
    }
    if (gesture.Mode != Mode::Pan) {
        _panRaycaster.reset();
    }
    if (!gesture.ShouldCameraMove) {
        return;
    }
    switch (gesture.Mode) {
        case Mode::Zoom:
            Zoomer().ZoomByMouse(gesture.DeltaY, gesture.ZoomPosition, gesture.SlowMotion);
            break;
        case Mode::Pan:
            Pan(gesture);
            break;
        case Mode::Rotate:
            Rotate(gesture);
            break;
        case Mode::None:
            break;
    }
    // The wheel is handled apart from the mode, so it also zooms in the middle of a rotation or
    // pan.
    if (gesture.Zoom != 0.0F) {
        Zoomer().ZoomByScrollWheel(gesture.Zoom, gesture.ZoomPosition, gesture.SlowMotion);
    }
}

void OrbitCameraController::Rotate(const Gesture& gesture) {
    IMainCameraInterface& camera = MainCamera();
    Vector3 pivot;
    bool setsTarget = true;
    if (RotateAroundCameraPosition) {
        // Turning about the camera's own position changes only its direction. The target is left
        // alone, since taking this pivot would put it on the camera itself.
        pivot = camera.Position();
        setsTarget = false;
    } else if (_rotateAroundScreenCenter) {
        pivot = camera.Position() + camera.Forward() * DistanceToTarget();
    } else {
        if (!_rotateRaycaster) {
            _rotateRaycaster.emplace(gesture.RotatePosition, DistanceToTarget(), *camera.CameraComponent(),
                                     LoadedModelServices::Ask(Model().ViewRaycaster));
        }
        if (!_rotateRaycaster->HitWorldPosition || !_rotateRaycaster->WorldToCameraDistance) {
            return;
        }
        pivot = *_rotateRaycaster->HitWorldPosition;
    }
    // A halted camera skips only the turn; the target still moves to the pivot.
    if (!camera.CameraLocked()) {
        engine::Transform& container = camera.CameraContainer();
        container.RotateAround(pivot, camera.Right(), -(gesture.DeltaY * TurnSpeed));
        const float yaw = gesture.DeltaX * TurnSpeed;
        // Pitch goes about the camera's right axis but yaw about world up, which keeps the horizon
        // level. The yaw's sign flips when the camera is upside down, so that the picture still
        // follows the drag. At the default speed of 0.4 a DeltaX of 10 gives a yaw of 4, or -4
        // when inverted.
        container.RotateAround(pivot, Vector3::up, camera.IsCameraUpright() ? yaw : -yaw);
    }
    if (setsTarget) {
        camera.SetTarget(pivot);
    }
}

void OrbitCameraController::Pan(const Gesture& gesture) {
    IMainCameraInterface& camera = MainCamera();
    if (!_panRaycaster) {
        _panRaycaster.emplace(gesture.PanPosition, DistanceToTarget(), *camera.CameraComponent(),
                              LoadedModelServices::Ask(Model().ViewRaycaster));
    }
    const RaycastHelper& probe = *_panRaycaster;
    if (!probe.HitWorldPosition || !probe.WorldToCameraDistance || !probe.StartRay) {
        return;
    }
    // The grabbed point keeps its depth along the view axis while the pointer moves. With a hit at
    // distance 10 and a cosine of 0.8 the depth is 8; if the pointer is now at the centre, b is 1
    // and the camera goes 8 back from the point along the new ray.
    const float a = Vector3::Dot(camera.Forward(), probe.StartRay->direction().normalized());
    const float depth = *probe.WorldToCameraDistance * a;
    const math::types::Ray r =
        camera.CameraComponent()->ScreenPointToRay({gesture.PanPosition.x, gesture.PanPosition.y, 0.0F});
    const float b = Vector3::Dot(camera.Forward(), r.direction().normalized());
    // A ray at right angles to the view axis never reaches that depth, and the division below
    // would have no finite result.
    if (b == 0.0F) {
        return;
    }
    camera.SetPosition(*probe.HitWorldPosition - r.direction() * (depth / b));
    camera.SetTarget(*probe.HitWorldPosition);
}

void OrbitCameraController::MoveToSelection(const math::types::Bounds& box) {
    CenterKeepingDistance(box);
}

}  // namespace qzr::interaction
