#pragma once

#include "math/types/Vector3.h"

namespace qzr::engine {
class Camera;
}

namespace qzr::model::render {

// The camera as the 3D view's rendering sees it: the cameras it renders on demand, whether the camera
// moves and where it is. The main camera service of the interaction extends it with the camera's
// movement; the app registers the view's implementation in the service locator. A camera it does not
// have reads as null.
class IViewCamera {
public:
    virtual ~IViewCamera() = default;

    // The camera that draws the model.
    virtual engine::Camera* CameraComponent() const = 0;
    // Draws the screen canvas.
    virtual engine::Camera* ScreenUiCamera() const { return nullptr; }
    // Draws 3D overlays in the scene (labels, handles).
    virtual engine::Camera* SceneUiCamera() const { return nullptr; }
    virtual engine::Camera* VrUiCamera() const { return nullptr; }
    virtual engine::Camera* SorviPidCamera() const { return nullptr; }

    // The camera is at rest (no movement, no pending animation).
    virtual bool CameraIsIdle() const = 0;
    // The camera moved in this frame.
    virtual bool CameraMoved() const = 0;
    // World position of the camera that draws the model.
    virtual math::types::Vector3 Position() const = 0;
};

}  // namespace qzr::model::render
