/*
 * Tests the provider through the public workbook model, on workbooks that XlsxWriter writes to
 * bytes and the provider reads back. Covered are sheet lookup, the shape and content of values,
 * ranges as large as a sheet, closing, and failures on unreadable input. SetValue and SetFill
 * count rows and columns from 0 while the model counts from 1, so expected positions are one
 * higher than the written ones.
 */
#include "shared/spreadsheet/SpreadsheetExcelProvider.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/Errors.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "shared/spreadsheet/XlsxWriter.h"

namespace qzr::shared {
namespace {

using workbook::CellValue;
using workbook::RangeValue;
using workbook::ValueArray;

// A workbook with the sheets "Units" (empty but for a fill), "Code" (a block B2:D3) and "Symbol".
std::vector<std::uint8_t> SampleBytes() {
    std::vector<ExcelSheet> sheets{ExcelSheet("Units"), ExcelSheet("Code"), ExcelSheet("Symbol")};
    // A fill makes a cell without a value, which lets the tests check that the used range ignores
    // it.
    sheets[0].SetFill(4, 4, math::types::Color32(1, 2, 3, 255));
    sheets[1].SetValue(1, 1, std::string("<Node/>"));
    sheets[1].SetValue(1, 3, 2.5);
    sheets[1].SetValue(2, 2, true);
    sheets[1].SetValue(2, 1, core::DateTime(2020, 5, 6));
    // Row 9, column 9 is J10, well outside the block of values; if fills counted, the used range
    // would grow to reach it.
    sheets[1].SetFill(9, 9, math::types::Color32(1, 2, 3, 255));
    sheets[2].SetValue(0, 0, std::string("a"));
    sheets[2].SetValue(0, 1, std::string("b"));
    return XlsxWriter::Write(sheets);
}

// Opens the sample anew for each test. The byte vector dies at the end of SetUp, so the tests also
// depend on the opened workbook not pointing into it.
class SpreadsheetExcelProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        _excel = std::make_shared<workbook::Excel>(std::make_shared<SpreadsheetExcelProvider>());
        const auto bytes = SampleBytes();
        _workbook = _excel->Workbooks()->Open(bytes);
    }
    std::shared_ptr<workbook::Excel> _excel;
    std::shared_ptr<workbook::Workbook> _workbook;
};

TEST_F(SpreadsheetExcelProviderTest, WorksheetsAreFoundByOneBasedIndexAndExactName) {
    auto& sheets = _workbook->Worksheets();
    EXPECT_EQ(sheets.Count(), 3);
    // 0 and 4 are the nearest indexes outside 1 to 3, one on each side.
    EXPECT_THROW(sheets[0], base::ArgumentOutOfRangeError);
    EXPECT_THROW(sheets[4], base::ArgumentOutOfRangeError);
    EXPECT_EQ(sheets[1]->Name(), "Units");
    EXPECT_EQ(sheets[sheets.Count()]->Name(), "Symbol");
    ASSERT_NE(sheets["Code"], nullptr);
    EXPECT_EQ(sheets["Code"]->Name(), "Code");
    // An unknown name gives null where an unknown index throws; a name that differs only in letter
    // case counts as unknown.
    EXPECT_EQ(sheets["code"], nullptr);
    EXPECT_EQ(sheets["Missing"], nullptr);
    // Compares addresses: the parent is the workbook object itself and not a copy.
    EXPECT_EQ(&sheets.Parent(), _workbook.get());
    _workbook->Close();
}

