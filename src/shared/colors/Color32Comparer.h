#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "math/types/Color32.h"

namespace qzr::shared {

// Exact equality of 8-bit colours (the engine's own == on colours is tolerant), usable as the hash and
// equality of unordered containers.
class Color32Comparer {
public:
    bool Equals(const math::types::Color32& x, const math::types::Color32& y) const;
    // Both absent: equal; one absent: unequal.
    bool Equals(const std::optional<math::types::Color32>& x,
                const std::optional<math::types::Color32>& y) const;
    // ((r * 397 ^ g) * 397 ^ b) * 397 ^ a, wrapping around in 32 bits.
    std::int32_t GetHashCode(const math::types::Color32& color) const;

    bool operator()(const math::types::Color32& x, const math::types::Color32& y) const {
        return Equals(x, y);
    }
    std::size_t operator()(const math::types::Color32& color) const {
        return static_cast<std::uint32_t>(GetHashCode(color));
    }
};

}  // namespace qzr::shared
