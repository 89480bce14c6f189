/*
 * Finds a part's levels through two shared tables: the part row gives the level range and the
 * start index, the level table gives the triangle count and the node. Both level getters go
 * through one checked lookup, which tells a level the part lacks from a row that points past the
 * table.
 */
#include "model/ids/PartInfo.h"

#include <string>

#include "base/Errors.h"

namespace qzr::model::streaming {

// A null level table becomes an empty one, so the bounds check in LodEntry has a table to ask.
PartInfo::PartInfo(std::shared_ptr<const std::vector<PartInfoData>> partInfoData,
                   std::shared_ptr<const LevelTable> partLodInfos, std::int32_t partInfoIndex)
    : _partInfoData(std::move(partInfoData)),
      _partLodInfos(partLodInfos != nullptr ? std::move(partLodInfos) : std::make_shared<const LevelTable>()),
      _partInfoIndex(partInfoIndex) {}

PartInfo::PartInfo(std::shared_ptr<const std::vector<PartInfoData>> partInfoData,
                   const std::shared_ptr<const std::vector<PartLodInfo>>& partLodInfos,
                   std::int32_t partInfoIndex)
    : PartInfo(std::move(partInfoData),
               partLodInfos != nullptr ? std::make_shared<const LevelTable>(*partLodInfos) : nullptr,
               partInfoIndex) {}

PartLodInfo PartInfo::LodEntry(std::int32_t lod) const {
    if (!HasLod(lod)) {
        throw base::ArgumentError("Mesh doesn't contain lod " + std::to_string(lod));
    }
    // Widened before adding, so a start index near the 32-bit limit cannot overflow. Start 1 and
    // lod 2 read entry 3.
    const std::int64_t index = static_cast<std::int64_t>(Row().LodInfoStartIndex) + lod;
    // The loader keeps every part's levels inside the level table; a row that points past it is a
    // corrupt table and must not be read.
    if (index < 0 || static_cast<std::size_t>(index) >= _partLodInfos->size()) {
        throw base::ArgumentOutOfRangeError("The level table holds no entry for lod " + std::to_string(lod));
    }
    return (*_partLodInfos)[static_cast<std::size_t>(index)];
}

std::int32_t PartInfo::GetTriangleCount(std::int32_t lod) const {
    return LodEntry(lod).TrianglesCount;
}

NodeIdentifier PartInfo::GetNodeIdentifier(std::int32_t lod) const {
    return NodeIdentifier(LodEntry(lod).NodeId, Row().NodeType, lod);
}

}  // namespace qzr::model::streaming
