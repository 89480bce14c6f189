// The grouping of selected elements by source attribute, custom attribute and source value, and the one
// value a group shows.
#include "attributes/customattributes/SourceToCustomAttribute.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "attributes/customattributes/CustomAttributeTestSupport.h"

namespace qzr::attributes {
namespace {

using test::Element;

// Each case sets up a fresh store, files one element per source value and compares the value the
// group shows. A case without a set value leaves that source value at the fixture's default, so in
// the second case X meets the default and the group shows a star.
TEST(SourceToCustomAttributeTest, AGroupShowsTheValueItsSourceValuesShareOrAStar) {
    struct Case {
        const char* Name;
        std::vector<std::pair<std::string, std::optional<std::string>>> Values;  // source value, set value
        std::optional<std::string> Shown;
    };
    const std::vector<Case> cases = {
        {"both map to X", {{"A", "X"}, {"B", "X"}}, "X"},
        {"one without a value", {{"A", "X"}, {"B", std::nullopt}}, "*"},
        {"one source value at the default (empty)", {{"A", std::nullopt}}, ""},
        {"they differ", {{"A", "X"}, {"B", "Y"}}, "*"},
    };
    for (const auto& c : cases) {
        test::StoreFixture fixture;
        const auto status = fixture.Add("Status", 1, "Type", "", {{"A", {1}}, {"B", {2}}});
        SourceToCustomAttribute grouped;
        for (std::size_t i = 0; i < c.Values.size(); ++i) {
            // Elements are numbered from 1 to match the fixture: the first value, A, goes with
            // element 1 and the second, B, with element 2.
            const auto element = Element(static_cast<std::int32_t>(i + 1));
            if (c.Values[i].second) {
                status->SetCustomValue(nullptr, c.Values[i].first, c.Values[i].second, {element}, false);
            }
            grouped.AddElement("Type", status, c.Values[i].first, element);
        }
        EXPECT_EQ(grouped.at("Type").at("Status").CalculateCustomAttributeValue(), c.Shown) << c.Name;
    }
}

// Three spellings of the source attribute must end in one entry, while Pump and pump stay two
// source values. The lookup by STATUS checks the same for the custom attribute's key, which was
// filed as Status.
TEST(SourceToCustomAttributeTest, NamesAndKeysIgnoreLetterCaseWhileSourceValuesDoNot) {
    test::StoreFixture fixture;
    const auto status = fixture.Add("Status", 1, "Type", "", {{"Pump", {1}}, {"pump", {2}}});
    SourceToCustomAttribute grouped;
    grouped.AddElement("Type", status, "Pump", Element(1));
    grouped.AddElement("TYPE", status, "pump", Element(2));
    // Repeats the first call with another spelling of the source attribute, so the element set
    // must still hold one element for Pump.
    grouped.AddElement("type", status, "Pump", Element(1));
    ASSERT_EQ(grouped.size(), 1U);
    const auto& group = grouped.at("Type").at("STATUS");
    EXPECT_EQ(group.size(), 2U) << "Pump and pump are groups of their own";
    EXPECT_EQ(group.at("Pump").size(), 1U) << "an element added twice is there once";
    EXPECT_EQ(group.AllElements().size(), 2U);
    EXPECT_EQ(group.CustomAttribute(), status);
}

}  // namespace
}  // namespace qzr::attributes
