#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/ids/PartLodInfo.h"

namespace qzr::model::streaming {

// The model's levels of detail, every part's levels one after another. A large model holds several levels
// for each of millions of parts, and the levels of one procedural part all lie in the same node: the table
// keeps a triangle count a level and a node id for each run of levels that share one, found through a bit
// a level that marks where a run starts. A level reads back as the PartLodInfo it was added as.
class LevelTable {
public:
    LevelTable() = default;
    explicit LevelTable(const std::vector<PartLodInfo>& levels);

    void Reserve(std::size_t levels);
    void Add(PartLodInfo level);
    // Gives back the room the table took beyond its levels.
    void ShrinkToFit();

    std::size_t size() const { return _triangles.size(); }
    bool empty() const { return _triangles.empty(); }
    PartLodInfo operator[](std::size_t index) const { return PartLodInfo(_triangles[index], NodeId(index)); }
    std::int32_t TrianglesCount(std::size_t index) const { return _triangles[index]; }
    std::int32_t NodeId(std::size_t index) const;
    // The triangle counts of every level, in the order of the levels.
    const std::int32_t* TriangleCounts() const { return _triangles.data(); }
    // The bytes the table holds.
    std::size_t HeldBytes() const;

private:
    static constexpr std::size_t WordBits = 64;

    std::vector<std::int32_t> _triangles;
    std::vector<std::int32_t> _runNodes;        // the node id of each run
    std::vector<std::uint64_t> _runStarts;      // a bit a level: a run starts at it
    std::vector<std::int32_t> _runsBeforeWord;  // the runs that start before each word of bits
};

}  // namespace qzr::model::streaming
