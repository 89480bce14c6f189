#include "testing/model/ShapeTestScene.h"

#include <vector>

namespace qzr::testing {

std::shared_ptr<model::streaming::MeshStorage::Mesh> Cube(model::streaming::MeshStorage& storage,
                                                          float size) {
    using math::types::Vector3;
    using model::streaming::NumberCompressor;
    std::vector<Vector3> vertices;
    std::vector<NumberCompressor::CompressedNormal> normals;
    std::vector<std::int32_t> indices;
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float half = size * 0.5F;
    for (int axis = 0; axis < 3; ++axis) {
        for (const float side : {-1.0F, 1.0F}) {
            const Vector3 n = axes[axis] * side;
            const Vector3 u = axes[(axis + 1) % 3] * half;
            const Vector3 v = axes[(axis + 2) % 3] * half;
            const Vector3 c = n * half;
            const auto base = static_cast<std::int32_t>(vertices.size());
            for (const Vector3& corner : {c - u - v, c + u - v, c + u + v, c - u + v}) {
                vertices.push_back(corner);
                normals.push_back(NumberCompressor::CompressedNormal::Create(n));
            }
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    auto mesh = model::streaming::MeshStorage::Mesh::Create(storage);
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    mesh->SetIndices(indices);
    return mesh;
}

}  // namespace qzr::testing
