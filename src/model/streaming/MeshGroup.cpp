/*
 * Stores a group of mesh pointers and merges them into a single mesh on request. The constructors
 * end in Take, which places the pointers in the inline array or in a heap array when there are too
 * many. Entries may be null: counting and combining pass over them, yet they keep their position,
 * because shape definitions are matched to meshes by index.
 */
#include "model/streaming/MeshGroup.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

#include "base/Errors.h"

namespace qzr::model::streaming {

MeshGroup::MeshGroup(std::span<const MeshPointer> meshes) : MeshGroup(meshes, core::CacheEntry::Generate()) {}

MeshGroup::MeshGroup(std::vector<MeshPointer> meshes)
    : MeshGroup(std::move(meshes), core::CacheEntry::Generate()) {}

MeshGroup::MeshGroup(std::span<const MeshPointer> meshes, core::CacheEntry cacheEntry)
    : _cacheEntry(cacheEntry) {
    Take(meshes);
}

MeshGroup::MeshGroup(std::vector<MeshPointer> meshes, core::CacheEntry cacheEntry) : _cacheEntry(cacheEntry) {
    Take(std::move(meshes));
}

template <typename List>
void MeshGroup::Take(List&& meshes) {
    // Checked before the cast below, which would otherwise silently wrap the count.
    if (meshes.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw base::ArgumentOutOfRangeError("A mesh group holds at most 2^32 - 1 meshes");
    }
    _count = static_cast<std::uint32_t>(meshes.size());
    MeshPointer* target = _inline.data();
    if (_count > kInline) {
        _more = std::make_unique<MeshPointer[]>(_count);
        target = _more.get();
    }
    // Elements seen as const, as through the span, are copied and stay with the caller; those of a
    // vector given by value are moved out.
    if constexpr (std::is_const_v<std::remove_reference_t<decltype(*meshes.begin())>>) {
        std::copy(meshes.begin(), meshes.end(), target);
    } else {
        std::move(meshes.begin(), meshes.end(), target);
    }
}

// Three indices make a triangle: meshes with 36 and 6 indices give 12 + 2 = 14. A mesh listed
// twice counts twice.
std::int32_t MeshGroup::TrianglesCount() const {
    std::int32_t count = 0;
    for (const auto& mesh : Meshes()) {
        if (mesh != nullptr) {
            count += mesh->Indices()->Count() / 3;
        }
    }
    return count;
}

std::shared_ptr<MeshStorage::Mesh> MeshGroup::CreateCombinedMesh(
    const std::optional<std::vector<ShapeWithTransform>>& shapeDefinitions, MeshStorage* storage) const {
    const std::span<const MeshPointer> meshes = Meshes();
    // Null meshes need a definition too, or the later ones would pair with the wrong transform.
    if (shapeDefinitions.has_value() && shapeDefinitions->size() != meshes.size()) {
        throw base::Error("shapeDefinitions count must match Meshes count");
    }
    std::vector<math::types::Vector3> vertices;
    std::vector<NumberCompressor::CompressedNormal> normals;
    std::vector<std::int32_t> indices;
    std::vector<math::types::Vector2> uvs;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        const auto& mesh = meshes[i];
        if (mesh == nullptr) {
            continue;
        }
        const math::types::Matrix4x4 matrix = shapeDefinitions.has_value()
                                                  ? (*shapeDefinitions)[i].Transform.CreateMatrix()
                                                  : math::types::Matrix4x4::identity;
        // Taken before this mesh's vertices are appended, so that its indices can be shifted past
        // the earlier ones: after a mesh of 24 vertices, index 0 of the next becomes 24.
        const auto offset = static_cast<std::int32_t>(vertices.size());
        for (const auto& vertex : mesh->Vertices()->Synchronized()) {
            vertices.push_back(matrix.MultiplyPoint3x4(vertex));
        }
        for (const auto& normal : mesh->Normals()->Synchronized()) {
            normals.push_back(
                NumberCompressor::CompressedNormal::Create(matrix.MultiplyVector(normal.ToVector())));
        }
        for (const auto index : mesh->Indices()->Synchronized()) {
            indices.push_back(index + offset);
        }
        for (const auto& uv : mesh->Uvs()->Synchronized()) {
            uvs.push_back(uv);
        }
    }
    if (storage == nullptr) {
        throw base::InvalidOperationError("No mesh storage to combine the meshes in");
    }
    auto combined = MeshStorage::Mesh::Create(*storage);
    combined->SetVertices(vertices);
    combined->SetNormals(normals);
    combined->SetIndices(indices);
    combined->SetUvs(uvs);
    // Either every vertex has a uv or none has. Merging 24 vertices with uvs and 8 without gives
    // 24 uvs for 32 vertices and throws; no uvs at all passes.
    if (combined->Uvs()->Count() > 0 && combined->Uvs()->Count() != combined->Vertices()->Count()) {
        throw base::Error("cannot combine meshes without uvs and meshes with uvs");
    }
    return combined;
}

}  // namespace qzr::model::streaming
