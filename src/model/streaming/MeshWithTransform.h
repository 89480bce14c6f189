#pragma once

#include <memory>

#include "model/streaming/MeshStorage.h"
#include "model/streaming/MeshTransform.h"

namespace qzr::model::streaming {

struct MeshWithTransform {
    std::shared_ptr<MeshStorage::Mesh> Mesh;
    MeshTransform Transform;

    MeshWithTransform() = default;
    MeshWithTransform(std::shared_ptr<MeshStorage::Mesh> mesh, const MeshTransform& transform)
        : Mesh(std::move(mesh)), Transform(transform) {}
};

}  // namespace qzr::model::streaming
