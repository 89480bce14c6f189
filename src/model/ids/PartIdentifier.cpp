/*
 * Mixes the element's hash with the part number in unsigned arithmetic, where overflow wraps
 * instead of being undefined.
 */
#include "model/ids/PartIdentifier.h"

namespace qzr::model::streaming {

std::int32_t PartIdentifier::GetHashCode() const {
    const auto element = static_cast<std::uint32_t>(ElementIdentifier.GetHashCode());
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(PartId) ^ (element * 397U));
}

}  // namespace qzr::model::streaming