TEST_F(SpreadsheetExcelProviderTest, CellsAndRangesReadTheirValuesInTheirShapes) {
    const auto code = _workbook->Worksheets()["Code"];
    const auto first = (*code)(2, 2);
    const auto again = (*code)(2, 2);
    EXPECT_NE(first, again);                    // a new object at every access...
    EXPECT_EQ(first->Value(), again->Value());  // ...over the same cell
    EXPECT_EQ(first->Value(), RangeValue(std::string("<Node/>")));
    // Written at (1, 3) from 0, so read at (2, 4) from 1.
    EXPECT_EQ((*code)(2, 4)->Value(), RangeValue(2.5));
    EXPECT_EQ((*code)(3, 3)->Value(), RangeValue(true));
    EXPECT_EQ((*code)(3, 2)->Value(), RangeValue(core::DateTime(2020, 5, 6)));
    EXPECT_EQ((*code)(1, 1)->Value(), RangeValue());
    // Far beyond the last cell still reads as empty; only indexes below 1 throw.
    EXPECT_EQ((*code)(500, 500)->Value(), RangeValue());
    EXPECT_THROW((*code)(0, 1), base::ArgumentOutOfRangeError);
    // Compares the pointers, so it checks that each call makes a new Range.
    EXPECT_NE(code->UsedRange(), code->UsedRange());

    // B2:D3, the fill at J10 does not count.
    const auto used = code->UsedRange()->Value();
    ASSERT_TRUE(std::holds_alternative<ValueArray>(used));
    const auto& block = std::get<ValueArray>(used);
    EXPECT_EQ(block.Rank(), 2);
    EXPECT_EQ(block.GetLength(0), 2);
    EXPECT_EQ(block.GetLength(1), 3);
    EXPECT_EQ(block(1, 1), CellValue(std::string("<Node/>")));
    // C2 lies inside the block but was never written, so the array has a place for it that reads
    // as empty.
    EXPECT_EQ(block(1, 2), CellValue());
    EXPECT_EQ(block(1, 3), CellValue(2.5));
    EXPECT_EQ(block(2, 1), CellValue(core::DateTime(2020, 5, 6)));
    EXPECT_EQ(block(2, 2), CellValue(true));
    EXPECT_THROW(block(0, 1), base::ArgumentOutOfRangeError);
    // One index on an array of rank 2 is refused, even though 1 would be in range for either
    // dimension.
    EXPECT_THROW(block(1), base::ArgumentOutOfRangeError);

    // One row: a one-dimensional array from 1.
    const auto row = _workbook->Worksheets()["Symbol"]->UsedRange()->Value();
    // std::get throws if the value is not an array, so the shape is checked here too.
    const auto& line = std::get<ValueArray>(row);
    EXPECT_EQ(line.Rank(), 1);
    EXPECT_EQ(line.GetLength(0), 2);
    EXPECT_EQ(line(1), CellValue(std::string("a")));
    EXPECT_EQ(line(2), CellValue(std::string("b")));

    // A sheet without values: its first cell.
    EXPECT_EQ(_workbook->Worksheets()["Units"]->UsedRange()->Value(), RangeValue());
}

