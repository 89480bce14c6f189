#include "shared/spreadsheet/RangeValue.h"

#include "base/Errors.h"

namespace qzr::shared::workbook {

ValueArray::ValueArray(std::int32_t length) : _rows(length), _columns(-1) {
    if (length < 0) {
        throw base::ArgumentOutOfRangeError("length");
    }
    _items.resize(static_cast<std::size_t>(length));
}

ValueArray::ValueArray(std::int32_t rows, std::int32_t columns) : _rows(rows), _columns(columns) {
    if (rows < 0 || columns < 0) {
        throw base::ArgumentOutOfRangeError("length");
    }
    _items.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
}

std::int32_t ValueArray::GetLength(int dimension) const {
    if (dimension == 0) {
        return _rows;
    }
    if (dimension == 1 && Rank() == 2) {
        return _columns;
    }
    throw base::ArgumentOutOfRangeError("dimension");
}

const CellValue& ValueArray::operator()(std::int32_t index) const {
    return const_cast<ValueArray&>(*this)(index);
}

CellValue& ValueArray::operator()(std::int32_t index) {
    if (Rank() != 1 || index < 1 || index > _rows) {
        throw base::ArgumentOutOfRangeError("index");
    }
    return _items[static_cast<std::size_t>(index - 1)];
}

const CellValue& ValueArray::operator()(std::int32_t row, std::int32_t column) const {
    return const_cast<ValueArray&>(*this)(row, column);
}

CellValue& ValueArray::operator()(std::int32_t row, std::int32_t column) {
    if (Rank() != 2 || row < 1 || row > _rows || column < 1 || column > _columns) {
        throw base::ArgumentOutOfRangeError("index");
    }
    return _items[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(_columns) +
                  static_cast<std::size_t>(column - 1)];
}

}  // namespace qzr::shared::workbook
