/*
 * Pairs a part with a level as a plain value that can serve as a key in hashed containers.
 * Equality and hash both use the two fields, so equal keys hash alike; changing a field of a
 * stored key would break its lookup.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "model/ids/PartIdentifier.h"

namespace qzr::model::streaming {

// One level of detail of one part: the unit that is loaded, shown and unloaded.
struct MeshIdentifier {
    streaming::PartIdentifier PartIdentifier;
    std::int32_t Lod = 0;

    constexpr MeshIdentifier() = default;
    constexpr MeshIdentifier(const streaming::PartIdentifier& partIdentifier, std::int32_t lod)
        : PartIdentifier(partIdentifier), Lod(lod) {}

    constexpr bool Equals(const MeshIdentifier& other) const {
        return PartIdentifier == other.PartIdentifier && Lod == other.Lod;
    }
    // Chosen for other argument types only; for a MeshIdentifier the overload above wins as the
    // non-template.
    template <typename T>
    constexpr bool Equals(const T&) const {
        return false;
    }
    // Lod ^ (part hash * 397), wrapping around in 32 bits.
    std::int32_t GetHashCode() const;

    friend constexpr bool operator==(const MeshIdentifier& a, const MeshIdentifier& b) { return a.Equals(b); }
    friend constexpr bool operator!=(const MeshIdentifier& a, const MeshIdentifier& b) {
        return !a.Equals(b);
    }
};

}  // namespace qzr::model::streaming

template <>
struct std::hash<qzr::model::streaming::MeshIdentifier> {
    // Goes through 32 unsigned bits so that a negative hash is not sign-extended.
    std::size_t operator()(const qzr::model::streaming::MeshIdentifier& id) const noexcept {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(id.GetHashCode()));
    }
};
