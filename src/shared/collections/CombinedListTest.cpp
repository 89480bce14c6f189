/*
 * Checks that indexing, counting and iterating agree on one order, largest list first, and that
 * the lists are shared rather than copied.
 */
#include "shared/collections/CombinedList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/Errors.h"

namespace qzr::shared {
namespace {

TEST(CombinedListTest, IndexesThroughTheListsLargestFirst) {
    CombinedList<int> list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_THROW(list[0], base::ArgumentOutOfRangeError);
    list.AddCollection(std::make_shared<const std::vector<int>>(std::vector<int>{1, 2}));
    // The empty list sorts behind the others, so iteration has to step over it to reach the end.
    list.AddCollection(std::make_shared<const std::vector<int>>(std::vector<int>{}));
    list.AddCollection(std::make_shared<const std::vector<int>>(std::vector<int>{10, 20, 30}));
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list[0], 10);
    EXPECT_EQ(list[2], 30);
    // The first list holds indexes 0 to 2, so index 3 is the first item of the list with two
    // items, although that one was added first.
    EXPECT_EQ(list[3], 1);
    EXPECT_EQ(list[4], 2);
    EXPECT_THROW(list[5], base::ArgumentOutOfRangeError);
    EXPECT_THROW(list[-1], base::ArgumentOutOfRangeError);
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{10, 20, 30, 1, 2}));
    EXPECT_TRUE(list.IsReadOnly());
    EXPECT_THROW(list.Add(1), base::NotSupportedError);
}

TEST(CombinedListTest, CountFollowsListsThatGrow) {
    // Kept through a non-const pointer so that the test can still change the vector; the
    // CombinedList sees the same vector through its const pointer.
    auto growing = std::make_shared<std::vector<int>>(std::vector<int>{1});
    CombinedList<int> list;
    list.AddCollection(growing);
    growing->push_back(2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list[1], 2);
}

}  // namespace
}  // namespace qzr::shared
