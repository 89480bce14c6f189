#include "core/collections/ReadOnlySet.h"

#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

namespace qzr::core {
namespace {

TEST(ReadOnlySetTest, IsALiveViewThatRefusesChanges) {
    std::unordered_set<int> set{1, 2};
    const ReadOnlySet<int> view(set);
    set.insert(3);
    EXPECT_EQ(view.Count(), 3U);
    EXPECT_TRUE(view.Contains(3));
    int sum = 0;
    for (int v : view) {
        sum += v;
    }
    EXPECT_EQ(sum, 6);
    std::vector<int> target(4, 0);
    view.CopyTo(target, 1);
    EXPECT_EQ(target[0], 0);
    EXPECT_THROW(view.CopyTo(target, 2), base::ArgumentError);
    EXPECT_THROW(view.Add(4), base::NotSupportedError);
    EXPECT_THROW(view.Clear(), base::NotSupportedError);
}

}  // namespace
}  // namespace qzr::core
