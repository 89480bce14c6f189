/*
 * Exercises ItemCache with string keys and explicit weights. A table test inserts items in order,
 * may look some up after the second insert, and compares the surviving keys and their summed
 * weight; a second test changes the capacity of a filled cache. Since a lookup counts as a use,
 * reading the keys also reorders the cache, so the order of calls matters.
 */
#include "model/streaming/ItemCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qzr::model::streaming {
namespace {

// Items are (key, weight).
using Item = std::pair<std::string, std::int64_t>;
using Cache = ItemCache<std::string, Item>;

// Handed out by pointer because the cache holds a mutex and so can be neither copied nor moved.
std::unique_ptr<Cache> Make(std::int64_t capacity) {
    auto cache = std::make_unique<Cache>([](const Item& item) { return item.second; },
                                         [](const Item& item) { return item.first; });
    cache->SetMaxValue(capacity);
    return cache;
}

// The result follows the order of `candidates`, not recency. Each hit also becomes the most
// recently used entry, which is why the same helper serves to touch keys.
std::vector<std::string> Keys(Cache& cache, const std::vector<std::string>& candidates) {
    std::vector<std::string> keys;
    for (const auto& key : candidates) {
        Item item;
        if (cache.TryGetItemFromCache(key, item)) {
            keys.push_back(key);
        }
    }
    return keys;
}

TEST(ItemCacheTest, EvictsTheLeastRecentlyUsedByWeight) {
    struct Case {
        std::string name;
        std::int64_t capacity;
        std::vector<Item> inserts;
        std::vector<std::string> touched;  // looked up after the first two inserts
        std::vector<std::string> expected;
        std::int64_t weight;
    };
    const std::vector<Case> cases = {
        {"capacity 0 keeps only weightless items", 0, {{"a", 1}, {"b", 0}}, {}, {"b"}, 0},
        {"oldest goes first", 10, {{"a", 4}, {"b", 4}, {"c", 4}}, {}, {"b", "c"}, 8},
        {"a hit protects its entry", 10, {{"a", 4}, {"b", 4}, {"c", 4}}, {"a"}, {"a", "c"}, 8},
        {"too heavy empties the cache and is not kept", 10, {{"a", 4}, {"b", 4}, {"c", 11}}, {}, {}, 0},
        {"a cached key only refreshes", 10, {{"a", 4}, {"b", 4}, {"a", 2}}, {}, {"a", "b"}, 8},
        {"weights beyond 32 bits",
         std::int64_t{6} << 32,
         {{"a", std::int64_t{3} << 32}, {"b", std::int64_t{3} << 32}},
         {},
         {"a", "b"},
         std::int64_t{6} << 32},
    };
    for (const auto& c : cases) {
        auto owner = Make(c.capacity);
        Cache& cache = *owner;
        for (std::size_t i = 0; i < c.inserts.size(); ++i) {
            // With a and b at 4 each, touching a leaves b the oldest; c then needs 4 + 8 = 12 of
            // 10, so b goes and 8 remains.
            if (i == 2) {
                Keys(cache, c.touched);
            }
            cache.CacheItem(c.inserts[i]);
        }
        EXPECT_EQ(Keys(cache, {"a", "b", "c"}), c.expected) << c.name;
        EXPECT_EQ(cache.CurrentValue(), c.weight) << c.name;
    }
}

TEST(ItemCacheTest, LoweringTheCapacityEvictsUntilTheRestFitsAndRaisingEvictsNothing) {
    auto owner = Make(12);
    Cache& cache = *owner;
    cache.CacheItem({"a", 4});
    cache.CacheItem({"b", 4});
    cache.CacheItem({"c", 4});
    cache.SetMaxValue(100);
    EXPECT_EQ(cache.Count(), 3U);
    // Count leaves the order alone, so a is still the oldest: the weight falls from 12 to 8 to 4,
    // which fits 5.
    cache.SetMaxValue(5);
    EXPECT_EQ(Keys(cache, {"a", "b", "c"}), std::vector<std::string>{"c"});
    EXPECT_EQ(cache.CurrentValue(), 4);
}

}  // namespace
}  // namespace qzr::model::streaming
