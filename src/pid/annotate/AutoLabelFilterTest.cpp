/*
 * Pins down the rules that turn filter texts into clauses, match elements against them, choose the
 * attributes to label and to load, and plan the labels of one pass. Where a test needs filters it
 * builds them through CreateAutomaticLabelFilters, so a change in parsing also shows up in the
 * matching, loading and planning tests. The tests work on plain values and need no sheet.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pid/annotate/AutoLabelFilter.h"

namespace qzr::pid::annotate {
namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;

// ITEMTAG does not stand first, so a fallback to it cannot come from simply taking the front of
// the list.
const std::vector<std::string> kKeys = {"STATUS", "TYPE", "ITEMTAG", "Itemtag_Line", "NOTE"};

ElementIdentifier Id(int n) {
    return ElementIdentifier(n, ElementSource::SorviPid);
}

TEST(AutoLabelFilterTest, ClausesParseIntoFiltersAndMalformedOnesAreDropped) {
    std::vector<std::string> logged;
    const AutomaticLabelFilters filters =
        CreateAutomaticLabelFilters({{" ITEMTAG ", " STATUS!=DELETED&TYPE=PU* "},
                                     {"NOTE", "A=B=C&=X&NOTE&&MISSING=1&TYPE="},
                                     {"TYPE", "status = open"}},
                                    kKeys, [&](const std::string& line) { logged.push_back(line); });
    ASSERT_EQ(filters.size(), 3U);
    // Blanks around the name and the text are trimmed, and the clauses keep the order of the text.
    // The star stays part of the value.
    EXPECT_EQ(filters.at("ITEMTAG"),
              (std::vector<AutomaticLabelFilter>{{"STATUS", "DELETED", FilterOperation::Unequal},
                                                 {"TYPE", "PU*", FilterOperation::Equal}}));
    // A name whose clauses are all dropped keeps an entry with an empty list; at() would throw
    // without it.
    EXPECT_TRUE(filters.at("NOTE").empty()) << "three pieces, one piece, no operator, unknown, empty value";
    // The clause attribute is found among the keys whatever its case, but keeps the spelling of
    // the text.
    EXPECT_EQ(filters.at("TYPE"),
              (std::vector<AutomaticLabelFilter>{{"status", "open", FilterOperation::Equal}}));
    // Dropped clauses are not logged, so the count below comes from the second call alone.
    EXPECT_TRUE(logged.empty());
    EXPECT_EQ(FilterAttributeNames(filters).at("ITEMTAG"), (std::vector<std::string>{"STATUS", "TYPE"}));

    // The same name twice after trimming is logged and the other names are still read.
    const AutomaticLabelFilters twice =
        CreateAutomaticLabelFilters({{"TYPE", "STATUS=A"}, {"TYPE ", "STATUS=B"}, {"NOTE", "STATUS=C"}},
                                    kKeys, [&](const std::string& line) { logged.push_back(line); });
    ASSERT_EQ(logged.size(), 1U);
    // rfind from position 0 is a test for a prefix; what follows it in the message is left open.
    EXPECT_EQ(logged[0].rfind("AutoLabeling_Filter error:STATUS=", 0), 0U) << logged[0];
    EXPECT_EQ(twice.at("NOTE").size(), 1U);
}

TEST(AutoLabelFilterTest, ElementsPassWhenEveryClauseHoldsIgnoringCase) {
    const AutomaticLabelFilters filters =
        CreateAutomaticLabelFilters({{"ITEMTAG", "STATUS!=DELETED&TYPE=PU*"}, {"NOTE", "TYPE=*"}}, kKeys);
    // PU* takes pump-12 and PUMP but not valve. A lone star takes even an empty value, yet the
    // attribute must be there: an element with just STATUS fails TYPE=*.
    const struct {
        LabelAttributes element;
        std::string name;
        bool passes;
    } cases[] = {
        {{{"STATUS", "OPEN"}, {"TYPE", "pump-12"}}, "ITEMTAG", true},
        {{{"status", "open"}, {"type", "PUMP"}}, "ITEMTAG", true},
        {{{"STATUS", "deleted"}, {"TYPE", "pump-12"}}, "ITEMTAG", false},
        {{{"STATUS", "DeLeTeD"}, {"TYPE", "pump-12"}}, "ITEMTAG", false},
        {{{"TYPE", "pump-12"}}, "ITEMTAG", false},  // no STATUS fails the unequal clause too
        {{{"STATUS", "OPEN"}, {"TYPE", "valve"}}, "ITEMTAG", false},
        {{{"TYPE", "anything"}}, "NOTE", true},
        {{{"TYPE", ""}}, "NOTE", true},
        {{{"STATUS", "OPEN"}}, "NOTE", false},
        {{}, "STATUS", true},  // no filters for the name
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckCustomFilters(c.element, c.name, filters), c.passes)
            << c.name << " with " << c.element.size() << " attributes";
    }
}

TEST(AutoLabelFilterTest, TheDefaultSelectionTakesTheFirstItemTagAndUnknownNamesFallBackToIt) {
    EXPECT_EQ(DefaultLabelAttribute({"b", "ITEMTAG_X", "a", "itemtag"}), "ITEMTAG_X");
    // Without an item tag the first name in sort order is taken, not the first one given.
    EXPECT_EQ(DefaultLabelAttribute({"zeta", "alpha"}), "alpha");
    EXPECT_EQ(DefaultLabelAttribute({}), std::nullopt);
    // note and Note both resolve to the key NOTE, which is listed once and in the spelling of the
    // keys.
    EXPECT_EQ(SelectLabelAttributes({"note", "TYPE", "Note", "unknown"}, kKeys),
              (std::vector<std::string>{"NOTE", "TYPE"}));
    EXPECT_EQ(SelectLabelAttributes({"unknown", "other"}, kKeys), (std::vector<std::string>{"ITEMTAG"}));
    const AutomaticLabelFilters filters =
        CreateAutomaticLabelFilters({{"NOTE", "STATUS!=DELETED&TYPE=PU*"}}, kKeys);
    // Selected names come first, then clause attributes not yet listed, then ITEMTAG, which the
    // last argument asks for.
    EXPECT_EQ(AttributesToLoad({"NOTE", "TYPE"}, filters, true),
              (std::vector<std::string>{"NOTE", "TYPE", "STATUS", "ITEMTAG"}));
    EXPECT_EQ(AttributesToLoad({"NOTE"}, filters, false),
              (std::vector<std::string>{"NOTE", "STATUS", "TYPE"}));
}

TEST(AutoLabelFilterTest, APassLabelsEachNameAndAPipeTagOnceForTheFirstName) {
    // 1 and 2 are paths of one pipe, 3 a pump, 4 a deleted pump, 5 has no value.
    const std::map<ElementIdentifier, LabelAttributes> values = {
        {Id(1), {{"ITEMTAG", "L-100"}, {"NOTE", "pipe"}}},
        {Id(2), {{"ITEMTAG", "L-100"}, {"NOTE", "pipe"}}},
        {Id(3), {{"ITEMTAG", "P-12"}, {"NOTE", "pump"}, {"STATUS", "OPEN"}}},
        {Id(4), {{"ITEMTAG", "P-13"}, {"NOTE", "old"}, {"STATUS", "DELETED"}}},
        {Id(5), {{"ITEMTAG", ""}}},
    };
    // Elements 1 and 2 have no STATUS, so this clause keeps them out of NOTE just as DELETED keeps
    // out 4.
    const AutomaticLabelFilters filters = CreateAutomaticLabelFilters({{"NOTE", "STATUS!=DELETED"}}, kKeys);
    const auto pipe = [](const ElementIdentifier& id) { return id == Id(1) || id == Id(2); };
    const std::vector<PlannedLabel> labels =
        PlanLabels({"ITEMTAG", "NOTE"}, {Id(1), Id(2), Id(3), Id(4), Id(5), Id(6)}, values, filters, pipe);
    // Labels are grouped by name in the order asked, then by element. Element 2 repeats the pipe
    // tag of 1, 5 has an empty tag and 6 has no values, so these get no label.
    EXPECT_EQ(labels, (std::vector<PlannedLabel>{{Id(1), "ITEMTAG", "L-100"},
                                                 {Id(3), "ITEMTAG", "P-12"},
                                                 {Id(4), "ITEMTAG", "P-13"},
                                                 {Id(3), "NOTE", "pump"}}));
}

}  // namespace
}  // namespace qzr::pid::annotate
