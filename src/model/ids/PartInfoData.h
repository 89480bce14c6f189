#pragma once

#include <cstdint>

#include "math/algebra/BoundsD.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "model/ids/NodeIdentifier.h"
#include "model/ids/PartIdentifier.h"

namespace qzr::model::streaming {

// One row of the model's part table.
struct PartInfoData {
    streaming::PartIdentifier PartIdentifier;
    // Scene coordinates.
    math::types::Bounds Bounds;
    std::int32_t Aspect = 0;
    // Number of levels minus 1; -1 for a part without levels.
    std::int8_t MaxLod = -1;
    math::types::Color32 DefaultColor;
    streaming::NodeType NodeType = streaming::NodeType::Unknown;
    std::int32_t LodInfoStartIndex = 0;

    PartInfoData() = default;
    // From a mesh or procedural part of the model file: its engineering bounds become scene bounds.
    // A level count outside what a signed byte holds is an ArgumentOutOfRangeError.
    PartInfoData(streaming::NodeType nodeType, const streaming::PartIdentifier& partIdentifier,
                 const math::BoundsD& engineeringBounds, std::int32_t aspect,
                 const math::types::Color32& defaultColor, std::int32_t levelCount,
                 std::int32_t lodInfoStartIndex);
};

}  // namespace qzr::model::streaming
