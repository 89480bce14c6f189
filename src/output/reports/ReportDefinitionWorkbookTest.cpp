// Definition workbooks: required headers, attribute runs that stop at an empty cell, sort and permission
// texts, scopes, and filters that name a group of the "Filter" sheet or are a query of their own.
#include "output/reports/ReportDefinitionWorkbook.h"

#include <gtest/gtest.h>

#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::output {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Cells are set only for non-empty strings, so a gap inside a row is a cell without a value and
// "{}" is a row without any.
shared::ExcelSheet SheetOf(const std::string& name, const Rows& rows) {
    shared::ExcelSheet sheet(name);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (!rows[r][c].empty()) {
                sheet.SetValue(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), rows[r][c]);
            }
        }
    }
    return sheet;
}

// Writes real XLSX bytes and opens them again, so the tests go through the same reader as a
// downloaded file. The definitions come first and are the active sheet; the "Filter" sheet is
// added only when rows for it are given.
std::shared_ptr<shared::ExcelElement> Workbook(const Rows& definitions, const Rows& filters = {}) {
    std::vector<shared::ExcelSheet> sheets{SheetOf("Definitions", definitions)};
    if (!filters.empty()) {
        sheets.push_back(SheetOf("Filter", filters));
    }
    const auto bytes = shared::XlsxWriter::Write(sheets);
    return shared::ExcelWrapper::OpenXlsx(std::span<const std::uint8_t>(bytes));
}

