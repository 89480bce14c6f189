// Report generation: grouping ignoring case, the pseudo keys, missing values, the filter's clauses, the
// hidden source keys of custom attributes, and the errors that stop a report.
#include "output/reports/ReportGenerator.h"

#include <gtest/gtest.h>

#include "output/reports/ReportTestSupport.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::output {
namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;

ElementIdentifier E(int id) {
    return ElementIdentifier(id, ElementSource::ThreeD);
}

// Dereferences the rows, so it needs a result whose generation has set them, if only to an empty
// list.
std::vector<std::vector<std::string>> Cells(const ReportGeneratorResult& result) {
    std::vector<std::vector<std::string>> cells;
    for (const auto& row : *result.Rows()) {
        cells.push_back(row->Attributes());
    }
    return cells;
}

// Tests fill Values and Definition first and then call Generate. The overload with keys builds a
// new configuration and gives it the fixture's definition, filter included; the one without
// arguments runs whatever configuration the test has put into Config.
class ReportGeneratorTest : public ::testing::Test {
protected:
    std::shared_ptr<ReportGeneratorResult> Generate(std::vector<std::string> keys,
                                                    std::vector<ElementIdentifier> objects) {
        Config = std::make_shared<test::FixedReportAttributeConfig>(std::move(keys), std::move(objects));
        Config->SetDefinition(Definition);
        return Generate();
    }
    std::shared_ptr<ReportGeneratorResult> Generate() {
        // The null loading screen covers the path without progress display. The returned result is
        // shared, so it remains after the generator is gone.
        ReportGenerator generator(Config, Values, nullptr);
        test::RunToEnd(generator.Execute());
        EXPECT_TRUE(generator.IsFinished());
        EXPECT_FALSE(generator.IsRunning());
        return generator.Result;
    }

    std::shared_ptr<ReportDefinition> Definition = std::make_shared<ReportDefinition>();
    std::shared_ptr<test::MemoryReportValueSource> Values = std::make_shared<test::MemoryReportValueSource>();
    std::shared_ptr<test::FixedReportAttributeConfig> Config;
};

TEST_F(ReportGeneratorTest, ElementsWithValuesEqualIgnoringCaseShareARowAsTheFirstWritesThem) {
    Values->Values = {{E(1), {{"Tag", "P1"}}}, {E(2), {{"Tag", "p1"}}}, {E(3), {{"Tag", "P2"}}}};
    // E(1) comes twice but counts once, so P1 with p1 makes 2 and not 3. The row shows "P1"
    // because E(1) comes first.
    const auto result = Generate({"Tag", "Count"}, {E(1), E(2), E(3), E(1)});
    EXPECT_FALSE(result->HasErrors());
    EXPECT_EQ(Cells(*result), (std::vector<std::vector<std::string>>{{"P1", "2"}, {"P2", "1"}}));
    EXPECT_EQ((*result->Rows())[0]->Uids(), (std::vector<ElementIdentifier>{E(1), E(2)}));
    // The pseudo key Count is requested along with the real ones; the generator passes over it
    // when it reads the loaded values.
    EXPECT_EQ(Values->LoadedKeys, (std::vector<std::string>{"Tag", "Count"}));
}

TEST_F(ReportGeneratorTest, MissingValuesNullValuesAndColoursGetTheirTexts) {
    // E(1) has Size with a null value, which gives "NULL"; E(2) has no entry at all, which gives
    // the unavailable text for Tag and Size.
    Values->Values = {{E(1), {{"Tag", "P1"}, {"Size", std::nullopt}}}};
    auto config = std::make_shared<test::FixedReportAttributeConfig>(
        std::vector<std::string>{"Tag", "Size", "Color", "Count"},
        std::vector<ElementIdentifier>{E(1), E(2)});
    config->Colors[E(1)] = "#FF0000";
    Config = config;
    const auto result = Generate();
    // The text in the colour cell of E(2) comes from the configuration, as the generator writes
    // what GetHexColor returns into the slot. Each row's count of 1 shows that the two elements
    // were not merged.
    EXPECT_EQ(Cells(*result), (std::vector<std::vector<std::string>>{
                                  {"P1", "NULL", "#FF0000", "1"},
                                  {"<does not exist>", "<does not exist>", "<does not exist>", "1"}}));
}

TEST_F(ReportGeneratorTest, TheFilterKeepsScopeElementsFoundByAnyOfItsClauses) {
    Values->Values = {{E(1), {{"Tag", "A"}}}, {E(2), {{"Tag", "B"}}}, {E(3), {{"Tag", "C"}}}};
    // E(9) is a hit outside the scope and must not appear, and E(1) is found by both clauses but
    // gives one row. The rows C, A follow the scope order 3, 2, 1, not the order of the hits.
    Values->Hits = {{"Tag=A", {E(1), E(9)}}, {"Tag=C", {E(3), E(1)}}};
    Definition->Filter.FilterClauses = {std::string("Tag=A"), std::string("Tag=C")};
    const auto result = Generate({"Tag"}, {E(3), E(2), E(1)});
    EXPECT_EQ(Cells(*result), (std::vector<std::vector<std::string>>{{"C"}, {"A"}}));
}

