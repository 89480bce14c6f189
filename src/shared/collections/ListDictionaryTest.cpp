/*
 * Exercises the multi-map with small integer maps: runs are cut from a source, read back by
 * sub-index or as a list, and refused when the key repeats or the range is too long. Each test
 * builds its own map and shares no state with the others.
 */
#include "shared/collections/ListDictionary.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "base/Errors.h"

namespace qzr::shared {
namespace {

TEST(ListDictionaryTest, RunsOfOneSharedListAnswerBySubIndexAndAsLists) {
    ListDictionary<int, int> map;
    const std::vector<int> values{5, 6, 7, 8, 9};
    // Takes three values from index 1, so key 1 holds 6, 7, 8 and 2 is its last valid sub-index.
    map.AddValue(1, values, 1, 3);
    map.AddValue(2, values, 4, 0);  // an empty run still adds the key
    map.AddValue(3, std::set<int>{42});

    int value = -1;
    EXPECT_TRUE(map.TryGetValue(1, 0, value));
    EXPECT_EQ(value, 6);
    EXPECT_TRUE(map.TryGetValue(1, 2, value));
    EXPECT_EQ(value, 8);
    EXPECT_FALSE(map.TryGetValue(1, 3, value));
    // A failed lookup overwrites the output with zero; the 8 read before does not survive.
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(map.TryGetValue(2, 0, value));
    EXPECT_FALSE(map.TryGetValue(9, 0, value));

    std::vector<int> list{99};
    // The list overload tells a key without values (true) from an absent key (false); the
    // sub-index overload returns false for both.
    EXPECT_TRUE(map.TryGetValue(2, list));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(map.TryGetValue(3, list));
    EXPECT_EQ(list, std::vector<int>{42});
    EXPECT_FALSE(map.TryGetValue(4, list));
    EXPECT_EQ(map.Keys(), (std::vector<int>{1, 2, 3}));

    EXPECT_THROW(map.AddValue(1, values, 0, 1), base::ArgumentError);
    // 3 + 3 runs past the five values, and the range is checked before anything is stored.
    EXPECT_THROW(map.AddValue(7, values, 3, 3), base::ArgumentOutOfRangeError);
    EXPECT_FALSE(map.ContainsKey(7));

    int entries = 0;
    for (const auto& [key, run] : map.Entries()) {
        if (key == 1) {
            EXPECT_EQ(std::vector<int>(run.begin(), run.end()), (std::vector<int>{6, 7, 8}));
        }
        ++entries;
    }
    EXPECT_EQ(entries, 3);
}

TEST(ListDictionaryTest, AKeyWithMoreThan65535ValuesKeepsThemAll) {
    ListDictionary<int, int> map;
    std::vector<int> values(70000);
    for (int i = 0; i < 70000; ++i) {
        values[static_cast<std::size_t>(i)] = i;
    }
    map.AddValue(1, values, 0, values.size());
    int value = 0;
    // With 16-bit run lengths 70000 would wrap to 4464 and this lookup would fail.
    EXPECT_TRUE(map.TryGetValue(1, 69999, value));
    EXPECT_EQ(value, 69999);
    std::vector<int> list;
    map.TryGetValue(1, list);
    EXPECT_EQ(list.size(), 70000U);
}

TEST(ListDictionaryTest, FillFromAMapOfSets) {
    ListDictionary<int, int> map;
    map.FillFrom(std::map<int, std::set<int>>{{1, {3, 1, 2}}, {2, {}}});
    std::vector<int> list;
    EXPECT_TRUE(map.TryGetValue(1, list));
    // The sorted order comes from std::set; the dictionary keeps the order it is given.
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(map.ContainsKey(2));
    EXPECT_EQ(map.Count(), 2U);
}

}  // namespace
}  // namespace qzr::shared
