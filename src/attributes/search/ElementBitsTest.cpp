/*
 * Checks the bit set against std::set, which serves as the reference. Each random element goes
 * into both, and after uniting or intersecting, the contents, the order and the size must agree.
 * The generator has a fixed seed, so a failure can be repeated.
 */
#include "attributes/search/ElementBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace qzr::attributes {
namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;

std::vector<ElementIdentifier> Sorted(const std::set<ElementIdentifier>& set) {
    return {set.begin(), set.end()};
}

// Random sets of every size (few elements in the hash set, many in bits, numbers far out and below 0,
// several sources), united and intersected in both directions: the same elements as ordered sets give.
TEST(ElementBitsTest, UnionsAndIntersectionsAsOrderedSetsOfEverySize) {
    std::mt19937 random(5);
    const auto element = [&] {
        // One element in twenty is negative, from -1 to -5, and one in twenty lies above the limit
        // for bits; both kinds must stay in the hash set.
        const unsigned kind = random() % 20;
        const auto source = static_cast<ElementSource>(1 + random() % 3);
        if (kind == 0) {
            return ElementIdentifier(-static_cast<std::int32_t>(random() % 5) - 1, source);
        }
        if (kind == 1) {
            return ElementIdentifier(0x7000'0000 + static_cast<std::int32_t>(random() % 5), source);
        }
        // Just 6000 numbers in three sources, so that large sets draw duplicates and two sets
        // overlap.
        return ElementIdentifier(static_cast<std::int32_t>(random() % 6000), source);
    };
    const auto make = [&](std::size_t count, std::set<ElementIdentifier>& reference) {
        ElementBits bits;
        for (std::size_t i = 0; i < count; ++i) {
            const auto e = element();
            bits.Insert(e);
            reference.insert(e);
        }
        return bits;
    };
    // The sizes surround the hash set's limit of 1024. They count insertions; duplicates can make
    // a set smaller.
    const std::vector<std::size_t> sizes = {0, 1, 40, 1024, 1025, 3000, 9000};
    for (const std::size_t a : sizes) {
        for (const std::size_t b : sizes) {
            SCOPED_TRACE(testing::Message() << a << " and " << b);
            std::set<ElementIdentifier> left, right;
            const ElementBits x = make(a, left);
            const ElementBits y = make(b, right);
            ASSERT_EQ(x.Elements(), Sorted(left));
            ASSERT_EQ(x.Size(), left.size());

            std::set<ElementIdentifier> both, either(left);
            std::set_intersection(left.begin(), left.end(), right.begin(), right.end(),
                                  std::inserter(both, both.end()));
            either.insert(right.begin(), right.end());

            // Both operations change the set in place, so each works on a copy of x.
            ElementBits united = x;
            united.UniteWith(y);
            EXPECT_EQ(united.Elements(), Sorted(either));
            EXPECT_EQ(united.Size(), either.size());
            ElementBits common = x;
            common.IntersectWith(y);
            EXPECT_EQ(common.Elements(), Sorted(both));
            EXPECT_EQ(common.Size(), both.size());
            // Every element of the right set must be in the intersection exactly when the left set
            // has it, which tests hits and misses.
            for (const auto& e : right) {
                EXPECT_EQ(common.Contains(e), left.contains(e));
            }
        }
    }
}

}  // namespace
}  // namespace qzr::attributes
