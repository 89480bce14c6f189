#pragma once

#include "math/types/Vector3.h"

namespace qzr::engine {
class Camera;
}

namespace qzr::model::render {

// What the 3D view needs of the main camera controller: the cameras it renders on demand and whether
// the camera moves. The camera controller registers itself under this interface in the service locator.
// A camera it does not have reads as null.
class IMainCameraInterface {
public:
    virtual ~IMainCameraInterface() = default;

    // The camera that draws the model.
    virtual engine::Camera* CameraComponent() const = 0;
    // Draws 3D overlays in the scene (labels, handles).
    virtual engine::Camera* SceneUiCamera() const { return nullptr; }
    // Draws the screen canvas.
    virtual engine::Camera* ScreenUiCamera() const { return nullptr; }
    virtual engine::Camera* VrUiCamera() const { return nullptr; }
    virtual engine::Camera* SorviPidCamera() const { return nullptr; }

    // The camera is at rest (no movement, no pending animation).
    virtual bool IsCameraIdle() const = 0;
    // The camera moved in this frame.
    virtual bool CameraMoved() const = 0;
    virtual math::types::Vector3 CameraPosition() const = 0;
};

}  // namespace qzr::model::render
