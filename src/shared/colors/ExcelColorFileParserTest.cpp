/*
 * Tests the colour workbook parser, and the link parser on workbooks, for results as well as for
 * cost. FakeWorkbook supplies small hand-written sheets with rows of unequal length, while the
 * larger cases build real sheets in memory. CountingWorkbook wraps such a workbook and counts cell
 * reads, so that a cost limit can be checked without measuring time. The group test has no counter
 * and relies on its size to make quadratic work noticeable.
 */
#include "shared/colors/ExcelColorFileParser.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/text/Utf8.h"
#include "shared/links/DocumentLinkParser.h"
#include "shared/spreadsheet/ExcelElement.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "shared/spreadsheet/IExcelElement.h"
#include "shared/spreadsheet/XlsxWriter.h"

namespace qzr::shared {
namespace {

using math::types::Color32;
using Rows = std::vector<std::vector<std::optional<std::string>>>;

// Workbooks as the parsers see them: named sheets of text cells.
class FakeWorkbook final : public IExcelElement {
public:
    explicit FakeWorkbook(std::map<std::string, Rows> sheets) : _sheets(std::move(sheets)) {
        // The map is sorted by name, so the sheet active at first is the first by name and not the
        // first one listed.
        _active = _sheets.empty() ? "" : _sheets.begin()->first;
    }
    const std::vector<ExcelSheet>& Worksheets() const override { return _none; }
    bool SetActive(std::string_view name) override {
        for (const auto& [sheet, rows] : _sheets) {
            if (core::Utf8::EqualsIgnoreCase(sheet, name)) {
                // Stores the map's own spelling, since Active looks the sheet up by exact name:
                // asking for "QZR" may select "qzr". When nothing matches, the active sheet stays
                // as it was.
                _active = sheet;
                return true;
            }
        }
        return false;
    }
    std::string ActiveSheet() override { return _active; }
    std::int32_t CellRangeRows() override { return static_cast<std::int32_t>(Active().size()); }
    // Rows may differ in length, so the width is that of the longest one.
    std::int32_t CellRangeColumns() override {
        std::size_t columns = 0;
        for (const auto& row : Active()) {
            columns = std::max(columns, row.size());
        }
        return static_cast<std::int32_t>(columns);
    }
    std::optional<std::string> GetValue(std::int32_t row, std::int32_t column) override {
        const auto& rows = Active();
        // The signs are checked before the casts, because a negative number cast to size_t would
        // become a huge index. A column past the end of a short row reads as no value, like an
        // empty cell.
        if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= rows.size() ||
            static_cast<std::size_t>(column) >= rows[static_cast<std::size_t>(row)].size()) {
            return std::nullopt;
        }
        return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    // The cells hold text only, so none is offered as a number.
    std::optional<double> GetValueDouble(std::int32_t, std::int32_t) override { return std::nullopt; }
    // A cell with empty text counts as a value; a row is empty only when it has no cells or all of
    // them are nullopt.
    bool RowHasValue(std::int32_t row) override {
        const auto& rows = Active();
        if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) {
            return false;
        }
        const auto& cells = rows[static_cast<std::size_t>(row)];
        return std::any_of(cells.begin(), cells.end(), [](const auto& cell) { return cell.has_value(); });
    }
    void SetValue(std::int32_t, std::int32_t, const core::Value&) override {}
    void SetCellColor(std::int32_t, std::int32_t, Color32) override {}
    void Save(std::ostream&) override {}

private:
    // operator[] adds an empty sheet when the name is not there, so a workbook made without sheets
    // reads as having zero rows. This is also why the method cannot be const.
    const Rows& Active() { return _sheets[_active]; }
    std::map<std::string, Rows> _sheets;
    std::string _active;
    // Stays empty; Worksheets returns a reference and needs an object that lives as long as the
    // workbook.
    std::vector<ExcelSheet> _none;
};

// The sheet is named "qzr" and a header "color", so both have to be found ignoring case. "Piping,
// Steel," gives two aspects, trimmed and without the empty one after the last comma. "wide" is no
// number and gives width 0. "LINES" joins the group "Lines" in the list, yet its rule keeps the
// capitals. "Other" is not listed, since its row was skipped for its colour.
TEST(ExcelColorFileParserTest, ReadsTheQzrSheetByItsHeaders) {
    FakeWorkbook workbook({{"Other", Rows{{"x"}}},
                           {"qzr", Rows{{"Aspect", "color", "Condition", "GroupName", "Line_Width_Factor"},
                                        {"Piping, Steel,", "#FF0000", "Name=P-*", "Lines", "1.5"},
                                        {std::nullopt, std::nullopt, std::nullopt},  // empty: passed over
                                        {"", "#00FF0080", "Task=Pump", "LINES", "wide"},
                                        {"", "red", "Name=X", "Other", "1"},  // no hex colour: skipped
                                        {std::nullopt, "#0000FF", std::nullopt, "Valves", "0.5"}}}});
    const auto result = ExcelColorFileParser(workbook).Parse();
    EXPECT_EQ(result.SkippedCount, 1);
    ASSERT_EQ(result.ColorDefinitions.size(), 3U);
    EXPECT_EQ(result.ColorDefinitions[0],
              ColorDefinition(Color32(255, 0, 0, 255), {"Piping", "Steel"}, "Name=P-*", "Lines", 1.5F));
    EXPECT_EQ(result.ColorDefinitions[1],
              ColorDefinition(Color32(0, 255, 0, 128), {}, "Task=Pump", "LINES", 0.0F));
    // A missing condition does not drop the row; it becomes empty text.
    EXPECT_EQ(result.ColorDefinitions[2].ConditionQuery, "");
    EXPECT_EQ(result.Groups, (std::vector<std::string>{"Lines", "Valves"}));
}

// Counts the cell reads a parser makes of a real workbook.
class CountingWorkbook final : public IExcelElement {
public:
    // Holds a reference only, so the wrapped workbook must outlive this one.
    explicit CountingWorkbook(IExcelElement& inner) : _inner(inner) {}
    const std::vector<ExcelSheet>& Worksheets() const override { return _inner.Worksheets(); }
    bool SetActive(std::string_view name) override { return _inner.SetActive(name); }
    std::string ActiveSheet() override { return _inner.ActiveSheet(); }
    std::int32_t CellRangeRows() override { return _inner.CellRangeRows(); }
    std::int32_t CellRangeColumns() override { return _inner.CellRangeColumns(); }
    std::optional<std::string> GetValue(std::int32_t row, std::int32_t column) override {
        // Both ways of reading a cell raise the same counter, while questions about rows and sizes
        // pass through uncounted.
        ++Reads;
        return _inner.GetValue(row, column);
    }
    std::optional<double> GetValueDouble(std::int32_t row, std::int32_t column) override {
        ++Reads;
        return _inner.GetValueDouble(row, column);
    }
    bool RowHasValue(std::int32_t row) override { return _inner.RowHasValue(row); }
    std::int32_t RowColumns(std::int32_t row) override { return _inner.RowColumns(row); }
    void SetValue(std::int32_t row, std::int32_t column, const core::Value& value) override {
        _inner.SetValue(row, column, value);
    }
    void SetCellColor(std::int32_t row, std::int32_t column, Color32 color) override {
        _inner.SetCellColor(row, column, color);
    }
    void Save(std::ostream& stream) override { _inner.Save(stream); }
    std::int64_t Reads = 0;

private:
    IExcelElement& _inner;
};

// One cell in the sheet's far corner spans the whole sheet: a tiny file that reading cell by cell
// over the used range would take minutes to go through.
TEST(ExcelColorFileParserTest, AFarCornerCellCostsOnlyTheCellsThatExist) {
    ExcelSheet sheet("QZR");
    sheet.SetValue(0, 0, std::string("Condition"));
    sheet.SetValue(0, 1, std::string("Color"));
    // The used range now reaches over all rows and columns although only three cells exist.
    sheet.SetValue(ExcelSheet::MaxRows - 1, ExcelSheet::MaxColumns - 1, std::string("#FF0000"));
    const auto bytes = XlsxWriter::Write({sheet});
    const auto workbook = ExcelWrapper::OpenXlsx(bytes);
    CountingWorkbook counting(*workbook);
    const auto result = ExcelColorFileParser(counting).Parse();
    EXPECT_TRUE(result.ColorDefinitions.empty());
    EXPECT_EQ(result.SkippedCount, 1);  // the far row has no colour in the colour column
    // The result is of no interest here; the call adds its reads to the same counter, so the limit
    // below covers both parsers together.
    DocumentLinkParser::ParseLinks(counting);
    // With 16 384 columns the limit leaves room for about six passes over a full row, far less
    // than the whole grid would take.
    EXPECT_LT(counting.Reads, 100 * 1000);  // the header rows, and the rows that hold a cell
}

// A header cell in the last column once made the message of every faulty row join all 16 384 cells of
// its row: 60 000 rows of a 332 KB workbook gave 985 MB of messages.
TEST(DocumentLinkParserTest, AFaultyRowsMessageHoldsTheCellsOfItsOwnRow) {
    ExcelSheet sheet("Links");
    sheet.SetValue(0, 0, std::string("Url"));
    sheet.SetValue(0, 1, std::string("Query"));
    // This header widens the used range to the last column for every row below it.
    sheet.SetValue(0, ExcelSheet::MaxColumns - 1, std::string("Far"));
    constexpr std::int32_t rows = 5000;
    for (std::int32_t row = 1; row <= rows; ++row) {
        sheet.SetValue(row, 0, "http://docs/" + std::to_string(row) + ".pdf");
    }
    // Only the last row gets a cell beyond its URL. Its message therefore runs to column 3, with
    // columns 1 and 2 empty between the bars, while the other messages end after the URL.
    sheet.SetValue(rows, 3, std::string("x"));
    ExcelElement workbook({sheet});
    CountingWorkbook counting(workbook);
    const auto result = DocumentLinkParser::ParseLinks(counting);
    EXPECT_EQ(result.AllLinesCount, rows);
    // No row has a query, so each of them is an error.
    ASSERT_EQ(result.Errors.size(), static_cast<std::size_t>(rows));
    EXPECT_EQ(result.Errors[0], "Line 'http://docs/1.pdf' is not in a valid format.");
    EXPECT_EQ(result.Errors.back(), "Line 'http://docs/5000.pdf|||x' is not in a valid format.");
    // The limit is 16 384 + 50 000 = 66 384 reads; reading every row at full width would take 5
    // 000 * 16 384, about 82 million.
    EXPECT_LT(counting.Reads, ExcelSheet::MaxColumns + 10 * rows);  // the header row, a few cells a row
}

TEST(ExcelColorFileParserTest, ManyGroupsAreGatheredInTimeLinearInTheirCount) {
    // Each group name was once compared with all before it: 100 000 took over two minutes, growing with
    // the square of the count, so these would take far longer.
    ExcelSheet sheet("QZR");
    sheet.SetValue(0, 0, std::string("Color"));
    sheet.SetValue(0, 1, std::string("Condition"));
    sheet.SetValue(0, 2, std::string("GroupName"));
    // Three times the 100 000 named above, so quadratic work would take nine times as long.
    constexpr std::int32_t count = 300000;
    for (std::int32_t row = 1; row <= count; ++row) {
        sheet.SetValue(row, 0, std::string("#FF0000"));
        sheet.SetValue(row, 1, std::string("Name=P"));
        sheet.SetValue(row, 2, "Gr\u00f6up " + std::to_string(row));
    }
    // This row has no condition and still gives a rule, hence count + 1 definitions against count
    // groups. Its "Ö" shows that case is ignored beyond ASCII.
    sheet.SetValue(count + 1, 0, std::string("#00FF00"));
    sheet.SetValue(count + 1, 2, std::string("GR\u00d6UP 7"));  // the same group ignoring case
    ExcelElement workbook({sheet});
    const auto result = ExcelColorFileParser(workbook).Parse();
    ASSERT_EQ(result.ColorDefinitions.size(), static_cast<std::size_t>(count) + 1);
    ASSERT_EQ(result.Groups.size(), static_cast<std::size_t>(count));
    // Groups keep the order of the rows: row 1 is at index 0, so row 7 is at index 6, in the
    // spelling met first.
    EXPECT_EQ(result.Groups[6], "Gr\u00f6up 7");
    EXPECT_EQ(result.ColorDefinitions.back().GroupName, "GR\u00d6UP 7");
}

// The two early returns differ. Without the sheet nothing is counted, even though "Sheet1" has the
// right columns. With the sheet but no "Condition" column, the two rows below the header count as
// skipped.
TEST(ExcelColorFileParserTest, WithoutTheSheetOrTheNeededColumnsNothingIsRead) {
    FakeWorkbook noSheet({{"Sheet1", Rows{{"Color", "Condition"}, {"#FF0000", "Name=A"}}}});
    const auto none = ExcelColorFileParser(noSheet).Parse();
    EXPECT_TRUE(none.ColorDefinitions.empty());
    EXPECT_EQ(none.SkippedCount, 0);

    FakeWorkbook noCondition({{"QZR", Rows{{"Color", "Aspect"}, {"#FF0000", "A"}, {"#00FF00", "B"}}}});
    const auto skipped = ExcelColorFileParser(noCondition).Parse();
    EXPECT_TRUE(skipped.ColorDefinitions.empty());
    EXPECT_EQ(skipped.SkippedCount, 2);
    EXPECT_TRUE(skipped.Groups.empty());
}

// Headers match ignoring case ("URL", "query"). Of the four rows below the header the empty one is
// not counted. The row without a name takes its URL as the name, and the row without a query
// becomes an error whose message shows the missing cell as nothing between two bars.
TEST(DocumentLinkParserTest, WorkbookRowsByHeaderName) {
    FakeWorkbook workbook({{"Links", Rows{{"Name", "URL", "query", "Color"},
                                          {"Manual", "http://docs/a.pdf", "Name=P-1", "#00FF00"},
                                          {std::nullopt, "http://docs/b.pdf", "Name=P-2"},
                                          {},
                                          {"Broken", "http://docs/c.pdf", std::nullopt, "x"}}}});
    const auto result = DocumentLinkParser::ParseLinks(workbook);
    EXPECT_EQ(result.AllLinesCount, 3);
    ASSERT_EQ(result.Links.size(), 2U);
    EXPECT_EQ(result.Links[0].Name, "Manual");
    EXPECT_EQ(result.Links[0].Color->g, 255);
    EXPECT_EQ(result.Links[1].Name, "http://docs/b.pdf");
    EXPECT_FALSE(result.Links[1].Color.has_value());
    EXPECT_EQ(result.Errors,
              std::vector<std::string>{"Line 'Broken|http://docs/c.pdf||x' is not in a valid format."});
}

}  // namespace
}  // namespace qzr::shared
