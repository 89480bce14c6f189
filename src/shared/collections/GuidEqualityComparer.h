#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ids/Guid.h"

namespace qzr::shared {

// The hash the element tables of a model use for GUIDs: it spreads the identifiers of one model, which
// often share most of their bytes, better than the plain word exclusive-or.
class GuidEqualityComparer {
public:
    bool Equals(const core::Guid& x, const core::Guid& y) const { return x == y; }
    // h = 173, then for each byte of the byte form h = ((h * 397) mod 2147483647) ^ byte.
    std::int32_t GetHashCode(const core::Guid& guid) const;

    bool operator()(const core::Guid& x, const core::Guid& y) const { return x == y; }
    std::size_t operator()(const core::Guid& guid) const {
        return static_cast<std::uint32_t>(GetHashCode(guid));
    }
};

}  // namespace qzr::shared
