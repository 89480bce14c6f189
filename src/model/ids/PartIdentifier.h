#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "model/ids/ElementIdentifier.h"

namespace qzr::model::streaming {

// One part of an element. Streaming maps and sets are keyed by it, so equality and the hash are fixed.
// The part number comes first and the element's identifier last, whose tail padding (three bytes after its
// source) a table row may fill with its own small fields: the part table keeps one identifier a part.
struct PartIdentifier {
    std::int32_t PartId = 0;
    [[no_unique_address]] elements::ElementIdentifier ElementIdentifier;

    constexpr PartIdentifier() = default;
    constexpr PartIdentifier(const elements::ElementIdentifier& elementIdentifier, std::int32_t partId)
        : PartId(partId), ElementIdentifier(elementIdentifier) {}

    constexpr bool Equals(const PartIdentifier& other) const {
        return ElementIdentifier == other.ElementIdentifier && PartId == other.PartId;
    }
    template <typename T>
    constexpr bool Equals(const T&) const {
        return false;
    }
    // PartId ^ (element hash * 397), wrapping around in 32 bits.
    std::int32_t GetHashCode() const;

    friend constexpr bool operator==(const PartIdentifier& a, const PartIdentifier& b) { return a.Equals(b); }
    friend constexpr bool operator!=(const PartIdentifier& a, const PartIdentifier& b) {
        return !a.Equals(b);
    }
};

}  // namespace qzr::model::streaming

template <>
struct std::hash<qzr::model::streaming::PartIdentifier> {
    std::size_t operator()(const qzr::model::streaming::PartIdentifier& id) const noexcept {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(id.GetHashCode()));
    }
};
