/*
 * Checks GuidSet against simpler models of the same behaviour: a std::set driven by the same
 * random operations, a second GuidSet filled one GUID at a time, and short lists written out by
 * hand. The random generators have fixed seeds, so a failing run can be repeated. Within a test,
 * later checks build on the contents that earlier steps left behind.
 */
#include "packages/GuidSet.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace qzr::packages {
namespace {

core::Guid G(std::uint64_t lo, std::uint64_t hi = 0) {
    return core::Guid::FromHalves(lo, hi);
}

// Random inserts and erases against an ordered set, over few distinct GUIDs so that probe runs collide,
// wrap around the table's end and shrink back when their members are erased.
TEST(GuidSetTest, AgreesWithAnOrderedSetUnderRandomInsertsAndErases) {
    for (const std::uint64_t distinct : {3u, 40u, 1000u}) {
        std::mt19937_64 random(distinct);
        GuidSet set;
        std::set<core::Guid> oracle;
        for (int step = 0; step < 20000; ++step) {
            // The high half is 0 or its top bit alone, so GUIDs come in pairs that share a low
            // half: 3 low halves give 6 GUIDs, 1000 give 2000.
            const core::Guid guid = G(random() % distinct, (random() % 2) << 63);
            switch (random() % 3) {
                case 0:
                case 1:
                    EXPECT_EQ(set.insert(guid), oracle.insert(guid).second);
                    break;
                default:
                    EXPECT_EQ(set.erase(guid), oracle.erase(guid));
                    break;
            }
            ASSERT_EQ(set.size(), oracle.size());
            const core::Guid probe = G(random() % distinct, (random() % 2) << 63);
            ASSERT_EQ(set.contains(probe), oracle.contains(probe)) << "step " << step;
        }
        // The std::set built here would swallow duplicates; the size check in the loop is what
        // rules those out.
        EXPECT_EQ(std::set<core::Guid>(set.begin(), set.end()), oracle);
        set.EraseIf([](const core::Guid& guid) { return guid.Lo() % 2 == 0; });
        std::erase_if(oracle, [](const core::Guid& guid) { return guid.Lo() % 2 == 0; });
        EXPECT_EQ(std::set<core::Guid>(set.begin(), set.end()), oracle);
        for (const auto& guid : oracle) {
            EXPECT_TRUE(set.contains(guid));
        }
    }
}

// Blocks of GUIDs, repeats within a block and across blocks, give what one GUID at a time gives.
TEST(GuidSetTest, BlocksOfInsertsAndLookUpsAgreeWithSingleOnes) {
    std::mt19937_64 random(7);
    GuidSet one;
    GuidSet blocks;
    for (const std::size_t size : {0u, 1u, 31u, 32u, 33u, 500u, 5000u}) {
        std::vector<core::Guid> block;
        for (std::size_t i = 0; i < size; ++i) {
            // Only 6000 GUIDs are possible, so the larger blocks repeat many, their own and those
            // of earlier blocks.
            block.push_back(G(random() % 3000, random() % 2));
        }
        for (const auto& guid : block) {
            one.insert(guid);
        }
        blocks.InsertAll(block);
        ASSERT_EQ(blocks, one);
        ASSERT_EQ(blocks.size(), std::set<core::Guid>(one.begin(), one.end()).size());
        std::vector<core::Guid> probes;
        for (int i = 0; i < 100; ++i) {
            // Low halves run to 5999 while inserted ones stay below 3000, so about half the probes
            // are sure misses.
            probes.push_back(G(random() % 6000, random() % 2));
        }
        std::vector<char> expected;
        for (const auto& probe : probes) {
            expected.push_back(one.contains(probe) ? 1 : 0);
        }
        bool found[100];
        blocks.ContainsAll(probes, found);
        for (std::size_t i = 0; i < probes.size(); ++i) {
            EXPECT_EQ(found[i], expected[i] == 1);
        }
    }
    // Starts as true, so the check below fails if an empty set leaves the answer unwritten.
    bool none[1] = {true};
    const core::Guid probe = G(1);
    GuidSet().ContainsAll(std::span<const core::Guid>(&probe, 1), none);
    EXPECT_FALSE(none[0]);
}

TEST(GuidSetTest, KeepsTheOrderOfInsertionAndComparesAsASet) {
    GuidSet a;
    // The second 1 is refused and the first keeps its place, giving 5, 1, 9, 7.
    for (std::uint64_t n : {5u, 1u, 9u, 1u, 7u}) {
        a.insert(G(n));
    }
    EXPECT_EQ(std::vector<core::Guid>(a.begin(), a.end()), (std::vector<core::Guid>{G(5), G(1), G(9), G(7)}));
    const std::vector<core::Guid> reversed{G(7), G(9), G(1), G(5)};
    EXPECT_EQ(a, GuidSet(reversed.begin(), reversed.end()));
    GuidSet b = a;
    b.erase(G(9));
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(GuidSet().contains(G(0)));
    EXPECT_EQ(GuidSet().erase(G(0)), 0u);
    a.clear();
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(a.insert(G(5)));
}

}  // namespace
}  // namespace qzr::packages
