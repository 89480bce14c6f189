#pragma once

// The 3D view's window on the camera: it serves the cameras the view renders on demand and whether the
// camera moves, from the main camera controller of the interaction when there is one (else from a camera
// that stands still); the controller asks for the pictures of its movement, this component only for a
// camera it placed itself. It frames the model the way the home view does.

#include "engine/scene/Component.h"
#include "math/types/Bounds.h"
#include "model/render/IViewCamera.h"

namespace qzr::engine {
class Camera;
}
namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::app {

class StartCamera final : public engine::Component, public model::render::IViewCamera {
public:
    // `sceneCamera` draws the model; it and `controller` (the main camera controller on it, or none)
    // live as long as this component.
    StartCamera(engine::Camera* sceneCamera, interaction::IMainCameraInterface* controller);
    ~StartCamera() override;

    // Through the main camera controller's home view; without one, the camera stands at the home
    // position (MainCameraController::HomePosition), looking at the centre.
    void SetupCamera(const math::types::Bounds& box);
    // The main camera controller the view follows, or none.
    interaction::IMainCameraInterface* Controller() const { return _controller; }

    engine::Camera* CameraComponent() const override;
    engine::Camera* SceneUiCamera() const override;
    engine::Camera* ScreenUiCamera() const override;
    engine::Camera* VrUiCamera() const override;
    engine::Camera* SorviPidCamera() const override;
    bool CameraIsIdle() const override;
    bool CameraMoved() const override;
    math::types::Vector3 Position() const override;

protected:
    void Update() override;
    void LateUpdate() override { _moved = false; }

private:
    engine::Camera* _sceneCamera;
    interaction::IMainCameraInterface* _controller;
    bool _moved = false;
};

}  // namespace qzr::app
