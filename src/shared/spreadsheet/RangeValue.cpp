/*
 * Stores a 1-based array sparsely, in a hash map keyed by one row-major number. Reads and writes
 * both go through Place, which checks rank and bounds before it computes the key. Comparison looks
 * at shape first and then at the stored entries.
 */
#include "shared/spreadsheet/RangeValue.h"

#include "base/Errors.h"

namespace qzr::shared::workbook {

namespace {

// One shared empty value lets the const readers return a reference without adding an entry to the
// map.
const CellValue& Empty() {
    static const CellValue empty;
    return empty;
}

}  // namespace

// A column count of -1 marks rank 1, so a two-dimensional array with zero columns still has rank
// 2.
ValueArray::ValueArray(std::int32_t length) : _rows(length), _columns(-1) {
    if (length < 0) {
        throw base::ArgumentOutOfRangeError("length");
    }
}

ValueArray::ValueArray(std::int32_t rows, std::int32_t columns) : _rows(rows), _columns(columns) {
    if (rows < 0 || columns < 0) {
        throw base::ArgumentOutOfRangeError("length");
    }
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

// A negative column stands for the one-index form. In a 2 by 3 array (2, 1) becomes 1 * 3 + 0 = 3.
// The product is taken in 64 bits because a full sheet has more places than 32 bits can number.
std::uint64_t ValueArray::Place(std::int32_t row, std::int32_t column) const {
    if (column < 0) {
        if (Rank() != 1 || row < 1 || row > _rows) {
            throw base::ArgumentOutOfRangeError("index");
        }
        return static_cast<std::uint64_t>(row - 1);
    }
    if (Rank() != 2 || row < 1 || row > _rows || column < 1 || column > _columns) {
        throw base::ArgumentOutOfRangeError("index");
    }
    return static_cast<std::uint64_t>(row - 1) * static_cast<std::uint64_t>(_columns) +
           static_cast<std::uint64_t>(column - 1);
}

const CellValue& ValueArray::operator()(std::int32_t index) const {
    const auto found = _items.find(Place(index, -1));
    return found == _items.end() ? Empty() : found->second;
}

// A non-const array picks this overload even for a plain read, which then adds an empty entry.
CellValue& ValueArray::operator()(std::int32_t index) {
    return _items[Place(index, -1)];
}

const CellValue& ValueArray::operator()(std::int32_t row, std::int32_t column) const {
    const auto found = _items.find(Place(row, column));
    return found == _items.end() ? Empty() : found->second;
}

CellValue& ValueArray::operator()(std::int32_t row, std::int32_t column) {
    return _items[Place(row, column)];
}

bool operator==(const ValueArray& a, const ValueArray& b) {
    if (a._rows != b._rows || a._columns != b._columns) {
        return false;
    }
    // A place made writable but left empty equals one never touched.
    const auto covered = [](const ValueArray& x, const ValueArray& y) {
        for (const auto& [place, value] : x._items) {
            const auto other = y._items.find(place);
            const bool empty = std::holds_alternative<std::monostate>(value);
            if (other == y._items.end() ? !empty : other->second != value) {
                return false;
            }
        }
        return true;
    };
    // Both directions are needed, since each pass sees only the entries of its first argument: a
    // value held by b alone shows up in the second.
    return covered(a, b) && covered(b, a);
}

}  // namespace qzr::shared::workbook
