#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "math/types/Bounds.h"
#include "model/elements/ElementStorage.h"
#include "model/files/ModelInfoDeserializer.h"
#include "model/ids/PartIdentifier.h"
#include "model/schema/ProjectInfo.h"
#include "shared/collections/Octree.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::model {

// The decoded octree file: the model's element tables, the octree of all parts and the model-wide
// values. Filled once by Init on a worker, read-only afterwards.
class OctreeRepository {
public:
    // The viewer's loaders and budgets know levels 0 to 5; a part with more is a corrupt file.
    static constexpr std::int32_t MaxLevelCount = 6;
    // Far above any plant, yet low enough that a small hostile file of empty objects (LZ4 packs them
    // 255 to 1) cannot make the tables exhaust memory: the load fails with an error instead.
    static constexpr std::int64_t MaxObjectCount = 64 << 20;
    static constexpr std::int64_t MaxPartCount = 64 << 20;
    // A file of this many bytes or more has its objects read on several threads.
    static constexpr std::int64_t SharedReadingBytes = 256 << 10;

    OctreeRepository() = default;

    // Reads the octree file content (still in its container) in one pass and returns the new 3D
    // element storage. The project info decides the laser-scan colour upgrade and gives the sessions'
    // path separators; without one, neither is applied (no older package to be compatible with).
    std::shared_ptr<elements::ElementStorage> Init(
        std::shared_ptr<const shared::ChunkedStream::Data> data,
        const SerializationModel::ProjectInfo* projectInfo = nullptr);

    const SerializationModel::Vector3D& GeometryTranslation() const { return _geometryTranslation; }
    const math::types::Bounds& ViewBounds() const { return _viewBounds; }
    const shared::Octree<streaming::PartIdentifier>* Octree() const { return _octree.get(); }
    const std::optional<std::vector<float>>& RasterSizePerLod() const { return _rasterSizePerLod; }
    // The triangles of every part at its finest level, and the number of parts of all objects.
    std::int64_t Lod0TriangleCount() const { return _lod0TriangleCount; }
    std::int64_t PartCount() const { return _partCount; }
    // A copy, which the caller may change.
    std::optional<ModelInfoDeserializer::AspectTable> GetAspects() const { return _aspects; }
    // The tables the octree and the element storage read (the storage's own, not copies): the part of
    // octree item i is row Octree()->ItemRow(i) of the part table. Null before Init.
    const std::shared_ptr<const std::vector<streaming::PartInfoData>>& PartTable() const { return _parts; }
    const std::shared_ptr<const streaming::LevelTable>& LevelTable() const { return _levels; }

private:
    SerializationModel::Vector3D _geometryTranslation;
    math::types::Bounds _viewBounds;
    std::optional<ModelInfoDeserializer::AspectTable> _aspects;
    std::optional<std::vector<float>> _rasterSizePerLod;
    std::int64_t _lod0TriangleCount = 0;
    std::int64_t _partCount = 0;
    std::shared_ptr<const std::vector<streaming::PartInfoData>> _parts;
    std::shared_ptr<const streaming::LevelTable> _levels;
    std::unique_ptr<shared::Octree<streaming::PartIdentifier>> _octree;
};

}  // namespace qzr::model
