// The rows a report file gets (filters and stable text-order sorting), the CSV text, the suggested file
// name, and the default processor handing the result on.
#include "output/reports/ReportResultProcessors.h"

#include <gtest/gtest.h>

#include "output/reports/ReportTestSupport.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::output {
namespace {

using model::elements::ElementIdentifier;

// Builds a result with the given keys and one row per cell list. Rows may be shorter or longer
// than the keys, which the tests below rely on.
std::shared_ptr<ReportGeneratorResult> ResultOf(std::vector<std::string> keys,
                                                std::vector<std::vector<std::string>> cells) {
    auto result = std::make_shared<ReportGeneratorResult>(
        std::make_shared<test::FixedReportAttributeConfig>(std::move(keys)));
    ReportRows rows;
    for (auto& row : cells) {
        rows.push_back(std::make_shared<ReportResultRow>(std::move(row), std::vector<ElementIdentifier>{}));
    }
    result->SetRows(std::move(rows));
    return result;
}

// Reads one column from top to bottom, so a test can check which rows are left and in what order.
// A row too short for the column shows up as "(none)".
std::vector<std::string> Column(const ReportRows& rows, std::size_t column) {
    std::vector<std::string> cells;
    for (const auto& row : rows) {
        cells.push_back(row->Get(static_cast<std::int32_t>(column)).value_or("(none)"));
    }
    return cells;
}

TEST(ReportResultProcessorsTest, RowsAreSortedAsTextStablyAndFiltered) {
    const auto result = ResultOf({"Size", "Id"}, {{"10", "a"}, {"9", "b"}, {"9", "c"}, {"b"}, {"B", "e"}});
    // Without filter or sorting, the very same row objects come back in the same order, since
    // shared pointers compare by address.
    EXPECT_EQ(ExcelReportResultProcessor::ApplyPostProcessorModifications(*result), *result->Rows());

    auto& config = result->PostProcessorConfig();
    // Descending on "Size" gives B, b, 9, 9, 10: lower case precedes upper case when ascending, so
    // "B" leads here, and "10" is last as text. The two rows with "9" stay in the order b, c,
    // which shows that descending keeps ties stable.
    config.SortColumn = 0;
    config.SortAscending = false;
    EXPECT_EQ(Column(ExcelReportResultProcessor::ApplyPostProcessorModifications(*result), 1),
              (std::vector<std::string>{"e", "(none)", "b", "c", "a"}));
    config.SortColumn = 1;
    config.SortAscending = true;
    // The short row has no cell 1 and comes first.
    EXPECT_EQ(Column(ExcelReportResultProcessor::ApplyPostProcessorModifications(*result), 1),
              (std::vector<std::string>{"(none)", "a", "b", "c", "e"}));

    // One filter per column; the second stays without an expression and lets every row pass, even
    // the one without that cell. "9|b" accepts either text and ignores case, so only the row with
    // "10" drops out. With sorting off, the rest keep their input order.
    config.Filters.resize(2);
    config.Filters[0].UpdateExpressions(std::string("9|b"));
    config.FiltersCombineOption = CombineOption::AND;
    config.SortColumn = -1;
    EXPECT_EQ(Column(ExcelReportResultProcessor::ApplyPostProcessorModifications(*result), 1),
              (std::vector<std::string>{"b", "c", "(none)", "e"}));
}

TEST(ReportResultProcessorsTest, CellsCompareAsTextIgnoringCaseFirst) {
    // In turn: digits compare as text, letters compare without case, lower case wins a tie, a
    // prefix comes first, and identical texts are equal.
    EXPECT_LT(CompareReportCells("10", "9"), 0);
    EXPECT_LT(CompareReportCells("apple", "Banana"), 0);
    EXPECT_LT(CompareReportCells("a", "A"), 0);
    EXPECT_LT(CompareReportCells("A", "ab"), 0);
    EXPECT_EQ(CompareReportCells("x", "x"), 0);
}

TEST(ReportResultProcessorsTest, TheCsvFileHasTheKeysInKeyOrderAndWarnsOnceOfShortRows) {
    const auto result =
        ResultOf({"Tag", "Count"}, {{"P;1", "2"}, {"=HYPERLINK(\"x\")"}, {"P2"}, {"P3", "1", "extra"}});
    // The columns are swapped on purpose: the expected text still has "Tag" first, because the CSV
    // file ignores positions.
    result->PostProcessorConfig().ColumnOrder = {{0, 1}, {1, 0}};
    testing::ScopedLogCapture log;
    // Covers quoting of a field with the separator, doubled quotes inside a field, a formula
    // written unchanged because `formulasAsText` is false, and the dropped third cell of the last
    // row.
    const auto bytes = ExcelReportResultProcessor::WriteCsv(*result, false);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "Tag;Count\r\n\"P;1\";2\r\n\"=HYPERLINK(\"\"x\"\")\"\r\nP2\r\nP3;1\r\n");
    // Two rows are short, those with the formula and "P2", yet there is one warning for the file.
    EXPECT_EQ(log->Count(core::LogLevel::Warning,
                         "Wrong number of columns found. Header [2] is different to data [1]"),
              1);
    EXPECT_EQ(
        log->Count(core::LogLevel::Info, "Writing csv file with post-processing: Column layout = 0->1; 1->0"),
        1);
}

