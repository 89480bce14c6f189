/*
 * Checks that the absent key has an entry of its own beside the hashed ones, that the supplied
 * hash and equality decide which texts match, and that a read-only set view follows its owner.
 */
#include "shared/collections/NullKeyDictionary.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Errors.h"
#include "core/collections/ReadOnlySet.h"
#include "shared/collections/StringComparer.h"

namespace qzr::shared {
namespace {

TEST(NullKeyDictionaryTest, TheAbsentKeyIsAKeyOfItsOwnAndTheComparisonIsTheGivenOne) {
    NullKeyDictionary<std::string, int, IgnoreCaseHash, IgnoreCaseEqual> map;
    map.Add(std::nullopt, 1);
    map.Add("Pump", 2);
    // Differs from the stored key only in case, so it counts as a duplicate and Add throws instead
    // of replacing.
    EXPECT_THROW(map.Add("PUMP", 3), base::ArgumentError);
    EXPECT_THROW(map.Add(std::nullopt, 3), base::ArgumentError);
    EXPECT_EQ(map.Count(), 2U);

    int value = 0;
    EXPECT_TRUE(map.TryGetValue("pump", value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(map.TryGetValue(std::nullopt, value));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(map[std::nullopt], 1);
    EXPECT_THROW(map["Valve"], base::KeyNotFoundError);
    EXPECT_FALSE(map.TryGetValue("", value));  // the empty text is not the absent key

    map.Set(std::nullopt, 5);
    EXPECT_EQ(map[std::nullopt], 5);
    const auto pairs = map.Pairs();
    ASSERT_EQ(pairs.size(), 2U);
    EXPECT_FALSE(pairs[0].first.has_value());
    EXPECT_EQ(map.Values().size(), 2U);

    EXPECT_TRUE(map.Remove(std::nullopt));
    // The first removal emptied the slot, so the second finds nothing to remove.
    EXPECT_FALSE(map.Remove(std::nullopt));
    EXPECT_TRUE(map.Remove("PUMP"));
    EXPECT_EQ(map.Count(), 0U);
}

TEST(ReadOnlySetTest, SeesTheChangesOfItsOwner) {
    std::unordered_set<int> owner{1};
    const core::ReadOnlySet<int> view(owner);
    // Inserted after the view was made: a view holding a copy would still count 1.
    owner.insert(2);
    EXPECT_EQ(view.Count(), 2U);
    EXPECT_TRUE(view.Contains(2));
}

}  // namespace
}  // namespace qzr::shared
