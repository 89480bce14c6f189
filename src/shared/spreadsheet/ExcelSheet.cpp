#include "shared/spreadsheet/ExcelSheet.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "base/Errors.h"

namespace qzr::shared {

namespace {

const ExcelValue kNoValue;
const std::vector<std::pair<std::int32_t, ExcelCell>> kNoRow;

bool InSheet(std::int32_t row, std::int32_t column) {
    return row >= 0 && row < ExcelSheet::MaxRows && column >= 0 && column < ExcelSheet::MaxColumns;
}

void CheckPosition(std::int32_t row, std::int32_t column) {
    if (!InSheet(row, column)) {
        throw base::ArgumentOutOfRangeError("Cell position outside the sheet: " + std::to_string(row) + ", " +
                                            std::to_string(column));
    }
}

template <typename Cells>
auto FindInRow(Cells& cells, std::int32_t column) {
    return std::lower_bound(cells.begin(), cells.end(), column,
                            [](const auto& cell, std::int32_t c) { return cell.first < c; });
}

template <typename Rows>
auto FindRow(Rows& rows, std::int32_t row) {
    return std::lower_bound(rows.begin(), rows.end(), row,
                            [](const auto& entry, std::int32_t r) { return entry.first < r; });
}

}  // namespace

std::int32_t ExcelSheet::ColumnCount() const {
    if (!_columns) {
        std::int32_t columns = 0;
        for (const auto& [row, cells] : _rows) {
            if (!cells.empty()) {
                columns = std::max(columns, cells.back().first + 1);
            }
        }
        _columns = columns;
    }
    return *_columns;
}

const ExcelCell* ExcelSheet::Find(std::int32_t row, std::int32_t column) const {
    if (column < 0) {
        return nullptr;
    }
    const auto& cells = Row(row);
    const auto it = FindInRow(cells, column);
    return it != cells.end() && it->first == column ? &it->second : nullptr;
}

const ExcelValue& ExcelSheet::ValueAt(std::int32_t row, std::int32_t column) const {
    const auto* cell = Find(row, column);
    return cell != nullptr ? cell->Value : kNoValue;
}

const std::vector<std::pair<std::int32_t, ExcelCell>>& ExcelSheet::Row(std::int32_t row) const {
    const auto it = FindRow(_rows, row);
    return it != _rows.end() && it->first == row ? it->second : kNoRow;
}

std::int32_t ExcelSheet::NextRowWithCells(std::int32_t row) const {
    const auto it = FindRow(_rows, row);
    return it != _rows.end() ? it->first : RowCount();
}

ExcelCell& ExcelSheet::Slot(std::int32_t row, std::int32_t column) {
    CheckPosition(row, column);
    auto at = FindRow(_rows, row);
    if (at == _rows.end() || at->first != row) {
        at = _rows.emplace(at, std::piecewise_construct, std::forward_as_tuple(row), std::forward_as_tuple());
    }
    auto& cells = at->second;
    auto it = FindInRow(cells, column);
    if (it == cells.end() || it->first != column) {
        it = cells.emplace(it, std::piecewise_construct, std::forward_as_tuple(column),
                           std::forward_as_tuple());
        _columns.reset();
    }
    return it->second;
}

// Drops a cell that holds nothing any more, and a row left without cells, so that the used range
// shrinks back.
void ExcelSheet::Tidy(std::int32_t row, std::int32_t column) {
    const auto at = FindRow(_rows, row);
    if (at == _rows.end() || at->first != row) {
        return;
    }
    auto& cells = at->second;
    const auto it = FindInRow(cells, column);
    if (it != cells.end() && it->first == column && it->second.IsEmpty()) {
        cells.erase(it);
        _columns.reset();
    }
    if (cells.empty()) {
        _rows.erase(at);
    }
}

void ExcelSheet::SetValue(std::int32_t row, std::int32_t column, ExcelValue value) {
    if (std::holds_alternative<std::monostate>(value) && Find(row, column) == nullptr) {
        CheckPosition(row, column);
        return;
    }
    Slot(row, column).Value = std::move(value);
    Tidy(row, column);
}

void ExcelSheet::SetFill(std::int32_t row, std::int32_t column, std::optional<math::types::Color32> fill) {
    Slot(row, column).Fill = fill;
    Tidy(row, column);
}

void ExcelSheet::Append(std::int32_t row, std::int32_t column, ExcelValue value) {
    if (!InSheet(row, column)) {
        throw base::FormatError("Cell position outside the sheet");
    }
    if (row + 1 < RowCount()) {
        throw base::FormatError("Rows out of order");
    }
    if (_rows.empty() || _rows.back().first != row) {
        _rows.emplace_back(row, Cells{});
    }
    auto& cells = _rows.back().second;
    if (!cells.empty() && cells.back().first >= column) {
        throw base::FormatError("Cells out of order");
    }
    cells.push_back({column, ExcelCell{std::move(value), std::nullopt}});
    _columns.reset();
}

}  // namespace qzr::shared
