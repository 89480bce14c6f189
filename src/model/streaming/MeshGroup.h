#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/ids/CacheEntry.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/ShapeWithTransform.h"

namespace qzr::model::streaming {

// The geometry of one level of one part: for a procedural part one mesh per shape, parallel to the
// part's shape list. An entry may be null.
class MeshGroup {
public:
    explicit MeshGroup(std::vector<std::shared_ptr<MeshStorage::Mesh>> meshes);
    // For a group rebuilt under an existing cache identifier.
    MeshGroup(std::vector<std::shared_ptr<MeshStorage::Mesh>> meshes, core::CacheEntry cacheEntry);

    core::CacheEntry CacheEntry() const { return _cacheEntry; }
    const std::vector<std::shared_ptr<MeshStorage::Mesh>>& Meshes() const { return _meshes; }

    std::int32_t TrianglesCount() const;

    // One mesh of `storage` holding every present mesh of the group, each placed by the parallel shape
    // transform when given; vertex colours are not carried over. Fails with base::Error "shapeDefinitions
    // count must match Meshes count" or "cannot combine meshes without uvs and meshes with uvs", and with
    // an InvalidOperationError without a storage.
    std::shared_ptr<MeshStorage::Mesh> CreateCombinedMesh(
        const std::optional<std::vector<ShapeWithTransform>>& shapeDefinitions, MeshStorage* storage) const;

private:
    core::CacheEntry _cacheEntry;
    std::vector<std::shared_ptr<MeshStorage::Mesh>> _meshes;
};

}  // namespace qzr::model::streaming