TEST(ReportResultProcessorsTest, TheSuggestedFileNameIsTheDefinitionsNameAndTheTime) {
    ExcelReportResultProcessor::Services services;
    // A fixed clock makes the expected name exact.
    services.Now = [] { return std::string("2024-03-05 14-07-09"); };
    const ExcelReportResultProcessor processor(services);
    test::FixedReportAttributeConfig config;
    EXPECT_EQ(processor.SuggestedFileName(config), std::nullopt);
    auto definition = std::make_shared<ReportDefinition>();
    definition->SetName("Pumps");
    config.SetDefinition(definition);
    EXPECT_EQ(processor.SuggestedFileName(config), "Pumps_2024-03-05 14-07-09");
}

TEST(ReportResultProcessorsTest, TheFileIsChosenBeforeGenerationAndACancelStartsNothing) {
    // Keeps the callback instead of calling it, so the test decides when the user answers. Never
    // calling it amounts to a cancel.
    struct Chooser final : IReportFileChooser {
        void ChooseReportFile(const std::optional<std::string>& suggestion,
                              std::function<void(platform::RequestPath)> onChosen) override {
            Suggestion = suggestion;
            Chosen = std::move(onChosen);
        }
        std::optional<std::string> Suggestion;
        std::function<void(platform::RequestPath)> Chosen;
    } chooser;
    ExcelReportResultProcessor::Services services;
    services.FileChooser = &chooser;
    ExcelReportResultProcessor processor(services);
    int started = 0;
    processor.PrepareReportGeneration(std::make_shared<test::FixedReportAttributeConfig>(),
                                      [&](auto) { ++started; });
    EXPECT_EQ(started, 0);
    // The config has no definition, so no name is suggested.
    EXPECT_EQ(chooser.Suggestion, std::nullopt);
    // Without a chosen file, saving ends at once.
    test::RunToEnd(processor.Postprocess(ResultOf({"Tag"}, {{"P1"}})));
    // Calling the stored callback plays the user's confirmation: it sets the path and starts
    // generation exactly once.
    chooser.Chosen(platform::RequestPath("file:///tmp/report.csv"));
    EXPECT_EQ(started, 1);
    ASSERT_TRUE(processor.Path());
    EXPECT_EQ(processor.Path()->Url, "file:///tmp/report.csv");
}

TEST(ReportResultProcessorsTest, TheDefaultProcessorStartsAtOnceAndRunsItsFunction) {
    std::shared_ptr<ReportGeneratorResult> handed;
    // The lambda is itself a coroutine and reaches `handed` through its closure, so the closure
    // must live while the routine runs; the processor holds it.
    DefaultReportResultProcessor processor(
        [&handed](std::shared_ptr<ReportGeneratorResult> result) -> core::Routine {
            handed = result;
            co_return;
        });
    int started = 0;
    processor.PrepareReportGeneration(std::make_shared<test::FixedReportAttributeConfig>(),
                                      [&](auto) { ++started; });
    EXPECT_EQ(started, 1);
    const auto result = ResultOf({"Tag"}, {});
    test::RunToEnd(processor.Postprocess(result));
    EXPECT_EQ(handed, result);
    // An empty function is allowed and the routine just ends. The temporary processor lives until
    // the end of the full expression, so it is still there while the routine runs.
    test::RunToEnd(DefaultReportResultProcessor({}).Postprocess(result));
}

}  // namespace
}  // namespace qzr::output
