#pragma once

// The in-memory model of one worksheet: typed cells, stored sparsely so that a sheet costs memory for
// the cells it holds and not for the area they span.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/time/DateTime.h"
#include "math/types/Color32.h"

namespace qzr::shared {

// Nothing, a number, a text, a truth value or a date.
using ExcelValue = std::variant<std::monostate, double, std::string, bool, core::DateTime>;

struct ExcelCell {
    ExcelValue Value;
    std::optional<math::types::Color32> Fill;

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(Value) && !Fill; }
};

class ExcelSheet {
public:
    // The largest sheet the file formats allow.
    static constexpr std::int32_t MaxRows = 1 << 20;
    static constexpr std::int32_t MaxColumns = 1 << 14;

    explicit ExcelSheet(std::string name) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }

    // Rows and columns from 0 to the last one that holds a cell (a value or a fill).
    std::int32_t RowCount() const { return _rows.empty() ? 0 : _rows.back().first + 1; }
    std::int32_t ColumnCount() const;

    // Null for a cell that is not there; rows and columns outside the sheet are not there either.
    const ExcelCell* Find(std::int32_t row, std::int32_t column) const;
    const ExcelValue& ValueAt(std::int32_t row, std::int32_t column) const;

    // Positions outside the sheet's limits are a base::ArgumentOutOfRangeError.
    void SetValue(std::int32_t row, std::int32_t column, ExcelValue value);
    void SetFill(std::int32_t row, std::int32_t column, std::optional<math::types::Color32> fill);

    // The cells of a row in column order.
    const std::vector<std::pair<std::int32_t, ExcelCell>>& Row(std::int32_t row) const;
    // The first row from `row` on that holds a cell; RowCount() when none does.
    std::int32_t NextRowWithCells(std::int32_t row) const;

    // Adds a value to the end of a row while reading a file: the column must lie right of the row's
    // last cell and the row must not lie above the last row (else base::FormatError).
    void Append(std::int32_t row, std::int32_t column, ExcelValue value);

private:
    ExcelCell& Slot(std::int32_t row, std::int32_t column);
    void Tidy(std::int32_t row, std::int32_t column);

    using Cells = std::vector<std::pair<std::int32_t, ExcelCell>>;

    std::string _name;
    // Only the rows that hold cells, in row order: a sheet costs what its cells cost, wherever they lie.
    std::vector<std::pair<std::int32_t, Cells>> _rows;
    mutable std::optional<std::int32_t> _columns;
};

}  // namespace qzr::shared
