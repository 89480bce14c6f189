#pragma once

// An opened workbook of the spreadsheet wrapper: reading and writing the cells of its active sheet.

#include <algorithm>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/Value.h"
#include "math/types/Color32.h"

namespace qzr::shared {

class ExcelSheet;

class IExcelElement {
public:
    virtual ~IExcelElement() = default;

    // All sheets in workbook order.
    virtual const std::vector<ExcelSheet>& Worksheets() const = 0;

    // Makes the first sheet whose name equals `name` ignoring case active; false when there is none.
    virtual bool SetActive(std::string_view name) = 0;
    // The active sheet's name. This, the cell range and every cell access give a workbook without
    // sheets one named "New Worksheet".
    virtual std::string ActiveSheet() = 0;

    // Rows and columns from 0 up to the last one of the active sheet that holds a cell.
    virtual std::int32_t CellRangeRows() = 0;
    virtual std::int32_t CellRangeColumns() = 0;

    // Rows and columns from 0. The text of a text cell, the text form of any other value (numbers in
    // the invariant shortest round-trip form, dates "yyyy-MM-dd HH:mm:ss", truth values "TRUE" and
    // "FALSE"), none for an empty cell.
    virtual std::optional<std::string> GetValue(std::int32_t row, std::int32_t column) = 0;
    // The number of a numeric cell; none for any other cell.
    virtual std::optional<double> GetValueDouble(std::int32_t row, std::int32_t column) = 0;
    // Whether a row of the active sheet holds any value; found from the cells the row holds, so that
    // it costs nothing for a row of a wide sheet that holds none.
    virtual bool RowHasValue(std::int32_t row) = 0;
    // Columns from 0 up to the last one of a row of the active sheet that holds a value, found from the
    // cells the row holds; by default the whole cell range.
    virtual std::int32_t RowColumns(std::int32_t row) {
        static_cast<void>(row);
        return CellRangeColumns();
    }
    // The first row from `row` on that holds a value, CellRangeRows() when none does: a reader that
    // walks the rows this way costs what the sheet holds, not the height of its used range.
    virtual std::int32_t NextRowWithValue(std::int32_t row) {
        const std::int32_t rows = CellRangeRows();
        while (row < rows && !RowHasValue(row)) {
            ++row;
        }
        return std::min(row, rows);
    }

    // A text becomes a text cell; a truth value, float, double or date (core::DateTime boxed as an
    // object) a cell of its own type; none an empty cell; any other value its text.
    virtual void SetValue(std::int32_t row, std::int32_t column, const core::Value& value) = 0;
    // A solid fill of the colour's red, green and blue; alpha is ignored.
    virtual void SetCellColor(std::int32_t row, std::int32_t column, math::types::Color32 color) = 0;

    // Writes the workbook as XLSX.
    virtual void Save(std::ostream& stream) = 0;
};

}  // namespace qzr::shared
