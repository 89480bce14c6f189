#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qzr::model::streaming {

// One byte: a large model keeps it in each row of its part table.
enum class NodeType : std::uint8_t {
    Unknown = 0,
    // The level is stored as triangle meshes.
    Mesh = 1,
    // The level is stored as parametric shape definitions meshed on the device.
    Procedural = 2,
};

// The node file that holds a level of a part. One procedural node file holds every level of its parts,
// so the level does not take part in the equality or the hash of a procedural node.
struct NodeIdentifier {
    std::int32_t NodeId = 0;
    streaming::NodeType NodeType = streaming::NodeType::Unknown;
    std::int32_t Lod = 0;

    constexpr NodeIdentifier() = default;
    constexpr NodeIdentifier(std::int32_t nodeId, streaming::NodeType nodeType, std::int32_t lod)
        : NodeId(nodeId), NodeType(nodeType), Lod(lod) {}

    // The level is ignored when this identifier is procedural.
    constexpr bool Equals(const NodeIdentifier& other) const {
        return NodeId == other.NodeId && NodeType == other.NodeType &&
               (NodeType == streaming::NodeType::Procedural || Lod == other.Lod);
    }
    template <typename T>
    constexpr bool Equals(const T&) const {
        return false;
    }
    std::int32_t GetHashCode() const;

    friend constexpr bool operator==(const NodeIdentifier& a, const NodeIdentifier& b) { return a.Equals(b); }
    friend constexpr bool operator!=(const NodeIdentifier& a, const NodeIdentifier& b) {
        return !a.Equals(b);
    }
};

}  // namespace qzr::model::streaming

template <>
struct std::hash<qzr::model::streaming::NodeIdentifier> {
    std::size_t operator()(const qzr::model::streaming::NodeIdentifier& id) const noexcept {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(id.GetHashCode()));
    }
};
