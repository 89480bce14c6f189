#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "model/ids/LevelTable.h"
#include "model/ids/NodeIdentifier.h"
#include "model/ids/PartIdentifier.h"
#include "model/ids/PartInfoData.h"
#include "model/ids/PartLodInfo.h"

namespace qzr::model::streaming {

// A view on one row of the model's part table. The tables are built once per model and never changed,
// so a view may be read from any thread; it keeps the tables alive.
class PartInfo {
public:
    PartInfo(std::shared_ptr<const std::vector<PartInfoData>> partInfoData,
             std::shared_ptr<const LevelTable> partLodInfos, std::int32_t partInfoIndex);
    // A view on a table given as a plain list of levels (small tables made by hand).
    PartInfo(std::shared_ptr<const std::vector<PartInfoData>> partInfoData,
             const std::shared_ptr<const std::vector<PartLodInfo>>& partLodInfos, std::int32_t partInfoIndex);
    PartInfo(std::shared_ptr<const std::vector<PartInfoData>> partInfoData, std::nullptr_t,
             std::int32_t partInfoIndex)
        : PartInfo(std::move(partInfoData), std::shared_ptr<const LevelTable>(), partInfoIndex) {}

    const streaming::PartIdentifier& PartIdentifier() const { return Row().PartIdentifier; }
    const math::types::Bounds& Bounds() const { return Row().Bounds; }
    std::int32_t Aspect() const { return Row().Aspect; }
    std::int8_t MaxLod() const { return Row().MaxLod; }
    const math::types::Color32& DefaultColor() const { return Row().DefaultColor; }
    streaming::NodeType NodeType() const { return Row().NodeType; }

    bool HasLod(std::int32_t lod) const { return lod >= 0 && lod <= Row().MaxLod; }
    // A level the part lacks is an ArgumentError "Mesh doesn't contain lod N".
    std::int32_t GetTriangleCount(std::int32_t lod) const;
    // The model's level table, shared by all its parts, and where this part's levels begin in it: readers
    // of many parts take the triangle counts from there instead of keeping copies of them.
    const std::shared_ptr<const LevelTable>& LodTable() const { return _partLodInfos; }
    std::int32_t LodInfoStartIndex() const { return Row().LodInfoStartIndex; }
    NodeIdentifier GetNodeIdentifier(std::int32_t lod) const;

private:
    const PartInfoData& Row() const { return (*_partInfoData)[static_cast<std::size_t>(_partInfoIndex)]; }
    PartLodInfo LodEntry(std::int32_t lod) const;

    std::shared_ptr<const std::vector<PartInfoData>> _partInfoData;
    std::shared_ptr<const LevelTable> _partLodInfos;
    std::int32_t _partInfoIndex;
};

}  // namespace qzr::model::streaming
