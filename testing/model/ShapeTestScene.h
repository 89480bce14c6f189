#pragma once

#include <memory>

#include "model/render/IMainCameraInterface.h"
#include "model/streaming/MeshStorage.h"

namespace qzr::testing {

// A cube centred on the origin, `size` wide, with its own normal per face: 24 vertices, 36 indices.
std::shared_ptr<model::streaming::MeshStorage::Mesh> Cube(model::streaming::MeshStorage& storage,
                                                          float size = 1.0F);

// A main camera that is always at rest, for the shape renderer, which serves only the main camera.
class FixedMainCamera final : public model::render::IMainCameraInterface {
public:
    engine::Camera* CameraComponent() const override { return camera; }
    bool IsCameraIdle() const override { return true; }
    bool CameraMoved() const override { return false; }
    math::types::Vector3 CameraPosition() const override { return {}; }

    engine::Camera* camera = nullptr;
};

}  // namespace qzr::testing
