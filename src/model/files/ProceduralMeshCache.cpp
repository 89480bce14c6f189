#include "model/files/ProceduralMeshCache.h"

#include <vector>

#include "base/Errors.h"
#include "math/algebra/Vector3D.h"
#include "math/shapes/ShapeDefinition.h"

namespace qzr::model {

ProceduralMeshCache::ProceduralMeshCache(std::shared_ptr<streaming::MeshStorage> storage)
    : _storage(std::move(storage)) {
    if (!_storage) {
        throw base::ArgumentNullError("storage");
    }
}

math::types::Vector3 ProceduralMeshCache::GetNormalizedShapeScale(const math::ShapeDefinition&) {
    return {1.0F, 1.0F, 1.0F};
}

std::shared_ptr<streaming::MeshStorage::Mesh> ProceduralMeshCache::GetMesh(const math::ShapeDefinition& shape,
                                                                           int quality) {
    // The scene places the shape through its transform, so the mesh is made where the shape's own frame
    // is: at the origin, unrotated.
    const auto local = shape.Clone(math::Vector3D(), math::Vector3D());
    const auto pseudoMesh = local->GetMesh(quality);

    const auto sceneVertices = pseudoMesh.GetSceneVertices(true);
    const auto sceneNormals = pseudoMesh.GetSceneNormals(true);
    std::vector<math::types::Vector3> vertices;
    vertices.reserve(static_cast<std::size_t>(sceneVertices.Count()));
    for (const auto& vertex : sceneVertices) {
        vertices.push_back(vertex);
    }
    std::vector<streaming::NumberCompressor::CompressedNormal> normals;
    normals.reserve(static_cast<std::size_t>(sceneNormals.Count()));
    for (const auto& normal : sceneNormals) {
        normals.push_back(streaming::NumberCompressor::CompressedNormal::Create(normal));
    }

    auto mesh = streaming::MeshStorage::Mesh::Create(*_storage);
    mesh->SetVertices(vertices);
    mesh->SetIndices(pseudoMesh.Triangles);
    mesh->SetNormals(normals);
    mesh->SetColors(pseudoMesh.GetColors());
    return mesh;
}

}  // namespace qzr::model
