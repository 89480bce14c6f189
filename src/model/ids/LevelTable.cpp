/*
 * Packs levels into short counts and runs of equal node ids, and reads them back by index. Add
 * only appends, which keeps the large counts sorted and the run totals right; NodeId counts run
 * starts up to a level to find its run. Indexes are not checked.
 */
#include "model/ids/LevelTable.h"

#include <algorithm>
#include <bit>

namespace qzr::model::streaming {

LevelTable::LevelTable(const std::vector<PartLodInfo>& levels) {
    Reserve(levels.size());
    for (const PartLodInfo& level : levels) {
        Add(level);
    }
}

void LevelTable::Reserve(std::size_t levels) {
    _triangles.reserve(levels);
    // Rounded up to whole words: 65 levels need two.
    _runStarts.reserve((levels + WordBits - 1) / WordBits);
    _runsBeforeWord.reserve((levels + WordBits - 1) / WordBits);
}

void LevelTable::Add(PartLodInfo level) {
    const std::size_t index = _triangles.size();
    // Must precede the run test below, so that the total leaves out a run starting at this very
    // level. If levels 0 to 64 share a node, word 1 has no bits and a total of 1, and level 64
    // finds run 0.
    if (index % WordBits == 0) {
        _runStarts.push_back(0);
        _runsBeforeWord.push_back(static_cast<std::int32_t>(_runNodes.size()));
    }
    if (_runNodes.empty() || _runNodes.back() != level.NodeId) {
        _runStarts.back() |= std::uint64_t{1} << (index % WordBits);
        _runNodes.push_back(level.NodeId);
    }
    // 65535 itself goes to the large list, because that value marks such levels.
    if (level.TrianglesCount >= 0 && level.TrianglesCount < Large) {
        _triangles.push_back(static_cast<std::uint16_t>(level.TrianglesCount));
    } else {
        _largeTriangles.emplace_back(static_cast<std::uint32_t>(index), level.TrianglesCount);
        _triangles.push_back(Large);
    }
}

void LevelTable::ShrinkToFit() {
    _triangles.shrink_to_fit();
    _largeTriangles.shrink_to_fit();
    _runNodes.shrink_to_fit();
    _runStarts.shrink_to_fit();
    _runsBeforeWord.shrink_to_fit();
}

std::int32_t LevelTable::NodeId(std::size_t index) const {
    const std::size_t word = index / WordBits;
    const std::uint64_t upTo = std::uint64_t{2} << (index % WordBits);  // wraps to 0 for bit 63
    const std::uint64_t bits = _runStarts[word] & (upTo - 1);
    // The first level of the table starts a run, so every level has one at or before it.
    const auto run =
        static_cast<std::size_t>(_runsBeforeWord[word]) + static_cast<std::size_t>(std::popcount(bits));
    return _runNodes[run - 1];
}

std::int32_t LevelTable::LargeTrianglesCount(std::size_t index) const {
    const auto level = static_cast<std::uint32_t>(index);
    // The caller has seen the Large mark, so the search does find an entry.
    const auto found = std::lower_bound(_largeTriangles.begin(), _largeTriangles.end(), level,
                                        [](const auto& large, std::uint32_t at) { return large.first < at; });
    return found->second;
}

std::size_t LevelTable::HeldBytes() const {
    return _triangles.capacity() * sizeof(std::uint16_t) +
           _largeTriangles.capacity() * sizeof(std::pair<std::uint32_t, std::int32_t>) +
           _runNodes.capacity() * sizeof(std::int32_t) + _runStarts.capacity() * sizeof(std::uint64_t) +
           _runsBeforeWord.capacity() * sizeof(std::int32_t);
}

}  // namespace qzr::model::streaming
