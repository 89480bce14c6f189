#pragma once

#include <cstdint>

#include "math/algebra/BoundsD.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "model/ids/NodeIdentifier.h"
#include "model/ids/PartIdentifier.h"

namespace qzr::model::streaming {

// One row of the model's part table. The two bytes sit in the identifier's tail padding, so that a row
// of a large model's table takes 48 bytes and wastes one.
struct PartInfoData {
    [[no_unique_address]] streaming::PartIdentifier PartIdentifier;
    // Number of levels minus 1; -1 for a part without levels.
    std::int8_t MaxLod = -1;
    streaming::NodeType NodeType = streaming::NodeType::Unknown;
    // Scene coordinates.
    math::types::Bounds Bounds;
    std::int32_t Aspect = 0;
    std::int32_t LodInfoStartIndex = 0;
    math::types::Color32 DefaultColor;

    PartInfoData() = default;
    // From a mesh or procedural part of the model file: its engineering bounds become scene bounds.
    // A level count outside what a signed byte holds is an ArgumentOutOfRangeError.
    PartInfoData(streaming::NodeType nodeType, const streaming::PartIdentifier& partIdentifier,
                 const math::BoundsD& engineeringBounds, std::int32_t aspect,
                 const math::types::Color32& defaultColor, std::int32_t levelCount,
                 std::int32_t lodInfoStartIndex);
};
static_assert(sizeof(PartInfoData) <= 48, "a large model keeps a row for each of its parts");

}  // namespace qzr::model::streaming
