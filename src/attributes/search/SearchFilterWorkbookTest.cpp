// Filter groups read from the "Filter" sheet of an XLSX workbook written by our own writer.
#include <gtest/gtest.h>

#include "attributes/search/SearchFilterWorkbook.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "shared/spreadsheet/IExcelElement.h"
#include "shared/spreadsheet/XlsxWriter.h"

namespace qzr::attributes {
namespace {

using Row = std::vector<std::optional<std::string>>;

// A workbook with a sheet "Notes" before the given sheet, saved as XLSX and opened again.
std::shared_ptr<shared::IExcelElement> Workbook(const std::string& sheetName, const std::vector<Row>& rows) {
    // The first sheet has a "Name" header but no rows below it, so a parse that stayed on it
    // instead of the named sheet would give no lines.
    shared::ExcelSheet notes("Notes");
    notes.SetValue(0, 0, std::string("Name"));
    shared::ExcelSheet sheet(sheetName);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            // An absent cell is not written at all, so a row of absent cells leaves a gap in the
            // sheet.
            if (rows[r][c]) {
                sheet.SetValue(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), *rows[r][c]);
            }
        }
    }
    const auto bytes = shared::XlsxWriter::Write({notes, sheet});
    return shared::ExcelWrapper::OpenXlsx(bytes);
}

TEST(SearchFilterWorkbookTest, RowsBecomeGroupsWithTheirClauses) {
    // Headers in any column and letter case; column B is not looked at.
    const auto book = Workbook("Filter", {{"FILTER", "Remark", "name"},
                                          {" Type=Pump ", "x", "Pumps"},
                                          {"Type=Compressor", std::nullopt, std::nullopt},
                                          {},
                                          {"Type=Valve", std::nullopt, "Valves"},
                                          {std::nullopt, std::nullopt, "Empty"},
                                          {"Kind=Motor", std::nullopt, "PUMPS"}});
    const auto lines = FilterExcelLine::ParseFilter(*book);
    EXPECT_EQ(book->ActiveSheet(), "Filter");
    // Six rows follow the header; the one without cells is passed over, which leaves five lines.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].LineNumber, 2);
    EXPECT_EQ(lines[0].Filter, "Type=Pump");
    // The gap still counts in the numbering: Valves is the third line but sits at row index 4, so
    // it shows as 5.
    EXPECT_EQ(lines[2].LineNumber, 5);

    const FilterGroupDefinitionBuilder groups(lines);
    EXPECT_TRUE(groups.Errors.empty());
    ASSERT_EQ(groups.Result.size(), 3u);
    ASSERT_TRUE(groups.Result.contains("Pumps"));
    // Clauses follow the sheet's order: the named row, the unnamed one below it, then the last
    // row, whose "PUMPS" matches without regard to case.
    EXPECT_EQ(groups.Result.find("Pumps")->second.FilterClauses,
              (std::vector<std::optional<std::string>>{"Type=Pump", "Type=Compressor", "Kind=Motor"}));
    // Result is looked up by exact spelling, unlike the grouping itself, so the later spelling is
    // no key.
    EXPECT_FALSE(groups.Result.contains("PUMPS"));
    EXPECT_EQ(groups.Result.find("Valves")->second.FilterClauses.size(), 1u);
    ASSERT_TRUE(groups.Result.contains("Empty"));
    const auto& empty = groups.Result.find("Empty")->second;
    // A named row with no filter gives one absent clause, and IsFilled counts clauses, not their
    // text.
    EXPECT_TRUE(empty.IsFilled());
    EXPECT_EQ(empty.FilterClauses, (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST(SearchFilterWorkbookTest, UnnamedFirstLineIsAnErrorAndMissingPartsReadAsNothing) {
    // The lower-case sheet name is still found. Row 2 has no named row above it to inherit from,
    // so it becomes an error, and group A is made from row 3.
    const auto book =
        Workbook("filter", {{"Name", "Filter"}, {std::nullopt, "Type=Pump"}, {"A", "Type=Valve"}});
    const FilterGroupDefinitionBuilder groups(FilterExcelLine::ParseFilter(*book));
    EXPECT_EQ(groups.Errors, std::vector<std::string>{"Filter - Skipped line 2: Failed at extracting Name"});
    EXPECT_EQ(groups.Result.size(), 1u);

    // No "Filter" sheet: no lines. No "Filter" column: every line without a filter.
    EXPECT_TRUE(FilterExcelLine::ParseFilter(*Workbook("Reports", {{"Name", "Filter"}, {"A", "B"}})).empty());
    // The missing header gives column -1, which is read as no value rather than as a failure.
    const auto noFilterColumn = FilterExcelLine::ParseFilter(*Workbook("Filter", {{"Name"}, {"A"}}));
    ASSERT_EQ(noFilterColumn.size(), 1u);
    EXPECT_FALSE(noFilterColumn[0].Filter.has_value());
    EXPECT_TRUE(FilterGroupDefinitionBuilder(nullptr).Result.empty());
}

TEST(SearchFilterWorkbookTest, GroupTextFallsBackToTheFirstClause) {
    EXPECT_EQ((FilterGroupDefinition{"Pumps", {"Type=Pump"}}).ToString(), "Pumps");
    // An empty name passes on to the first clause; with no clause either, the fixed word is left.
    EXPECT_EQ((FilterGroupDefinition{"", {"Type=Pump"}}).ToString(), "Type=Pump");
    EXPECT_EQ((FilterGroupDefinition{"", {}}).ToString(), "undefined");
    EXPECT_FALSE((FilterGroupDefinition{"", {}}).IsFilled());
}

}  // namespace
}  // namespace qzr::attributes