// Four rows follow the header, but the one without values is skipped, so three definitions are
// expected and the last row has index 2.
TEST(ReportDefinitionWorkbookTest, RowsBecomeDefinitionsWithTheirAttributesPermissionsSortAndScope) {
    // The first two headers are in lower and upper case to show that column names are found in any
    // case.
    const auto workbook =
        Workbook({{"name", "DESCRIPTION", "Filter", "Scope", "Forbidden", "Sort Column", "Attributes"},
                  {"Pumps", "All pumps", "", "visible", "c;s", "DESC:Tag", "Tag", "Size", "Weight"},
                  {"Valves", "", "", "", "", "Weight", "A", "B", "", "C"},
                  {},
                  {"", "", "", "nowhere", "C; F", "ascending:Size", "X"}});
    testing::ScopedLogCapture log;
    const auto definitions = ReportDefinitionWorkbook::ParseDefinition(*workbook);
    ASSERT_TRUE(definitions);
    ASSERT_EQ(definitions->size(), 3u);
    const auto& pumps = *(*definitions)[0];
    EXPECT_EQ(pumps.Attributes, (std::vector<std::string>{"Tag", "Size", "Weight"}));
    EXPECT_EQ(pumps.Description, "All pumps");
    EXPECT_EQ(pumps.InitialScope, ReportTarget::Type::Visible);
    // "c;s" forbids customising and saving and leaves filtering as it was by default, allowed.
    EXPECT_FALSE(pumps.CustomisingAllowed);
    EXPECT_FALSE(pumps.SavingAllowed);
    EXPECT_TRUE(pumps.FilteringAllowed);
    EXPECT_EQ(pumps.SortColumn, "Tag");
    EXPECT_FALSE(pumps.SortAscending);
    const auto& valves = *(*definitions)[1];
    // The empty cell after "B" ends the run, so the "C" beyond it is not read.
    EXPECT_EQ(valves.Attributes, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(valves.SortColumn, "Weight");
    EXPECT_TRUE(valves.SortAscending);
    EXPECT_EQ(valves.InitialScope, ReportTarget::Type::Unknown);
    // The empty row is no definition; a row without a name is one, named when first asked.
    EXPECT_EQ((*definitions)[2]->Name().rfind("New report ", 0), 0u);
    const auto& last = *(*definitions)[2];
    EXPECT_EQ(last.SortColumn, "Size");
    // "C; F" forbids only customising, because the F behind a blank does not count.
    EXPECT_FALSE(last.CustomisingAllowed);
    EXPECT_TRUE(last.FilteringAllowed);
    EXPECT_EQ(log->Count(core::LogLevel::Error, "nowhere"), 1);
}

// A workbook whose used range reaches the sheet's last row through one cell, with many rows naming
// scopes that do not exist: only the rows that hold values become definitions, and each unknown scope is
// logged once with the number of its rows.
TEST(ReportDefinitionWorkbookTest, OnlyRowsWithValuesAreDefinitionsAndAnUnknownScopeIsLoggedOnce) {
    shared::ExcelSheet sheet("Definitions");
    const std::vector<std::string> headers{"Name", "Description", "Filter", "Scope", "Attributes"};
    for (std::size_t c = 0; c < headers.size(); ++c) {
        sheet.SetValue(0, static_cast<std::int32_t>(c), headers[c]);
    }
    constexpr int kRows = 300;
    // Row 0 holds the headers, so the data starts at 1. Every third row has the unknown scope: 300
    // / 3 = 100 rows, the number expected in the log.
    for (int row = 1; row <= kRows; ++row) {
        sheet.SetValue(row, 0, "Report " + std::to_string(row));
        sheet.SetValue(row, 3, std::string(row % 3 == 0 ? "everywhere" : "All"));
        sheet.SetValue(row, 4, std::string("Tag"));
    }
    // The last row the sheet can have, counted from zero. Its single value lies in column 4,
    // "Attributes", so it counts as a definition and brings the total to 300 + 1 = 301.
    sheet.SetValue(shared::ExcelSheet::MaxRows - 1, 4, std::string("Weight"));
    const auto bytes = shared::XlsxWriter::Write({sheet});
    const auto workbook = shared::ExcelWrapper::OpenXlsx(std::span<const std::uint8_t>(bytes));
    testing::ScopedLogCapture log;
    const auto definitions = ReportDefinitionWorkbook::ParseDefinition(*workbook);
    ASSERT_TRUE(definitions);
    ASSERT_EQ(definitions->size(), static_cast<std::size_t>(kRows + 1));
    // Index 2 is sheet row 3, the first with "everywhere", and index 1 is row 2 with "All".
    EXPECT_EQ((*definitions)[2]->InitialScope, ReportTarget::Type::Unknown);
    EXPECT_EQ((*definitions)[1]->InitialScope, ReportTarget::Type::All);
    EXPECT_EQ(definitions->back()->Attributes, std::vector<std::string>{"Weight"});
    // The shorter text would match a line for any unknown scope, so a count of 1 also shows that
    // the last row, which has no scope, is not reported.
    EXPECT_EQ(log->Count(core::LogLevel::Error, "Unknown report scope"), 1);
    EXPECT_EQ(log->Count(core::LogLevel::Error, "Unknown report scope: everywhere (100 rows)"), 1);
}

// Covers both spellings of each direction in mixed case, a second colon that stays in the column
// name, and two texts without a known prefix that are taken whole.
TEST(ReportDefinitionWorkbookTest, SortTextsGiveTheColumnAndTheDirection) {
    struct Case {
        const char* text;
        const char* column;
        bool ascending;
    };
    for (const auto& c : {Case{"DESC:Tag", "Tag", false}, Case{"descending:Size", "Size", false},
                          Case{"ascending:Size", "Size", true}, Case{"Asc:a:b", "a:b", true},
                          Case{"Weight", "Weight", true}, Case{"other:x", "other:x", true}}) {
        ReportDefinition definition;
        ReportDefinitionWorkbook::ParseSort(c.text, definition);
        EXPECT_EQ(definition.SortColumn, c.column) << c.text;
        EXPECT_EQ(definition.SortAscending, c.ascending) << c.text;
    }
}

// Only "Scope" is missing, which is enough to refuse the workbook. The error does not reach the
// caller: it shows as none and two log lines, one general and one with the reason.
TEST(ReportDefinitionWorkbookTest, AWorkbookWithoutTheRequiredHeadersGivesNoDefinitions) {
    testing::ScopedLogCapture log;
    const auto workbook = Workbook({{"Name", "Description", "Filter", "Attributes"}, {"A", "", "", "Tag"}});
    EXPECT_EQ(ReportDefinitionWorkbook::ParseDefinition(*workbook), std::nullopt);
    EXPECT_EQ(log->Count(core::LogLevel::Error, "Parsing report definition failed"), 1);
    EXPECT_EQ(log->Count(core::LogLevel::Error, "File headers not valid"), 1);
}

// Takes the three kinds of filter text through both steps in their required order: a group name, a
// query, and nothing.
TEST(ReportDefinitionWorkbookTest, FiltersNameAGroupOrAreAQueryOfTheirOwn) {
    const auto workbook = Workbook({{"Name", "Description", "Filter", "Scope", "Attributes"},
                                    {"Grouped", "", " Pumps ", "", "Tag"},
                                    {"Direct", "", "Type=Valve", "", "Tag"},
                                    {"None", "", "", "", "Tag"}},
                                   {{"Name", "Filter"}, {"Pumps", "Type=Pump"}, {"", "Type=Compressor"}});
    auto definitions = ReportDefinitionWorkbook::ParseDefinition(*workbook);
    ASSERT_TRUE(definitions);
    ReportDefinitionWorkbook::ApplyFilterGroups(*workbook, *definitions);
    EXPECT_EQ((*definitions)[0]->Filter.Name, "Pumps");
    // The filter line without a name belongs to the group above it, so "Pumps" has two clauses.
    // The blanks around " Pumps " in the definition do not keep it from being found.
    EXPECT_EQ((*definitions)[0]->Filter.FilterClauses,
              (std::vector<std::optional<std::string>>{"Type=Pump", "Type=Compressor"}));
    // No group is called "Type=Valve", so the text moves from the name into a single clause.
    EXPECT_EQ((*definitions)[1]->Filter.Name, "");
    EXPECT_EQ((*definitions)[1]->Filter.FilterClauses,
              (std::vector<std::optional<std::string>>{"Type=Valve"}));
    EXPECT_FALSE((*definitions)[2]->Filter.IsFilled());
    // Reading the "Filter" sheet must not change which sheet is active for the caller.
    EXPECT_EQ(workbook->ActiveSheet(), "Definitions");
}

}  // namespace
}  // namespace qzr::output
