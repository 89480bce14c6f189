/*
 * Holds the movement code that the camera controllers share, all of it acting through the main
 * camera they were made with. A gesture is applied as mouse look first and keyboard movement
 * second, so the keys move along the axes that the look left behind. Each step reads the position
 * afresh and adds to it.
 */
#include "interaction/camera/CameraController.h"

#include "base/Errors.h"
#include "core/time/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/CameraZoomer.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/input/GestureController.h"

namespace qzr::interaction {

using engine::Input;
using engine::KeyCode;
using math::types::Vector3;

void CameraController::CenterKeepingDistance(const math::types::Bounds& box) {
    IMainCameraInterface& camera = MainCamera();
    const float distance = Vector3::Distance(camera.Position(), box.center);
    // The distance is measured before the move. From the origin looking along +z, a centre at (3,
    // 0, 4) is 5 away, so the camera goes to (3, 0, -1).
    camera.SetPosition(box.center - camera.Forward() * distance);
    camera.SetTarget(box.center);
}

CameraZoomer& CameraController::Zoomer() {
    if (_zoomer == nullptr) {
        // Another controller on this object may have made the zoomer already; only a newly added
        // one is initialised.
        _zoomer = GetComponent<CameraZoomer>();
        if (_zoomer == nullptr) {
            _zoomer =
                sceneObject().AddComponent<CameraZoomer>(MainCamera(), _model.GuiState, _model.ViewRaycaster);
            _zoomer->Initialise();
        }
    }
    return *_zoomer;
}

float CameraController::DistanceToTarget() const {
    const IMainCameraInterface& camera = MainCamera();
    return Vector3::Distance(camera.Position(), camera.Target());
}

void CameraController::Move(const Gesture& gesture) {
    HandleMouseLook(gesture);
    HandleKeyboardMovement();
}

// Moves the container, which carries the camera along.
void CameraController::UpdatePosition(const Vector3& position) {
    MainCamera().CameraContainer().setPosition(position);
}

void CameraController::UpdateRotation(const math::types::Quaternion& rotation) {
    MainCamera().CameraContainer().setRotation(rotation);
}

void CameraController::HandleKeyboardMovement() {
    if (!GestureController::IsKeyboardNavigationAllowed()) {
        return;
    }
    IMainCameraInterface& camera = MainCamera();
    const float h = Input::GetAxis("Horizontal");
    const float v = Input::GetAxis("Vertical");
    const auto dt = static_cast<float>(core::Time::DeltaTime());
    if (h != 0.0F) {
        // At full input and 60 frames a second this is 15 / 60 = 0.25 units a frame.
        camera.SetPosition(camera.Position() + camera.Right() * h * Speed * dt);
    }
    const bool space = Input::GetKey(KeyCode::Space);
    if (space) {
        camera.SetPosition(camera.Position() + camera.Up() * Speed * dt);
    }
    if (v != 0.0F) {
        const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
        // Shift turns the vertical axis into lift, except while Space already lifts the camera.
        const Vector3 axis = space || !shift ? camera.Forward() : camera.Up();
        camera.SetPosition(camera.Position() + axis * v * Speed * dt);
    }
}

}  // namespace qzr::interaction
