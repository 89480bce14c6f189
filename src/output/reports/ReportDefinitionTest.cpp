// Report definitions: names given on first asking, the text form, permissions from a forbidden text, and
// the scope names.
#include "output/reports/ReportDefinition.h"

#include <gtest/gtest.h>

#include "testing/core/CapturingLogger.h"

namespace qzr::output {
namespace {

// The counter is static and shared by the whole process, so the first number depends on what ran
// before. The test therefore compares the two numbers with each other and not with a fixed value.
TEST(ReportDefinitionTest, UnnamedDefinitionsAreNumberedWhenFirstAskedAndKeepTheirNames) {
    ReportDefinition first;
    ReportDefinition second;
    const std::string firstName = first.Name();
    const std::string secondName = second.Name();
    ASSERT_EQ(firstName.rfind("New report ", 0), 0u);
    // "New report " has 11 characters, so the number starts at position 11: "New report 4" gives
    // 4, and the second name must then be "New report 5".
    const int n = std::stoi(firstName.substr(11));
    EXPECT_EQ(secondName, "New report " + std::to_string(n + 1));
    // Asking again must not draw another number, because the first answer is stored in the
    // definition.
    EXPECT_EQ(first.Name(), firstName);
    EXPECT_EQ(second.Name(), secondName);

    ReportDefinition named;
    named.SetName("Pumps");
    EXPECT_EQ(named.Name(), "Pumps");
}

// Follows one definition through its text form, first with the header and few fields set, then
// with fields removed or replaced, so that each part of the line is seen both filled and empty.
TEST(ReportDefinitionTest, TheTextFormCarriesPermissionsSortFilterScopeAndAttributes) {
    ReportDefinition definition;
    definition.SetName("Pumps");
    definition.Description = "All pumps";
    definition.CustomisingAllowed = false;
    definition.FilteringAllowed = false;
    definition.Attributes = {"Tag", "Count"};
    definition.InitialScope = ReportTarget::Type::Visible;
    // Permissions are written as what is forbidden, so two false flags give "C;F". A missing sort
    // column gives an empty field, a filter with neither name nor clauses gives "undefined", and
    // each attribute adds one more quoted field.
    EXPECT_EQ(definition.ToCsv(true),
              std::string(ReportDefinition::HeaderLine) +
                  "\"Pumps\"\t\"All pumps\"\t\"C;F\"\t\"\"\t\"undefined\"\t\"Visible\"\t\"Tag\"\t\"Count\"");

    definition.SortColumn = "Size";
    definition.SortAscending = false;
    definition.SavingAllowed = false;
    definition.Filter.Name = "Valves";
    definition.Attributes = {};
    definition.Description.reset();
    // The letters come in the order C, S, F, a missing description still keeps its quoted place,
    // and with no attributes the line ends after the scope.
    EXPECT_EQ(definition.ToCsv(false),
              "\"Pumps\"\t\"\"\t\"C;S;F\"\t\"descending:Size\"\t\"Valves\"\t\"Visible\"");

    // Without a group name the filter field falls back to the clauses. The closing quote in the
    // searched text shows that the first clause fills the field alone, although there are two.
    definition.Filter.Name.clear();
    definition.Filter.FilterClauses = {std::string("Type=Pump"), std::string("Type=Valve")};
    definition.SortAscending = true;
    EXPECT_NE(definition.ToCsv(false).find("\"ascending:Size\"\t\"Type=Pump\""), std::string::npos);
}

// A quote is doubled, while a tab, a line feed and a carriage return each become one space. The
// "\r\n" at the end of the description therefore leaves two spaces before the closing quote.
TEST(ReportDefinitionTest, QuotesTabsAndLineBreaksInValuesCannotSplitTheLine) {
    ReportDefinition definition;
    definition.SetName("A \"big\"\tone");
    definition.Description = "line 1\nline 2\r\n";
    definition.Attributes = {"x\ty"};
    EXPECT_EQ(definition.ToCsv(false),
              "\"A \"\"big\"\" one\"\t\"line 1 line 2  \"\t\"\"\t\"\"\t\"undefined\"\t\"Unknown\"\t\"x y\"");
}

TEST(ReportDefinitionTest, ForbiddenTextsSetThePermissions) {
    struct Case {
        std::optional<std::string> text;
        bool customising, filtering, saving;
    };
    // Letters count in either case and unknown ones such as "x" are passed over. In "C; F" the
    // blank before the F keeps it from counting, so filtering stays allowed, whereas "c,f" forbids
    // both.
    for (const auto& c :
         {Case{"", true, true, true}, Case{"x", true, true, true}, Case{"C; F", false, true, true},
          Case{"c", false, true, true}, Case{"c,f", false, false, true}, Case{"S;C,F", false, false, false},
          Case{";;s", true, true, false}}) {
        ReportDefinition definition;
        // All three start as forbidden, so an expected true can only come from the parse having
        // set it.
        definition.CustomisingAllowed = definition.FilteringAllowed = definition.SavingAllowed = false;
        definition.ParseForbiddenString(c.text);
        EXPECT_EQ(definition.CustomisingAllowed, c.customising) << *c.text;
        EXPECT_EQ(definition.FilteringAllowed, c.filtering) << *c.text;
        EXPECT_EQ(definition.SavingAllowed, c.saving) << *c.text;
    }
    // No text at all leaves the permissions as they were, unlike an empty text, which allows
    // everything.
    ReportDefinition untouched;
    untouched.SavingAllowed = false;
    untouched.ParseForbiddenString(std::nullopt);
    EXPECT_FALSE(untouched.SavingAllowed);
}

// The source has no name here. Cloning names it first, and so both give the same name afterwards
// instead of each drawing a number of its own.
TEST(ReportDefinitionTest, ACloneHasItsOwnAttributesAndIncludesSketchElements) {
    ReportDefinition source;
    source.Attributes = {"Tag"};
    source.IncludeSketchElements = false;
    source.SortColumn = "Tag";
    source.Filter.Name = "F";
    ReportDefinition copy = source.Clone();
    copy.Attributes.push_back("Size");
    EXPECT_EQ(source.Attributes, std::vector<std::string>{"Tag"});
    EXPECT_EQ(copy.Name(), source.Name());
    EXPECT_TRUE(copy.IncludeSketchElements);
    EXPECT_EQ(copy.SortColumn, "Tag");
    EXPECT_EQ(copy.Filter.Name, "F");
}

// Surrounding blanks and letter case do not matter. A blank or missing text gives Unknown
// silently, and only a text that is filled but names no scope is logged.
TEST(ReportTargetTest, ScopeNamesAreReadInAnyCaseAndUnknownTextsAreLogged) {
    testing::ScopedLogCapture log;
    EXPECT_EQ(ReportTarget::GetReportTargetType(std::string(" visible ")), ReportTarget::Type::Visible);
    EXPECT_EQ(ReportTarget::GetReportTargetType(std::string("ALLOPEN")), ReportTarget::Type::AllOpen);
    EXPECT_EQ(ReportTarget::GetReportTargetType(std::string("  ")), ReportTarget::Type::Unknown);
    EXPECT_EQ(ReportTarget::GetReportTargetType(std::nullopt), ReportTarget::Type::Unknown);
    // Checked before "Everything" is read, so the quiet cases are shown to log nothing and the one
    // error below belongs to that text.
    EXPECT_TRUE(log->Lines().empty());
    EXPECT_EQ(ReportTarget::GetReportTargetType(std::string("Everything")), ReportTarget::Type::Unknown);
    EXPECT_EQ(log->Count(core::LogLevel::Error, "Everything"), 1);
    EXPECT_EQ(ReportTarget::GetReportTargetDescription(ReportTarget::Type::Unknown), "");
    EXPECT_EQ(ReportTarget::GetReportTargetDescription(ReportTarget::Type::AllOpen), "AllOpen");
}

}  // namespace
}  // namespace qzr::output
