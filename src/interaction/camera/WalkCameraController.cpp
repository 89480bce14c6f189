#include "interaction/camera/WalkCameraController.h"

#include "core/time/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/input/GestureController.h"

namespace qzr::interaction {

using engine::Input;
using engine::KeyCode;
using math::types::Quaternion;
using math::types::Vector3;

void WalkCameraController::Walk(float degrees, float distance) {
    IMainCameraInterface& camera = MainCamera();
    if (distance != 0.0F) {
        Vector3 step = camera.Forward() * distance;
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
    IMainCameraInterface& camera = MainCamera();
    engine::Transform& container = camera.CameraContainer();
    camera.SetPosition(camera.Position() + container.up() * distance);
}

void WalkCameraController::HandleKeyboardMovement() {
    if (!GestureController::IsKeyboardNavigationAllowed()) {
        return;
    }
    const auto dt = static_cast<float>(core::Time::DeltaTime());
    if (Input::GetKey(KeyCode::PageUp)) {
        Elevate(dt * ElevateSpeed);
    }
    if (Input::GetKey(KeyCode::PageDown)) {
        Elevate(-dt * ElevateSpeed);
    }
    engine::Transform& container = MainCamera().CameraContainer();
    if (Input::GetKey(KeyCode::Home)) {
        container.setRotation(container.rotation() *
                              Quaternion::AngleAxis(-dt * RotateSpeed, Vector3::right));
    }
    if (Input::GetKey(KeyCode::End)) {
        container.setRotation(container.rotation() * Quaternion::AngleAxis(dt * RotateSpeed, Vector3::right));
    }
    const float h = Input::GetAxis("Horizontal");
    const float v = Input::GetAxis("Vertical");
    if (Input::GetKey(KeyCode::Space)) {
        Elevate(dt * ElevateSpeed);
    } else if (Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift)) {
        Elevate(v * dt * ElevateSpeed);
    }
    Walk(h * dt * RotateSpeed, v * dt * MoveSpeed);
}

}  // namespace qzr::interaction
