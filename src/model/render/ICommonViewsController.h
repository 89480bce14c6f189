#pragma once

namespace qzr::engine {
class Camera;
}

namespace qzr::model::render {

// The view cube as the 3D view draws it: its camera is rendered with the scene's overlays. The view cube
// registers itself under this interface in the service locator.
class ICommonViewsController {
public:
    virtual ~ICommonViewsController() = default;
    // Null while the cube has no camera.
    virtual engine::Camera* ViewCubeCamera() const = 0;
};

}  // namespace qzr::model::render
