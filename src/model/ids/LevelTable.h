#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/ids/PartLodInfo.h"

namespace qzr::model::streaming {

// The model's levels of detail, every part's levels one after another. A large model holds several levels
// for each of millions of parts, and the levels of one procedural part all lie in the same node: the table
// keeps a node id for each run of levels that share one, found through a bit a level that marks where a
// run starts. A part's level mostly has fewer than 65535 triangles: the count takes two bytes then, and a
// larger (or negative) one is kept beside them, found by its level. A level reads back as the
// PartLodInfo it was added as.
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
    PartLodInfo operator[](std::size_t index) const {
        return PartLodInfo(TrianglesCount(index), NodeId(index));
    }
    std::int32_t TrianglesCount(std::size_t index) const {
        const std::uint16_t count = _triangles[index];
        return count != Large ? count : LargeTrianglesCount(index);
    }
    std::int32_t NodeId(std::size_t index) const;
    // The bytes the table holds.
    std::size_t HeldBytes() const;

private:
    static constexpr std::size_t WordBits = 64;
    // The two-byte count of a level whose count is kept in _largeTriangles.
    static constexpr std::uint16_t Large = 0xFFFF;

    std::int32_t LargeTrianglesCount(std::size_t index) const;

    std::vector<std::uint16_t> _triangles;
    // The level and count of each level whose count does not fit its two bytes, in the order of the levels.
    std::vector<std::pair<std::uint32_t, std::int32_t>> _largeTriangles;
    std::vector<std::int32_t> _runNodes;        // the node id of each run
    std::vector<std::uint64_t> _runStarts;      // a bit a level: a run starts at it
    std::vector<std::int32_t> _runsBeforeWord;  // the runs that start before each word of bits
};

}  // namespace qzr::model::streaming
