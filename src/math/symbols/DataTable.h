#pragma once

// A table of named columns added at run time and rows of cell texts, as the variant table of a symbol
// keeps them. Numbers are stored as their invariant texts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qzr::math {

class DataTable {
public:
    const std::vector<std::string>& Columns() const { return _columns; }
    // The position of the column, or -1.
    std::int32_t ColumnIndex(const std::string& name) const;
    bool HasColumn(const std::string& name) const { return ColumnIndex(name) >= 0; }
    // Every row gets an empty cell in the new column.
    void AddColumn(const std::string& name);

    std::size_t RowCount() const { return _rows.size(); }
    // A new row of empty cells, one per column.
    std::vector<std::string>& AddRow();
    std::vector<std::string>& Row(std::size_t index) { return _rows.at(index); }
    const std::vector<std::string>& Row(std::size_t index) const { return _rows.at(index); }
    // The cell of the named column; an unknown column is a base::ArgumentError.
    std::string& Cell(std::size_t row, const std::string& column);
    void ClearRows() { _rows.clear(); }

private:
    std::vector<std::string> _columns;
    std::vector<std::vector<std::string>> _rows;
};

}  // namespace qzr::math
