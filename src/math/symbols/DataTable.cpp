/*
 * Keeps a table of texts whose columns are found by name and whose rows grow along with the
 * columns.
 */
#include "math/symbols/DataTable.h"

#include <algorithm>

#include "base/Errors.h"

namespace qzr::math {

std::int32_t DataTable::ColumnIndex(const std::string& name) const {
    const auto it = std::find(_columns.begin(), _columns.end(), name);
    return it == _columns.end() ? -1 : static_cast<std::int32_t>(it - _columns.begin());
}

void DataTable::AddColumn(const std::string& name) {
    _columns.push_back(name);
    // Existing rows get an empty cell, so each stays as long as the column list and Cell can use
    // the column's index in it.
    for (auto& row : _rows) {
        row.emplace_back();
    }
}

std::vector<std::string>& DataTable::AddRow() {
    return _rows.emplace_back(_columns.size());
}

std::string& DataTable::Cell(std::size_t row, const std::string& column) {
    const auto index = ColumnIndex(column);
    if (index < 0) {
        throw base::ArgumentError("The variant table has no column '" + column + "'");
    }
    return _rows.at(row).at(static_cast<std::size_t>(index));
}

}  // namespace qzr::math
