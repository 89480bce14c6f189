#pragma once

#include <memory>

#include "math/shapes/ShapeDefinition.h"
#include "model/streaming/MeshStorage.h"

namespace qzr::model::streaming {

class ShapeFactory {
public:
    ShapeFactory() = delete;
    // A new mesh in `storage` of the shape as it is placed, at `quality`: vertices and normals in scene
    // axes (y and z exchanged) in single precision, compressed normals, the vertex colours, no texture
    // coordinates.
    static std::shared_ptr<MeshStorage::Mesh> CreateMeshStorageResult(
        const math::ShapeDefinition& shapeDefinition, int quality, MeshStorage& storage);
};

}  // namespace qzr::model::streaming
