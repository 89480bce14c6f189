/*
 * Hashes a part and a level together in unsigned arithmetic, where overflow wraps instead of being
 * undefined.
 */
#include "model/ids/MeshIdentifier.h"

namespace qzr::model::streaming {

std::int32_t MeshIdentifier::GetHashCode() const {
    const auto part = static_cast<std::uint32_t>(PartIdentifier.GetHashCode());
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Lod) ^ (part * 397U));
}

}  // namespace qzr::model::streaming
