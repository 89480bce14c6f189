#include "platform/cache/FileCache.h"

#include <gtest/gtest.h>

#include <vector>

namespace qzr::platform {
namespace {

std::shared_ptr<std::string> Obj(const char* text) {
    return std::make_shared<std::string>(text);
}

TEST(FileCacheTest, LeastRecentlyUsedEntryGoesFirst) {
    FileCache<std::string> cache(5);
    for (const char* key : {"A", "B", "C", "D", "E"})
        cache.AddValue(key, Obj(key));
    EXPECT_EQ(*cache.GetValue("A"), "A");
    cache.AddValue("F", Obj("F"));
    EXPECT_EQ(cache.GetValue("B"), nullptr);
    for (const char* key : {"A", "C", "D", "E", "F"})
        EXPECT_NE(cache.GetValue(key), nullptr) << key;
    EXPECT_EQ(cache.Count(), 5u);
}

TEST(FileCacheTest, AddingACachedKeyChangesNeitherObjectNorOrder) {
    FileCache<std::string> cache(2);
    cache.AddValue("A", Obj("first"));
    cache.AddValue("B", Obj("B"));
    cache.AddValue("A", Obj("second"));  // neither replaced nor refreshed
    cache.AddValue("C", Obj("C"));
    EXPECT_EQ(cache.GetValue("A"), nullptr);
    EXPECT_EQ(*cache.GetValue("B"), "B");
    cache.AddValue("X", nullptr);
    EXPECT_FALSE(cache.Contains("X"));
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(FileCache<std::string>(0).GetValue("A"), nullptr);
}

TEST(FileCacheTest, WeighedCacheEvictsUntilTheNewObjectFits) {
    FileCache<std::string> cache(10,
                                 [](const std::string& s) { return static_cast<std::int64_t>(s.size()); });
    cache.AddValue("a", Obj("aaaa"));   // 4
    cache.AddValue("b", Obj("bbb"));    // 7
    cache.AddValue("c", Obj("cc"));     // 9
    cache.GetValue("a");                // order b, c, a
    cache.AddValue("d", Obj("ddddd"));  // needs 5: b and c go
    EXPECT_FALSE(cache.Contains("b"));
    EXPECT_FALSE(cache.Contains("c"));
    EXPECT_TRUE(cache.Contains("a"));
    EXPECT_EQ(cache.Weight(), 9);
    cache.AddValue("huge", Obj("0123456789X"));  // heavier than the whole cache: not cached, nothing lost
    EXPECT_FALSE(cache.Contains("huge"));
    EXPECT_EQ(cache.Count(), 2u);
}

}  // namespace
}  // namespace qzr::platform
