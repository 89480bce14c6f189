#include "model/streaming/shapes/ShapeFactory.h"

#include <vector>

namespace qzr::model::streaming {

std::shared_ptr<MeshStorage::Mesh> ShapeFactory::CreateMeshStorageResult(
    const math::ShapeDefinition& shapeDefinition, int quality, MeshStorage& storage) {
    const auto pseudoMesh = shapeDefinition.GetMesh(quality);
    const auto sceneVertices = pseudoMesh.GetSceneVertices(true);
    const auto sceneNormals = pseudoMesh.GetSceneNormals(true);
    std::vector<math::types::Vector3> vertices;
    vertices.reserve(static_cast<std::size_t>(sceneVertices.Count()));
    for (const auto& vertex : sceneVertices) {
        vertices.push_back(vertex);
    }
    std::vector<NumberCompressor::CompressedNormal> normals;
    normals.reserve(static_cast<std::size_t>(sceneNormals.Count()));
    for (const auto& normal : sceneNormals) {
        normals.push_back(NumberCompressor::CompressedNormal::Create(normal));
    }
    auto mesh = MeshStorage::Mesh::Create(storage);
    mesh->SetVertices(vertices);
    mesh->SetIndices(pseudoMesh.Triangles);
    mesh->SetNormals(normals);
    mesh->SetColors(pseudoMesh.GetColors());
    return mesh;
}

}  // namespace qzr::model::streaming
