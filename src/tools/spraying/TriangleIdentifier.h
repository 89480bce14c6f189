#pragma once

// One triangle of one model mesh: the level of detail of a part and the position of the triangle's first
// index in that mesh's index list (triangle k has TriangleIndex 3k).

#include <cstdint>
#include <functional>
#include <string>

#include "model/ids/MeshIdentifier.h"

namespace qzr::tools::spraying {

struct TriangleIdentifier {
    model::streaming::MeshIdentifier Request;
    std::int32_t TriangleIndex = 0;

    constexpr TriangleIdentifier() = default;
    constexpr TriangleIdentifier(const model::streaming::MeshIdentifier& request, std::int32_t triangleIndex)
        : Request(request), TriangleIndex(triangleIndex) {}

    friend constexpr bool operator==(const TriangleIdentifier& a, const TriangleIdentifier& b) {
        return a.Request == b.Request && a.TriangleIndex == b.TriangleIndex;
    }
    friend constexpr bool operator!=(const TriangleIdentifier& a, const TriangleIdentifier& b) {
        return !(a == b);
    }
    // The mesh identifier's hash times 397, exclusive-or the triangle index, wrapping in 32 bits.
    std::int32_t GetHashCode() const {
        const auto mesh = static_cast<std::uint32_t>(Request.GetHashCode());
        return static_cast<std::int32_t>((mesh * 397U) ^ static_cast<std::uint32_t>(TriangleIndex));
    }
    // "part| element | lod | index".
    std::string ToString() const {
        return std::to_string(Request.PartIdentifier.PartId) + "| " +
               Request.PartIdentifier.ElementIdentifier.ToString() + " | " + std::to_string(Request.Lod) +
               " | " + std::to_string(TriangleIndex);
    }
};

}  // namespace qzr::tools::spraying

template <>
struct std::hash<qzr::tools::spraying::TriangleIdentifier> {
    std::size_t operator()(const qzr::tools::spraying::TriangleIdentifier& id) const noexcept {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(id.GetHashCode()));
    }
};
