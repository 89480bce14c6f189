#pragma once

// The camera of the start scene until the camera controllers come: it serves the cameras the 3D view
// renders and stands still, so the view is always at rest. It frames the model's bounds the way the home
// view does: from beyond the maximum corner, looking at the centre.

#include "engine/scene/Component.h"
#include "math/types/Bounds.h"
#include "model/render/IMainCameraInterface.h"

namespace qzr::engine {
class Camera;
}

namespace qzr::app {

class StartCamera final : public engine::Component, public model::render::IMainCameraInterface {
public:
    // `sceneCamera` draws the model; it lives as long as this component.
    explicit StartCamera(engine::Camera* sceneCamera);
    ~StartCamera() override;

    // Places the camera d beyond the maximum corner on the line from the centre through it, with
    // d = min(distance from the centre to the corner, 1000), looking at the centre, and sets the clip
    // planes so that the whole box is inside them.
    void SetupCamera(const math::types::Bounds& box);

    engine::Camera* CameraComponent() const override { return _sceneCamera; }
    bool IsCameraIdle() const override { return !_moved; }
    bool CameraMoved() const override { return _moved; }
    math::types::Vector3 CameraPosition() const override;

protected:
    void LateUpdate() override { _moved = false; }

private:
    engine::Camera* _sceneCamera;
    bool _moved = false;
};

}  // namespace qzr::app
