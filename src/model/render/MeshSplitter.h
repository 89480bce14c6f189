#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/streaming/MeshStorage.h"

namespace qzr::model::render {

// Cuts a mesh that is too large for one combined mesh into pieces of whole triangles with at most
// `maxVertices` vertices each, in the mesh's own storage.
class MeshSplitter {
public:
    // The mesh itself when it is small enough; otherwise the pieces in triangle order. Vertex attributes
    // (normals, colours, texture coordinates) go along when the mesh has one per vertex. Triangles with an
    // index outside the mesh are dropped.
    static std::vector<std::shared_ptr<streaming::MeshStorage::Mesh>> SplitMeshObject(
        const std::shared_ptr<streaming::MeshStorage::Mesh>& mesh, std::int32_t maxVertices);
};

}  // namespace qzr::model::render
