/*
 * Folds a GUID's bytes into a hash in 64-bit arithmetic; the remainder and byte-wide exclusive-or
 * keep the result within 31 bits.
 */
#include "shared/collections/GuidEqualityComparer.h"

namespace qzr::shared {

std::int32_t GuidEqualityComparer::GetHashCode(const core::Guid& guid) const {
    std::int64_t hash = 173;
    for (const std::uint8_t byte : guid.ToByteArray()) {
        hash = ((hash * 397) % 2147483647) ^ byte;
    }
    return static_cast<std::int32_t>(hash);
}

}  // namespace qzr::shared
