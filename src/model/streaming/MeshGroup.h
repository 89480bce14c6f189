#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/ids/CacheEntry.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/ShapeWithTransform.h"

namespace qzr::model::streaming {

// The geometry of one level of one part: for a procedural part one mesh per shape, parallel to the
// part's shape list. An entry may be null. A group of up to two meshes (most of them: a procedural part
// has a shape or two) holds their pointers in itself, without a block of its own beside the group.
class MeshGroup {
public:
    using MeshPointer = std::shared_ptr<MeshStorage::Mesh>;

    explicit MeshGroup(std::span<const MeshPointer> meshes);
    explicit MeshGroup(std::vector<MeshPointer> meshes);
    // For a group rebuilt under an existing cache identifier.
    MeshGroup(std::span<const MeshPointer> meshes, core::CacheEntry cacheEntry);
    MeshGroup(std::vector<MeshPointer> meshes, core::CacheEntry cacheEntry);
    MeshGroup(const MeshGroup&) = delete;
    MeshGroup& operator=(const MeshGroup&) = delete;

    core::CacheEntry CacheEntry() const { return _cacheEntry; }
    std::span<const MeshPointer> Meshes() const {
        return {_count <= kInline ? _inline.data() : _more.get(), _count};
    }

    std::int32_t TrianglesCount() const;

    // One mesh of `storage` holding every present mesh of the group, each placed by the parallel shape
    // transform when given; vertex colours are not carried over. Fails with base::Error "shapeDefinitions
    // count must match Meshes count" or "cannot combine meshes without uvs and meshes with uvs", and with
    // an InvalidOperationError without a storage.
    std::shared_ptr<MeshStorage::Mesh> CreateCombinedMesh(
        const std::optional<std::vector<ShapeWithTransform>>& shapeDefinitions, MeshStorage* storage) const;

private:
    static constexpr std::size_t kInline = 2;

    // Takes the meshes: in place when they fit, else in a block of their own.
    template <typename List>
    void Take(List&& meshes);

    core::CacheEntry _cacheEntry;
    std::uint32_t _count = 0;
    std::array<MeshPointer, kInline> _inline;
    std::unique_ptr<MeshPointer[]> _more;
};

}  // namespace qzr::model::streaming
