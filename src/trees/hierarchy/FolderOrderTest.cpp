// The order of a folder's elements by the folders they go to: a folder worked on in slices on several
// threads comes out exactly as in one pass, and that order keeps the grouping's rules.
#include "trees/hierarchy/FolderOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>

#include "core/text/Utf8.h"

namespace qzr::trees {
namespace {

using attributes::AttributeNodeType;
using model::elements::ElementSource;

struct Case {
    const char* Name;
    bool WithSortSet;
};

class FolderOrderTest : public ::testing::TestWithParam<Case> {};

// Spellings of a few values in several cases, "NULL" in two, no value at all, and a value that only
// the last quarter of the folder has, in two cases; each value mostly viewed at one place, but some
// elements view a copy of their own, as values made for them do.
struct Folder {
    static constexpr std::size_t Count = 6000;
    const std::vector<std::string> Values{"pump", "PUMP",  "Pump",  "valve", "NULL", "null",
                                          "",     "ÄRGER", "ärger", "beam",  "Tank", "TANK"};
    std::vector<AttributeNodeIdentifier> Items;
    std::vector<std::string_view> Names;
    std::vector<std::string> Copies;
    attributes::CachedAttributeSortIndexSet SortSet;

    Folder() {
        std::uint32_t random = 12345;
        const auto next = [&random] {
            random = random * 1103515245U + 12345U;
            return random >> 8;
        };
        Copies.reserve(Count);
        std::map<std::int32_t, std::vector<ElementIdentifier>> bySortIndex;
        for (std::size_t i = 0; i < Count; ++i) {
            // The records in another order than their numbers, as in a folder grouped before.
            const auto record = static_cast<std::int32_t>((i * 7919) % Count);
            Items.push_back({record, AttributeNodeType::Element});
            std::size_t pick = next() % (i < 3 * Count / 4 ? Values.size() - 2 : Values.size());
            // Every slice of at least 500 begins with "pump" in another case than the folder's first.
            if (i % 500 == 0) {
                pick = i == 0 ? 0 : 1 + (i / 500) % 2;
            }
            if (next() % 10 == 0) {
                Names.emplace_back(Copies.emplace_back(Values[pick]));
            } else {
                Names.emplace_back(Values[pick]);
            }
            // Some elements have a sort index, from a few that many share.
            if (next() % 3 == 0) {
                bySortIndex[static_cast<std::int32_t>(next() % 50)].emplace_back(record,
                                                                                 ElementSource::ThreeD);
            }
        }
        SortSet.BeginInitialization("Kind_sort");
        for (const auto& [index, elements] : bySortIndex) {
            SortSet.AddValue(std::to_string(index), elements);
        }
        SortSet.FinishInitialization();
    }

    struct Result {
        FolderOrder Order;
        std::vector<std::int32_t> Ordered;
    };
    Result Order(bool withSortSet, std::size_t minimumPerSlice) {
        Result result;
        FolderOrderRoom room;
        std::shared_mutex mutex;
        result.Order = OrderByFolder(Items, 0, Count, mutex, Names, withSortSet ? &SortSet : nullptr, room,
                                     minimumPerSlice);
        result.Ordered = room.Ordered;
        return result;
    }
    std::int64_t SortIndexOf(std::int32_t record) const {
        std::int32_t index = 0;
        return SortSet.TryGetIndexValue({record, ElementSource::ThreeD}, index) ? index : INT64_MAX;
    }
};

TEST_P(FolderOrderTest, SlicesOnSeveralThreadsGiveTheOrderOfOnePassWhichKeepsTheGroupingsRules) {
    const bool withSortSet = GetParam().WithSortSet;
    Folder folder;
    const auto whole = folder.Order(withSortSet, Folder::Count + 1);
    const auto sliced = folder.Order(withSortSet, 500);
    EXPECT_EQ(sliced.Order.Names, whole.Order.Names);
    EXPECT_EQ(sliced.Order.Starts, whole.Order.Starts);
    EXPECT_EQ(sliced.Ordered, whole.Ordered);

    // The name of each record, to check the one-pass order against.
    std::map<std::int32_t, std::string_view> nameOf;
    for (std::size_t i = 0; i < Folder::Count; ++i) {
        nameOf[folder.Items[i]._id] = folder.Names[i].empty() ? "NULL" : folder.Names[i];
    }
    const auto& names = whole.Order.Names;
    const auto& starts = whole.Order.Starts;
    // "pump" three ways, "valve", "NULL" (with "null" and no value), "ärger" two ways, "beam", "tank".
    ASSERT_EQ(names.size(), 6U);
    ASSERT_EQ(starts.size(), names.size() + 1);
    EXPECT_EQ(starts.front(), 0U);
    EXPECT_EQ(starts.back(), Folder::Count);
    std::set<std::int32_t> records(whole.Ordered.begin(), whole.Ordered.end());
    EXPECT_EQ(records.size(), Folder::Count);
    EXPECT_NE(std::find(names.begin(), names.end(), "NULL"), names.end());
    std::vector<std::int64_t> ranks;
    for (std::size_t f = 0; f < names.size(); ++f) {
        std::int64_t rank = INT64_MAX;
        std::int64_t previous = INT64_MIN;
        for (std::size_t i = starts[f]; i < starts[f + 1]; ++i) {
            const std::int32_t record = whole.Ordered[i];
            EXPECT_TRUE(core::Utf8::EqualsIgnoreCase(nameOf[record], names[f])) << names[f];
            const std::int64_t index = folder.SortIndexOf(record);
            rank = std::min(rank, index);
            if (withSortSet) {
                EXPECT_LE(previous, index) << "within " << names[f];
                previous = index;
            }
        }
        ranks.push_back(withSortSet ? rank : INT64_MAX);
        if (f > 0) {
            // By rank, then by name.
            if (ranks[f - 1] == ranks[f]) {
                EXPECT_LT(core::Utf8::CompareIgnoreCase(names[f - 1], names[f]), 0);
            } else {
                EXPECT_LT(ranks[f - 1], ranks[f]);
            }
        }
    }
    // Without a sort set each folder keeps its elements in the folder's order.
    if (!withSortSet) {
        std::map<std::int32_t, std::size_t> placeOf;
        for (std::size_t i = 0; i < Folder::Count; ++i) {
            placeOf[folder.Items[i]._id] = i;
        }
        for (std::size_t f = 0; f < names.size(); ++f) {
            for (std::size_t i = starts[f] + 1; i < starts[f + 1]; ++i) {
                EXPECT_LT(placeOf[whole.Ordered[i - 1]], placeOf[whole.Ordered[i]]);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Grouping, FolderOrderTest,
                         ::testing::Values(Case{"ByName", false}, Case{"BySortCompanion", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qzr::trees
