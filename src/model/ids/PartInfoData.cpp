#include "model/ids/PartInfoData.h"

#include <limits>

#include "base/Errors.h"
#include "math/conversions/CoordinateConversions.h"

namespace qzr::model::streaming {

PartInfoData::PartInfoData(streaming::NodeType nodeType, const streaming::PartIdentifier& partIdentifier,
                           const math::BoundsD& engineeringBounds, std::int32_t aspect,
                           const math::types::Color32& defaultColor, std::int32_t levelCount,
                           std::int32_t lodInfoStartIndex)
    : PartIdentifier(partIdentifier),
      NodeType(nodeType),
      Bounds(math::Extensions::ToSmallSceneCoordinates(engineeringBounds)),
      Aspect(aspect),
      LodInfoStartIndex(lodInfoStartIndex),
      DefaultColor(defaultColor) {
    // The level count comes from the file; a count that would wrap the byte must not pass as another.
    if (levelCount < 0 || levelCount - 1 > std::numeric_limits<std::int8_t>::max()) {
        throw base::ArgumentOutOfRangeError("levelCount");
    }
    MaxLod = static_cast<std::int8_t>(levelCount - 1);
}

}  // namespace qzr::model::streaming
