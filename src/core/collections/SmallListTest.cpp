#include "core/collections/SmallList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qzr::core {
namespace {

// Twelve bytes, as a model's part identifier.
struct Triple {
    std::int32_t A = 0;
    std::int32_t B = 0;
    std::int32_t C = 0;
    friend bool operator==(const Triple&, const Triple&) = default;
};

using Triples = SmallList<Triple, 1>;
using Numbers = SmallList<std::int32_t, 3>;
static_assert(sizeof(Triples) == 16 && sizeof(Numbers) == 16);

Triple T(int i) {
    return {i, -i, i * 7};
}

template <typename List, typename Make>
std::vector<typename List::value_type> Filled(List& list, int count, Make make) {
    std::vector<typename List::value_type> expected;
    for (int i = 0; i < count; ++i) {
        list.push_back(make(i));
        expected.push_back(make(i));
    }
    return expected;
}

template <typename List>
std::vector<typename List::value_type> Values(const List& list) {
    return {list.begin(), list.end()};
}

// Lists inline, just full, one past the inline room and well past it: each copy and move gives the same
// values in the same order, and the list moved from is empty and usable.
template <typename List, typename Make>
void CheckCopiesAndMoves(Make make, std::size_t inlineRoom) {
    for (const int count : {0, 1, static_cast<int>(inlineRoom), static_cast<int>(inlineRoom) + 1, 40}) {
        SCOPED_TRACE(count);
        List list;
        const auto expected = Filled(list, count, make);
        ASSERT_EQ(Values(list), expected);
        EXPECT_EQ(list.size(), expected.size());
        EXPECT_GE(list.capacity(), list.size());

        List copy(list);
        EXPECT_EQ(Values(copy), expected);
        List assigned;
        assigned.push_back(make(99));
        assigned = list;
        EXPECT_EQ(Values(assigned), expected);
        const List& same = assigned;
        assigned = same;  // a list assigned to itself keeps its values
        EXPECT_EQ(Values(assigned), expected);
        EXPECT_TRUE(assigned == list);

        List moved(std::move(copy));
        EXPECT_EQ(Values(moved), expected);
        EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move)
        copy.push_back(make(5));
        EXPECT_EQ(Values(copy), (std::vector<typename List::value_type>{make(5)}));

        List target;
        Filled(target, 50, make);
        target = std::move(moved);
        EXPECT_EQ(Values(target), expected);
        EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)

        // Made from a span, as from a vector a caller hands over.
        EXPECT_EQ(Values(List(std::span(expected))), expected);
    }
}

TEST(SmallListTest, CopiesAndMovesKeepTheValuesInOrderInlineAndInABlockOfTheirOwn) {
    CheckCopiesAndMoves<Triples>(T, 1);
    CheckCopiesAndMoves<Numbers>([](int i) { return i * 3 + 1; }, 3);
}

TEST(SmallListTest, RemovingKeepsTheOrderOfTheRestAndTheListTakesNewValuesAfter) {
    struct Case {
        std::vector<std::int32_t> values;
        std::int32_t removed;
        std::size_t count;
        std::vector<std::int32_t> left;
    };
    const std::vector<Case> cases{
        {{}, 1, 0, {}},
        {{1}, 1, 1, {}},
        {{1, 2, 3}, 2, 1, {1, 3}},
        {{1, 2, 3}, 4, 0, {1, 2, 3}},
        {{2, 1, 2, 3, 2, 4, 2}, 2, 4, {1, 3, 4}},
        {{5, 5, 5, 5, 5}, 5, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        Numbers list(std::span<const std::int32_t>(c.values));
        EXPECT_EQ(list.Remove(c.removed), c.count);
        EXPECT_EQ(Values(list), c.left);
        list.push_back(9);
        auto expected = c.left;
        expected.push_back(9);
        EXPECT_EQ(Values(list), expected);
    }
}

TEST(SmallListTest, AValueOfTheListItselfIsAddedWhileTheListGrows) {
    Triples triples;
    triples.push_back(T(1));
    triples.push_back(triples[0]);  // the inline value, as the list moves to a block of its own
    for (int i = 0; i < 10; ++i) {
        triples.push_back(triples[triples.size() - 1]);
    }
    EXPECT_EQ(Values(triples), std::vector<Triple>(12, T(1)));

    Numbers numbers;
    for (int i = 0; i < 3; ++i) {
        numbers.push_back(i);
    }
    numbers.push_back(numbers[1]);
    numbers.clear();
    EXPECT_TRUE(numbers.empty());
    EXPECT_GE(numbers.capacity(), 4u) << "a block of its own is kept for the next values";
    numbers.push_back(7);
    EXPECT_EQ(Values(numbers), std::vector<std::int32_t>{7});
}

}  // namespace
}  // namespace qzr::core