TEST_F(ReportGeneratorTest, AFilterWithAnInvalidClauseIsReportedInsteadOfCoveringTheWholeScope) {
    Values->Hits = {{"Tag=A", {E(1)}}};
    // The first clause is valid and has a hit, so a generator that merely skipped the bad clause
    // would return a row for E(1) and fail the test.
    Definition->Filter.FilterClauses = {std::string("Tag=A"), std::string("Tag=(")};
    testing::ScopedLogCapture log;
    const auto result = Generate({"Tag"}, {E(1), E(2)});
    ASSERT_TRUE(result->HasErrors());
    // A reverse search limited to position 0 is a prefix test: it returns 0 if the text starts
    // there and npos otherwise.
    EXPECT_EQ(result->Errors()->front().rfind("An error occurred: ", 0), 0u);
    EXPECT_TRUE(result->Rows()->empty());
    // One warning, because the generation ends at the first clause it rejects.
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Report generator error:"), 1);
}

TEST_F(ReportGeneratorTest, FailuresOfTheScopeAndOfLoadingAreErrorsOfTheResult) {
    testing::ScopedLogCapture log;
    Config = std::make_shared<test::FixedReportAttributeConfig>(std::vector<std::string>{"Tag"},
                                                                std::vector<ElementIdentifier>{E(1)});
    // The scope's exception text, "Scope", comes back behind the fixed prefix, and the rows are an
    // empty list rather than none.
    Config->ScopeFails = true;
    const auto noScope = Generate();
    ASSERT_TRUE(noScope->HasErrors());
    EXPECT_EQ(noScope->Errors()->front(), "An error occurred: Scope");
    EXPECT_TRUE(noScope->Rows()->empty());

    Values->Fails = true;
    // This overload makes a new configuration, so the scope failure set above no longer applies
    // and the failing load is reached.
    const auto result = Generate({"Tag"}, {E(1)});
    ASSERT_TRUE(result->HasErrors());
    // The rows built so far: the element without values.
    EXPECT_EQ(Cells(*result), (std::vector<std::vector<std::string>>{{"<does not exist>"}}));
}

// A custom attribute with a name and named sources, which is what the generator reads from a
// definition; it gives no values itself, since the tests supply the value of its column through
// the value source.
class SourcedCustomAttribute final : public attributes::ICustomAttribute {
public:
    SourcedCustomAttribute(std::string name, std::vector<std::string> sources) {
        _definition.Name = std::move(name);
        for (auto& source : sources) {
            _definition.SourceDefinitions.push_back({std::move(source)});
        }
    }
    const attributes::CustomAttributeDefinition& Definition() const override { return _definition; }
    std::optional<std::string> GetCustomValue(const std::optional<std::string>&,
                                              const ElementIdentifier&) const override {
        return std::nullopt;
    }

private:
    attributes::CustomAttributeDefinition _definition;
};

TEST_F(ReportGeneratorTest, CustomAttributeColumnsLoadTheirSourceKeysForEditableRows) {
    const auto status =
        std::make_shared<SourcedCustomAttribute>("Status", std::vector<std::string>{"Tag", "Area"});
    // Its one source has an empty name, so the generator passes it over: the column Other has no
    // custom attribute and adds no hidden key.
    const auto unnamed = std::make_shared<SourcedCustomAttribute>("Other", std::vector<std::string>{""});
    Values->Custom = {status, unnamed};
    // "open" and "OPEN" are equal ignoring case and put both elements into one row, although their
    // Tag values differ. Hidden source keys must not take part in the grouping.
    Values->Values = {{E(1), {{"Status", "open"}, {"Tag", "P1"}, {"Area", "A"}}},
                      {E(2), {{"Status", "OPEN"}, {"Tag", "P2"}, {"Area", "A"}}}};
    Config = std::make_shared<test::FixedReportAttributeConfig>(std::vector<std::string>{"Status", "Other"},
                                                                std::vector<ElementIdentifier>{E(1), E(2)});
    // Turns on editable rows, which carry the source values; without it the cast below would give
    // null.
    Config->SetConsiderHiddenKeys(true);
    const auto result = Generate();
    EXPECT_EQ(Config->HiddenSourceKeys(), (std::vector<std::string>{"Tag", "Area"}));
    // The source keys follow the active ones, and Tag and Area are loaded although neither is a
    // column.
    EXPECT_EQ(Values->LoadedKeys, (std::vector<std::string>{"Status", "Other", "Tag", "Area"}));
    const auto columns = result->Columns();
    EXPECT_EQ(columns[0].customAttribute, status);
    EXPECT_EQ(columns[1].customAttribute, nullptr);
    ASSERT_EQ(result->Rows()->size(), 1u);
    const auto* row = dynamic_cast<const EditableReportResultRow*>((*result->Rows())[0].get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Attributes(), (std::vector<std::string>{"open", "<does not exist>"}));
    // The key was stored as "Tag", so finding it as "tag" shows that the outer map ignores case.
    // P2 leads to E(2) alone, while the shared Area value "A" holds both elements.
    EXPECT_EQ(row->SourceValueGroups.at("tag").at("P2"), std::unordered_set<ElementIdentifier>{E(2)});
    EXPECT_EQ(row->SourceValueGroups.at("Area").at("A").size(), 2u);
}

}  // namespace
}  // namespace qzr::output