TEST(SpreadsheetExcelProviderSparseTest, ARangeAsLargeAsTheSheetHoldsOnlyItsCells) {
    // A1 and XFD1048576 make the used range the whole sheet: sized by its extent it asked for 687 GB.
    std::vector<ExcelSheet> sheets{ExcelSheet("Units"), ExcelSheet("Column")};
    sheets[0].SetValue(0, 0, std::string("first"));
    // Row 99999 and column 249 from 0 are read below as (100000, 250), a value in the middle of an
    // otherwise empty area.
    sheets[0].SetValue(99999, 249, 4.5);
    sheets[0].SetValue(ExcelSheet::MaxRows - 1, ExcelSheet::MaxColumns - 1, std::string("last"));
    // The only values are in the third column, from row index 3 to MaxRows - 1, so the line has
    // MaxRows - 1 - 3 + 1 = MaxRows - 3 places.
    sheets[1].SetValue(3, 2, std::string("top"));
    sheets[1].SetValue(ExcelSheet::MaxRows - 1, 2, 7.0);
    const auto excel = std::make_shared<workbook::Excel>(std::make_shared<SpreadsheetExcelProvider>());
    const auto book = excel->Workbooks()->Open(XlsxWriter::Write(sheets));

    const auto used = book->Worksheets()["Units"]->UsedRange()->Value();
    const auto& all = std::get<ValueArray>(used);
    EXPECT_EQ(all.GetLength(0), ExcelSheet::MaxRows);
    EXPECT_EQ(all.GetLength(1), ExcelSheet::MaxColumns);
    EXPECT_EQ(all(1, 1), CellValue(std::string("first")));
    EXPECT_EQ(all(100000, 250), CellValue(4.5));
    EXPECT_EQ(all(ExcelSheet::MaxRows, ExcelSheet::MaxColumns), CellValue(std::string("last")));
    EXPECT_EQ(all(2, 2), CellValue());
    // One row past the end throws, while an empty place inside, such as (2, 2), reads as empty.
    EXPECT_THROW(all(ExcelSheet::MaxRows + 1, 1), base::ArgumentOutOfRangeError);

    const auto column = book->Worksheets()["Column"]->UsedRange()->Value();
    const auto& line = std::get<ValueArray>(column);
    EXPECT_EQ(line.Rank(), 1);
    EXPECT_EQ(line.GetLength(0), ExcelSheet::MaxRows - 3);
    EXPECT_EQ(line(1), CellValue(std::string("top")));
    EXPECT_EQ(line(ExcelSheet::MaxRows - 3), CellValue(7.0));

    // Arrays compare by their values, whether a place was written empty or never touched.
    ValueArray a(2, 2);
    ValueArray b(2, 2);
    // Leaves an entry with an empty value in a and none in b.
    a(1, 2) = CellValue();
    EXPECT_EQ(a, b);
    b(2, 1) = 1.0;
    EXPECT_NE(a, b);
    // Both have room for four values, but the ranks differ, and shape is part of equality.
    EXPECT_NE(ValueArray(2, 2), ValueArray(4));
}

TEST_F(SpreadsheetExcelProviderTest, CloseReleasesTheWorkbook) {
    // The any_cast copy is a temporary that is gone after this statement, so the weak pointer sees
    // only the owners inside the model. No sheet or range may be taken before Close, as it would
    // keep the cells alive.
    const std::weak_ptr<ExcelElement> cells =
        std::any_cast<std::shared_ptr<ExcelElement>>(_workbook->ReferencedObject());
    ASSERT_FALSE(cells.expired());
    _workbook->Close();
    EXPECT_TRUE(cells.expired());
    // The Worksheets object still exists after Close; the error comes when the provider finds the
    // workbook's reference empty.
    EXPECT_THROW(_workbook->Worksheets().Count(), base::InvalidOperationError);
    _workbook->Close();  // a second close does nothing
}

TEST_F(SpreadsheetExcelProviderTest, UnreadableWorkbooksFailWithTheWrappersErrorAndGlobalExcelIsKept) {
    const std::vector<std::uint8_t> junk{1, 2, 3};
    EXPECT_THROW(_excel->Workbooks()->Open(junk), base::IOError);
    // The length 0 makes an empty stream, so this covers input without even a first byte to tell
    // the format by.
    std::istringstream stream(std::string(reinterpret_cast<const char*>(SampleBytes().data()), 0));
    EXPECT_THROW(_excel->Workbooks()->Open(stream), base::IOError);

    const auto bytes = SampleBytes();
    // The same sample through the stream form, which has to recognise XLSX without losing the byte
    // it looked at.
    std::istringstream good(std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(_excel->Workbooks()->Open(good)->Worksheets().Count(), 3);

    EXPECT_NE(_excel->Workbooks(), _excel->Workbooks());
    workbook::Excel::SetGlobalExcel(_excel);
    EXPECT_EQ(workbook::Excel::GlobalExcel(), _excel);
    // The global outlives the test, so it is cleared to leave nothing behind for others.
    workbook::Excel::SetGlobalExcel(nullptr);
}

}  // namespace
}  // namespace qzr::shared
