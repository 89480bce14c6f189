/*
 * Checks that typed identifiers count separately for each type, that threads draw neither repeats
 * nor gaps, and that a typed index converts to a plain one and back.
 */
#include "core/ids/UniqueIdentifier.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/ids/IndexIdentifier.h"

namespace qzr::core {
namespace {

// Empty types that serve only to pick the template instance.
struct Mesh {};
struct Node {};

// The counters live for the whole program, so the tests count from what they find: a repeated run
// (--gtest_repeat) sees the counters where the run before left them.
TEST(UniqueIdentifierTest, EachTypeCountsOnItsOwn) {
    using MeshId = UniqueIdentifier<Mesh>;
    using NodeId = UniqueIdentifier<Node>;
    EXPECT_EQ(MeshId().Value(), 0);
    const NodeId firstNode = NodeId::Generate();
    const MeshId first = MeshId::Generate();
    const MeshId second = MeshId::Generate();
    const NodeId node = NodeId::Generate();
    EXPECT_GE(first.Value(), 1);
    EXPECT_EQ(second.Value(), first.Value() + 1);
    // Two Mesh draws lie between the Node draws; with one shared counter the difference would be
    // 3, not 1.
    EXPECT_EQ(node.Value(), firstNode.Value() + 1);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, MeshId(first.Value()));
    EXPECT_EQ(std::hash<MeshId>{}(first), std::hash<std::int64_t>{}(first.Value()));
}

TEST(UniqueIdentifierTest, ThreadsNeverGetTheSameIdentifier) {
    struct Shared {};
    // Shared is local to this test, so no other test draws from its counter and the values that
    // follow can be predicted.
    const std::int64_t before = UniqueIdentifier<Shared>::Generate().Value();
    std::mutex mutex;
    std::unordered_set<UniqueIdentifier<Shared>> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            std::vector<UniqueIdentifier<Shared>> mine;
            for (int i = 0; i < 5000; ++i) {
                mine.push_back(UniqueIdentifier<Shared>::Generate());
            }
            // Each thread collects into its own list and locks only to merge, so the mutex does
            // not order the draws themselves.
            std::lock_guard lock(mutex);
            seen.insert(mine.begin(), mine.end());
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(seen.size(), 40000u);
    // 40000 distinct values from a counter that moves in steps of 1 must reach from before + 1 to
    // before + 40000.
    EXPECT_TRUE(seen.contains(UniqueIdentifier<Shared>(before + 1)));
    EXPECT_TRUE(seen.contains(UniqueIdentifier<Shared>(before + 40000)));
}

TEST(IndexIdentifierTest, ConvertsToAndFromThePlainIndex) {
    using MeshIndex = IndexIdentifier<Mesh>;
    const MeshIndex index(7);
    const std::int32_t plain = index;
    EXPECT_EQ(plain, 7);
    EXPECT_EQ(index.Index(), 7);
    EXPECT_EQ(index, MeshIndex(7));
    EXPECT_NE(index, MeshIndex(-1));
    std::vector<int> list = {10, 20, 30, 40, 50, 60, 70, 80};
    EXPECT_EQ(list[MeshIndex(2)], 30);
    // Equal indexes hash and compare alike, so the second MeshIndex(1) is dropped.
    const std::unordered_set<MeshIndex> set = {MeshIndex(1), MeshIndex(1), MeshIndex(2)};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace qzr::core
