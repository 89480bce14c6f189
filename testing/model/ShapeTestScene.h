#pragma once

#include <memory>

#include "core/messages/Event.h"
#include "math/types/Vector3.h"
#include "model/render/IViewCamera.h"
#include "model/streaming/MeshStorage.h"

namespace qzr::engine {
class RenderTexture;
}

namespace qzr::testing {

// A cube centred on the origin, `size` wide, with its own normal per face: 24 vertices, 36 indices.
std::shared_ptr<model::streaming::MeshStorage::Mesh> Cube(model::streaming::MeshStorage& storage,
                                                          float size = 1.0F);

// A main camera that is always at rest, for the shape renderer, which serves only the main camera.
class FixedMainCamera final : public model::render::IViewCamera {
public:
    engine::Camera* CameraComponent() const override { return camera; }
    bool CameraIsIdle() const override { return true; }
    bool CameraMoved() const override { return false; }
    math::types::Vector3 Position() const override { return {}; }

    engine::Camera* camera = nullptr;
};

// A switched-off camera at `position`, looking along +Z, that draws into `target` on black when told to;
// it is the main camera and gets what the render controller does for the cameras it renders. Undone when
// it goes.
class OffscreenMainCamera {
public:
    OffscreenMainCamera(const math::types::Vector3& position, float fieldOfView,
                        std::shared_ptr<engine::RenderTexture> target);
    ~OffscreenMainCamera();
    OffscreenMainCamera(const OffscreenMainCamera&) = delete;
    OffscreenMainCamera& operator=(const OffscreenMainCamera&) = delete;

    engine::Camera* camera = nullptr;
    // The camera as the renderers that follow the view take it.
    model::render::IViewCamera& View() { return _main; }

private:
    FixedMainCamera _main;
    core::Event<engine::Camera&>::Token _preCull = 0;
};

}  // namespace qzr::testing
