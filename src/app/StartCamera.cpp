/*
 * Answers the 3D view's questions about cameras and movement from the main camera controller, with
 * fallbacks for when there is none. SetupCamera raises a moved flag, Update reads it to request a
 * picture, and LateUpdate clears it, so a placement counts as movement until the next LateUpdate.
 */
#include "app/StartCamera.h"

#include <algorithm>

#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/MainCameraController.h"
#include "model/render/RenderController.h"

namespace qzr::app {

StartCamera::StartCamera(engine::Camera* sceneCamera, interaction::IMainCameraInterface* controller)
    : _sceneCamera(sceneCamera), _controller(controller) {}

StartCamera::~StartCamera() = default;

// Falls back to the scene camera also when the controller exists but has no camera; the UI and
// sheet getters below return null without a controller.
engine::Camera* StartCamera::CameraComponent() const {
    const auto* controller = Controller();
    return controller != nullptr && controller->CameraComponent() != nullptr ? controller->CameraComponent()
                                                                             : _sceneCamera;
}
engine::Camera* StartCamera::SceneUiCamera() const {
    return Controller() != nullptr ? Controller()->SceneUiCamera() : nullptr;
}
engine::Camera* StartCamera::ScreenUiCamera() const {
    return Controller() != nullptr ? Controller()->ScreenUiCamera() : nullptr;
}
engine::Camera* StartCamera::VrUiCamera() const {
    return Controller() != nullptr ? Controller()->VrUiCamera() : nullptr;
}
engine::Camera* StartCamera::SorviPidCamera() const {
    return Controller() != nullptr ? Controller()->SorviPidCamera() : nullptr;
}

// A fresh placement makes this false even if the controller reports idle.
bool StartCamera::CameraIsIdle() const {
    const auto* controller = Controller();
    return controller != nullptr ? controller->CameraIsIdle() && !_moved : !_moved;
}

bool StartCamera::CameraMoved() const {
    const auto* controller = Controller();
    return _moved || (controller != nullptr && controller->CameraMoved());
}

math::types::Vector3 StartCamera::Position() const {
    return CameraComponent()->transform().position();
}

void StartCamera::Update() {
    // Rendering is on demand. The main camera controller asks for the pictures of its own movement; without
    // one, a camera placed here asks for its picture.
    if (Controller() == nullptr && _moved) {
        model::render::RenderController::ForceScreenUpdate(
            model::render::RenderController::UpdateType::Responsive);
    }
}

void StartCamera::SetupCamera(const math::types::Bounds& box) {
    // With a controller, the transform and clip planes are left to it; the code below serves the
    // case without one.
    if (auto* controller = Controller()) {
        controller->SetupCamera(box);
        _moved = true;
        return;
    }
    const math::types::Vector3 c = box.center;
    const math::types::Vector3 position = interaction::MainCameraController::HomePosition(box);
    core::Logger().Log(core::Format("Setting camera position to {0} and target position to {1}",
                                    position.ToString(), c.ToString()));
    engine::Transform& transform = _sceneCamera->transform();
    transform.setPosition(position);
    // With position and centre practically equal there is no direction to look along, so the
    // rotation is kept.
    if (math::types::Vector3::Distance(position, c) > 1e-5F) {
        transform.LookAt(c);
    }
    // Distance to the centre plus the length of the extents: 30 away with extents (3, 4, 12) gives
    // 30 + 13 = 43, so near is 0.05 and far 86.
    const float reach = math::types::Vector3::Distance(position, c) + box.extents.magnitude();
    // The floors apply to small scenes: near stays at 0.05 up to a reach of 500, far at 10 up to a
    // reach of 5.
    _sceneCamera->setNearClipPlane(std::max(0.05F, reach / 10000.0F));
    _sceneCamera->setFarClipPlane(std::max(reach * 2.0F, 10.0F));
    _moved = true;
}

}  // namespace qzr::app
