/*
 * Serves the workbook model from the wrapper's in-memory sheets. Opening wraps an ExcelElement in
 * a Workbook; sheets and ranges taken from it carry references with a shared pointer to that
 * element plus 0-based positions, and hold no cells of their own. Each query first unwraps its
 * model object through Referenced and then reads the sheet. Indexes from callers count from 1 and
 * are shifted when a reference is made.
 */
#include "shared/spreadsheet/SpreadsheetExcelProvider.h"

#include <algorithm>
#include <istream>
#include <limits>

#include "base/Errors.h"
#include "shared/spreadsheet/ExcelWrapper.h"

namespace qzr::shared {

namespace {

// Unwraps the provider's own reference from a model object. An empty std::any means the workbook
// was closed; the pointer form of any_cast gives null for a foreign type, which becomes an
// ArgumentError. The result points into the object, so it must not outlive it or its release.
template <typename T>
const T& Referenced(const workbook::ExcelType& object) {
    if (!object.ReferencedObject().has_value()) {
        throw base::InvalidOperationError("The workbook is closed");
    }
    const auto* reference = std::any_cast<T>(&object.ReferencedObject());
    if (reference == nullptr) {
        throw base::ArgumentError("The object was not made by this workbook provider");
    }
    return *reference;
}

const ExcelSheet& SheetOf(const std::shared_ptr<ExcelElement>& workbook, std::size_t sheet) {
    return workbook->Worksheets().at(sheet);
}

}  // namespace

std::shared_ptr<workbook::Workbook> SpreadsheetExcelProvider::Open(std::span<const std::uint8_t> fileData) {
    return std::make_shared<workbook::Workbook>(shared_from_this(), ExcelWrapper::OpenAny(fileData));
}

std::shared_ptr<workbook::Workbook> SpreadsheetExcelProvider::Open(std::istream& fileStream) {
    // Through the wrapper's stream form, which bounds what it reads, then told apart by the first bytes.
    const auto first = fileStream.peek();
    // XLSX is a ZIP archive, whose signature starts with 'P'. peek leaves the byte in the stream,
    // so the wrapper still reads from the start; an empty stream gives end-of-file and takes the
    // path below.
    if (first == 'P') {
        return std::make_shared<workbook::Workbook>(shared_from_this(), ExcelWrapper::OpenXlsx(fileStream));
    }
    return std::make_shared<workbook::Workbook>(shared_from_this(), ExcelWrapper::Open(fileStream));
}

void SpreadsheetExcelProvider::Close(workbook::Workbook& workbook) {
    // The cells go once the sheets and ranges taken from the workbook are gone too; the workbook object
    // itself can no longer be read.
    workbook.ReleaseReferencedObject();
}

std::int32_t SpreadsheetExcelProvider::GetWorksheetsCount(const workbook::Workbook& workbook) {
    return static_cast<std::int32_t>(
        Referenced<std::shared_ptr<ExcelElement>>(workbook)->Worksheets().size());
}

std::shared_ptr<workbook::Worksheet> SpreadsheetExcelProvider::GetWorksheet(
    const workbook::Workbook& workbook, std::int32_t index) {
    const auto& book = Referenced<std::shared_ptr<ExcelElement>>(workbook);
    // The test for index < 1 comes first, so a negative index never reaches the cast to an
    // unsigned type.
    if (index < 1 || static_cast<std::size_t>(index) > book->Worksheets().size()) {
        throw base::ArgumentOutOfRangeError("index");
    }
    // The reference copies the shared pointer, so this sheet keeps the cells alive and readable
    // after the workbook is closed.
    return std::make_shared<workbook::Worksheet>(shared_from_this(),
                                                 SheetReference{book, static_cast<std::size_t>(index - 1)});
}

std::shared_ptr<workbook::Range> SpreadsheetExcelProvider::GetCell(const workbook::Worksheet& worksheet,
                                                                   std::int32_t rowIndex,
                                                                   std::int32_t columnIndex) {
    const auto& sheet = Referenced<SheetReference>(worksheet);
    if (rowIndex < 1 || columnIndex < 1) {
        throw base::ArgumentOutOfRangeError(rowIndex < 1 ? "rowIndex" : "columnIndex");
    }
    // Cell (2, 4) becomes row 1, column 3. There is no upper check here: a cell beyond the data is
    // a valid range that reads as empty.
    return std::make_shared<workbook::Range>(
        shared_from_this(), RangeReference{sheet.Workbook, sheet.Sheet, rowIndex - 1, columnIndex - 1, 1, 1});
}

std::shared_ptr<workbook::Range> SpreadsheetExcelProvider::GetUsedRange(
    const workbook::Worksheet& worksheet) {
    const auto& reference = Referenced<SheetReference>(worksheet);
    const auto& sheet = SheetOf(reference.Workbook, reference.Sheet);
    // Only cells with a value count; a fill alone does not.
    std::int32_t top = std::numeric_limits<std::int32_t>::max();
    // The minima start at the largest integer and the maxima at -1, so the first cell with a value
    // replaces all four; bottom stays -1 when there is none.
    std::int32_t left = top;
    std::int32_t bottom = -1;
    std::int32_t right = -1;
    // NextRowWithCells jumps over rows without cells, so the cost follows the cells held and not
    // the height of the sheet.
    for (std::int32_t row = sheet.NextRowWithCells(0); row < sheet.RowCount();
         row = sheet.NextRowWithCells(row + 1)) {
        for (const auto& [column, cell] : sheet.Row(row)) {
            if (std::holds_alternative<std::monostate>(cell.Value)) {
                continue;
            }
            top = std::min(top, row);
            bottom = std::max(bottom, row);
            left = std::min(left, column);
            right = std::max(right, column);
        }
    }
    // Without any value the used range is the single first cell.
    RangeReference range{reference.Workbook, reference.Sheet, 0, 0, 1, 1};
    if (bottom >= 0) {
        // Both ends are inclusive, hence the + 1: rows 1 to 2 and columns 1 to 3 give 2 rows and 3
        // columns.
        range = RangeReference{reference.Workbook, reference.Sheet, top, left,
                               bottom - top + 1,   right - left + 1};
    }
    return std::make_shared<workbook::Range>(shared_from_this(), range);
}

std::string SpreadsheetExcelProvider::GetName(const workbook::Worksheet& worksheet) {
    const auto& reference = Referenced<SheetReference>(worksheet);
    return SheetOf(reference.Workbook, reference.Sheet).Name();
}

// The shape of the range decides the shape of the result: one cell gives a plain value, a single
// row or column a one-dimensional array, anything else an array of rows and columns.
workbook::RangeValue SpreadsheetExcelProvider::GetValue(const workbook::Range& range) {
    const auto& reference = Referenced<RangeReference>(range);
    const auto& sheet = SheetOf(reference.Workbook, reference.Sheet);
    if (reference.Rows == 1 && reference.Columns == 1) {
        // CellValue and RangeValue are different variants, so the held alternative is taken out
        // and wrapped again.
        return std::visit([](const auto& v) -> workbook::RangeValue { return v; },
                          sheet.ValueAt(reference.Row, reference.Column));
    }
    // Only the cells the sheet holds are visited: a range may span the whole sheet.
    const bool line = reference.Rows == 1 || reference.Columns == 1;
    workbook::ValueArray values = line ? workbook::ValueArray(std::max(reference.Rows, reference.Columns))
                                       : workbook::ValueArray(reference.Rows, reference.Columns);
    // The end row is summed in 64 bits so that it cannot overflow, then cut to the rows the sheet
    // has; places past them stay empty in the array.
    const auto lastRow = static_cast<std::int32_t>(
        std::min<std::int64_t>(sheet.RowCount(), static_cast<std::int64_t>(reference.Row) + reference.Rows));
    const std::int64_t endColumn = static_cast<std::int64_t>(reference.Column) + reference.Columns;
    for (std::int32_t row = sheet.NextRowWithCells(std::max(reference.Row, 0)); row < lastRow;
         row = sheet.NextRowWithCells(row + 1)) {
        for (const auto& [column, cell] : sheet.Row(row)) {
            if (column < reference.Column || column >= endColumn ||
                std::holds_alternative<std::monostate>(cell.Value)) {
                continue;
            }
            const std::int32_t r = row - reference.Row;
            const std::int32_t c = column - reference.Column;
            if (line) {
                // In a line either r or c is 0, so their sum is the offset along it: the second
                // cell of a row has r = 0, c = 1 and goes to index 2.
                values(r + c + 1) = cell.Value;
            } else {
                values(r + 1, c + 1) = cell.Value;
            }
        }
    }
    return values;
}

}  // namespace qzr::shared
