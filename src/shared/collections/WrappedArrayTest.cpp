/*
 * Checks how the array grows, and that growing and clearing both keep the stored records.
 */
#include "shared/collections/WrappedArray.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Errors.h"

namespace qzr::shared {
namespace {

TEST(WrappedArrayTest, GrowsByEightOrByTheFactorAndKeepsItsRecords) {
    WrappedArray<int> array;
    std::vector<std::int32_t> capacities;
    for (int i = 0; i < 124; ++i) {
        array.Add(i);
        if (capacities.empty() || capacities.back() != array.Capacity()) {
            capacities.push_back(array.Capacity());
        }
    }
    // The first three steps add 8, as 16 * 1.4 is cut to 22, below 24. From 24 on the factor wins:
    // 24 * 1.4 = 33.6, cut to 33, against 32. The loop ends with the array of 124 exactly full.
    EXPECT_EQ(capacities, (std::vector<std::int32_t>{8, 16, 24, 33, 46, 64, 89, 124}));
    for (int i = 0; i < 124; ++i) {
        EXPECT_EQ(array.Data()[i], i);
    }
    // Records are written in place through the backing array.
    array.Data()[3] = 42;
    EXPECT_EQ(array.At(3), 42);
    EXPECT_THROW(array.At(124), base::ArgumentOutOfRangeError);

    // Clear forgets the count only.
    array.Clear();
    EXPECT_EQ(array.Count, 0);
    EXPECT_EQ(array.Capacity(), 124);
    // Data() does not look at Count, so the old record can still be read, while At(3) would now
    // throw.
    EXPECT_EQ(array.Data()[3], 42);
}

TEST(WrappedArrayTest, EnsureCapacityGrowsOnlyWhenCapacityAndCountAreBelowIt) {
    struct Case {
        std::int32_t Capacity;
        std::int32_t Count;
        std::int32_t Asked;
        std::int32_t Expected;
    };
    // The second case leaves a larger array alone, and the third is full at just the size asked
    // for. The fourth grows to exactly 7, where a growth step of Add would give 13.
    for (const Case& c : std::vector<Case>{{0, 0, 10, 10}, {20, 0, 10, 20}, {5, 5, 5, 5}, {5, 3, 7, 7}}) {
        WrappedArray<int> array(c.Capacity);
        for (std::int32_t i = 0; i < c.Count; ++i) {
            array.Add(i);
        }
        array.EnsureCapacity(c.Asked);
        EXPECT_EQ(array.Capacity(), c.Expected) << c.Capacity << " " << c.Count << " " << c.Asked;
        EXPECT_EQ(array.Count, c.Count);
    }
}

}  // namespace
}  // namespace qzr::shared
