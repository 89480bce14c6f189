/*
 * Checks that generated identifiers follow one another, compare and hash by value, and stay
 * distinct when eight threads draw at once.
 */
#include "core/ids/CacheEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <unordered_set>
#include <vector>

namespace qzr::core {
namespace {

TEST(CacheEntryTest, GeneratedIdentifiersAreIncreasingFromOneAndCompareByValue) {
    const CacheEntry a = CacheEntry::Generate();
    const CacheEntry b = CacheEntry::Generate();
    // The counter is shared by the whole program, so an earlier test may have drawn already and
    // only a lower bound holds.
    EXPECT_GE(a.Id(), 1u);
    EXPECT_EQ(b.Id(), a.Id() + 1);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, CacheEntry(a.Id()));
    EXPECT_EQ(std::hash<CacheEntry>{}(a), std::hash<std::uint64_t>{}(a.Id()));
    EXPECT_EQ(CacheEntry().Id(), 0u);
}

TEST(CacheEntryTest, IdentifiersFromManyThreadsNeverRepeat) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<CacheEntry>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&drawn, i] {
            for (int j = 0; j < kPerThread; ++j) {
                // Each thread appends only to its own inner list, and the outer one is not
                // resized, so no lock is needed.
                drawn[i].push_back(CacheEntry::Generate());
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    std::unordered_set<CacheEntry> all;
    for (const auto& list : drawn) {
        all.insert(list.begin(), list.end());
    }
    // A repeated identifier would collapse in the set and leave fewer than 16000.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

}  // namespace
}  // namespace qzr::core
