/*
 * Hashes a node's type and id, mixing in the level only where equality compares it, so equal
 * identifiers hash alike.
 */
#include "model/ids/NodeIdentifier.h"

namespace qzr::model::streaming {

std::int32_t NodeIdentifier::GetHashCode() const {
    const std::uint32_t h =
        static_cast<std::uint32_t>(NodeType) ^ (static_cast<std::uint32_t>(NodeId) * 397U);
    if (NodeType == streaming::NodeType::Procedural) {
        return static_cast<std::int32_t>(h);
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Lod) ^ (h * 397U));
}

}  // namespace qzr::model::streaming
