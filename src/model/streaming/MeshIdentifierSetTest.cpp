#include "model/streaming/MeshIdentifierSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace qzr::model::streaming {
namespace {

using elements::ElementIdentifier;
using elements::ElementSource;

MeshIdentifier Level(std::int32_t element, std::int32_t part, std::int32_t lod,
                     ElementSource source = ElementSource::ThreeD) {
    return {PartIdentifier(ElementIdentifier(element, source), part), lod};
}

std::vector<MeshIdentifier> Walk(const MeshIdentifierSet& set) {
    std::vector<MeshIdentifier> levels;
    for (const MeshIdentifier& id : set) {
        levels.push_back(id);
    }
    return levels;
}

// Long runs of adds and removes, against a plain list: the same levels in the same order after every step,
// a level added again after its removal at the end, the first place kept for one added twice. Levels that
// differ only in their source, part or level, and runs that remove most of what they added (so that the
// gaps are closed while levels stay), are among them.
TEST(MeshIdentifierSetTest, KeepsTheOrderOfAListThroughAddsAndRemoves) {
    struct Run {
        const char* what;
        std::int32_t elements;   // identifiers are drawn from this many elements x 2 parts x 3 levels
        unsigned removePercent;  // the share of steps that remove
        int steps;
    };
    const std::vector<Run> runs = {
        {"few levels, many repeats", 3, 40, 3000},
        {"mostly adds", 2000, 20, 6000},
        {"many removes", 500, 60, 8000},  // the gaps come to outnumber the levels
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        std::mt19937 random(7);
        MeshIdentifierSet set;
        std::vector<MeshIdentifier> expected;
        for (int step = 0; step < run.steps; ++step) {
            const auto element = static_cast<std::int32_t>(random() % static_cast<unsigned>(run.elements));
            const auto source = random() % 4 == 0 ? ElementSource::Sketch : ElementSource::ThreeD;
            const MeshIdentifier id = Level(element, static_cast<std::int32_t>(random() % 2),
                                            static_cast<std::int32_t>(random() % 3), source);
            const auto at = std::find(expected.begin(), expected.end(), id);
            if (random() % 100 >= run.removePercent) {
                ASSERT_EQ(set.Add(id), at == expected.end());
                if (at == expected.end()) {
                    expected.push_back(id);
                }
            } else {
                ASSERT_EQ(set.Remove(id), at != expected.end());
                if (at != expected.end()) {
                    expected.erase(at);
                }
            }
            ASSERT_EQ(set.Count(), expected.size());
            ASSERT_EQ(set.Empty(), expected.empty());
            ASSERT_EQ(set.Contains(id), std::find(expected.begin(), expected.end(), id) != expected.end());
            if (step % 97 == 0) {
                ASSERT_EQ(Walk(set), expected);
            }
        }
        EXPECT_EQ(Walk(set), expected);
        for (const auto& id : expected) {
            EXPECT_TRUE(set.Contains(id));
        }
        set.Clear();
        EXPECT_TRUE(set.Empty());
        EXPECT_EQ(set.begin(), set.end());
        EXPECT_TRUE(set.Add(Level(1, 0, 0)));
        EXPECT_EQ(Walk(set), std::vector{Level(1, 0, 0)});
    }
}

// The repository walks the set and removes what it serves as it goes: the level it is at, levels ahead of
// it and levels behind it; the walk sees every level not removed before it got there, once, in order.
TEST(MeshIdentifierSetTest, AWalkMayRemoveLevelsAtAheadOfAndBehindIt) {
    MeshIdentifierSet set;
    std::vector<MeshIdentifier> all;
    for (std::int32_t i = 0; i < 1000; ++i) {
        all.push_back(Level(i / 3, i % 3, i % 6));
        ASSERT_TRUE(set.Add(all.back()));
    }
    std::vector<MeshIdentifier> seen;
    for (auto it = set.begin(); it != set.end();) {
        const MeshIdentifier id = *it;
        seen.push_back(id);
        ++it;
        const std::size_t position =
            static_cast<std::size_t>(std::find(all.begin(), all.end(), id) - all.begin());
        if (position % 2 == 0) {
            EXPECT_TRUE(set.Remove(id));
        }
        if (position + 2 < all.size() && position % 5 == 0) {
            set.Remove(all[position + 2]);  // ahead of the next one: the walk skips it
        }
        if (position > 0 && position % 7 == 0) {
            set.Remove(all[position - 1]);  // behind
        }
    }
    const auto skipped = [](std::size_t position) { return position >= 2 && (position - 2) % 5 == 0; };
    std::vector<MeshIdentifier> expected;
    for (std::size_t position = 0; position < all.size(); ++position) {
        if (!skipped(position)) {
            expected.push_back(all[position]);
        }
    }
    EXPECT_EQ(seen, expected);
    for (std::size_t position = 0; position < all.size(); ++position) {
        const std::size_t next = position + 1;
        const bool removed =
            position % 2 == 0 || skipped(position) || (next < all.size() && next % 7 == 0 && !skipped(next));
        EXPECT_EQ(set.Contains(all[position]), !removed) << position;
    }
    // Removing the rest while walking leaves a set whose walk is empty at once.
    for (auto it = set.begin(); it != set.end();) {
        const MeshIdentifier id = *it;
        ++it;
        set.Remove(id);
    }
    EXPECT_TRUE(set.Empty());
    EXPECT_EQ(set.begin(), set.end());
}

}  // namespace
}  // namespace qzr::model::streaming
