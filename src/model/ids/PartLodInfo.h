/*
 * Pairs a level's triangle count with the node that holds it; PartInfo finds the entry at start
 * index plus lod, and levels may share a node.
 */
#pragma once

#include <cstdint>

namespace qzr::model::streaming {

// One level of detail of a part.
struct PartLodInfo {
    std::int32_t TrianglesCount = 0;
    std::int32_t NodeId = 0;

    constexpr PartLodInfo() = default;
    constexpr PartLodInfo(std::int32_t trianglesCount, std::int32_t nodeId)
        : TrianglesCount(trianglesCount), NodeId(nodeId) {}
};
static_assert(sizeof(PartLodInfo) == 8, "a large model keeps a row for each level of each of its parts");

}  // namespace qzr::model::streaming
