#pragma once

// Cuts a mesh of the model's mesh store into smaller meshes of the same store: into parts of at most
// 65000 vertices (so that each fits a 16-bit index buffer) and into runs of consecutive triangles of one
// vertex colour. Both are lazy: a part is built when the caller asks for the next one. A part holds only
// the vertices its triangles use, renumbered in the order of first use; triangles keep their order and
// are never cut.

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "base/Errors.h"
#include "base/Generator.h"
#include "math/types/Color32.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "model/streaming/MeshStorage.h"

namespace qzr::output::obj {

class MeshSplitter {
public:
    using Mesh = model::streaming::MeshStorage::Mesh;
    using CompressedNormal = model::streaming::NumberCompressor::CompressedNormal;

    static constexpr std::int32_t MaxVertices = 65000;

    MeshSplitter() = delete;

    // The mesh itself when it has at most MaxVertices vertices, else its parts of at most that many.
    static base::Generator<std::shared_ptr<Mesh>> SplitMeshObject(std::shared_ptr<Mesh> meshObject);
    // The mesh itself when it has no vertex colours; else one new mesh per run of consecutive triangles
    // whose first vertices share one colour. No vertex limit.
    static base::Generator<std::shared_ptr<Mesh>> SplitMeshStructByColor(std::shared_ptr<Mesh> meshObject);

    // The vertex arrays of a part from the old mesh's data and the map old index -> new index (whose new
    // indices are 0 .. n - 1): entry i of each array holds the data of the old vertex mapped to i. The
    // colours are copied when `hasColors`, the texture coordinates when the old mesh has any; otherwise
    // those arrays stay empty. A mapped index outside the old lists is an ArgumentOutOfRangeError.
    template <typename Normal>
    static void GetVerticesAndNormalsForNewIndices(
        std::span<const math::types::Vector3> oldVertices, std::span<const Normal> oldNormals,
        std::span<const math::types::Color32> oldColors, std::span<const math::types::Vector2> oldUvs,
        const std::unordered_map<std::int32_t, std::int32_t>& indicesMapping, bool hasColors,
        std::vector<math::types::Vector3>& newVertices, std::vector<Normal>& newNormals,
        std::vector<math::types::Color32>& newColors, std::vector<math::types::Vector2>& newUvs) {
        const std::size_t count = indicesMapping.size();
        newVertices.assign(count, {});
        newNormals.assign(count, {});
        newColors.assign(hasColors ? count : 0, {});
        newUvs.assign(oldUvs.empty() ? 0 : count, {});
        for (const auto& [oldIndex, newIndex] : indicesMapping) {
            const auto from = static_cast<std::size_t>(oldIndex);
            const auto to = static_cast<std::size_t>(newIndex);
            if (oldIndex < 0 || from >= oldVertices.size() || from >= oldNormals.size() || to >= count ||
                (hasColors && from >= oldColors.size()) || (!oldUvs.empty() && from >= oldUvs.size())) {
                throw base::ArgumentOutOfRangeError("indicesMapping");
            }
            newVertices[to] = oldVertices[from];
            newNormals[to] = oldNormals[from];
            if (hasColors) {
                newColors[to] = oldColors[from];
            }
            if (!oldUvs.empty()) {
                newUvs[to] = oldUvs[from];
            }
        }
    }

    // A new mesh of `storage` with these lists; the colours and texture coordinates when given.
    static std::shared_ptr<Mesh> CreateNewMeshObject(std::span<const math::types::Vector3> vertices,
                                                     std::span<const std::int32_t> indices,
                                                     std::span<const CompressedNormal> normals,
                                                     std::span<const math::types::Color32> colors,
                                                     std::span<const math::types::Vector2> uvs,
                                                     model::streaming::MeshStorage& storage);

private:
    static base::Generator<std::shared_ptr<Mesh>> SplitMeshByMaximumVertices(
        std::shared_ptr<Mesh> meshObject);
};

}  // namespace qzr::output::obj
