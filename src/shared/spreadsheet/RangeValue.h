#pragma once

// What a cell range reads as: nothing, a number, a text, a truth value or a date for one cell, and an
// array of those (counted from 1) for several.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/time/DateTime.h"

namespace qzr::shared::workbook {

using CellValue = std::variant<std::monostate, double, std::string, bool, core::DateTime>;

// A one- or two-dimensional array whose indexes start at 1. It holds only the values put into it: a
// range as large as a sheet costs memory for its cells with a value, not for its extent.
class ValueArray {
public:
    // One dimension of `length`.
    explicit ValueArray(std::int32_t length);
    // Two dimensions [rows, columns].
    ValueArray(std::int32_t rows, std::int32_t columns);

    int Rank() const { return _columns < 0 ? 1 : 2; }
    // The length of dimension 0 or 1 (the latter only for rank 2).
    std::int32_t GetLength(int dimension) const;
    static constexpr std::int32_t GetLowerBound(int) { return 1; }

    // Out of range, or the wrong rank, is a base::ArgumentOutOfRangeError. Reading a place that holds
    // no value gives an empty value; the writable form makes room for one.
    const CellValue& operator()(std::int32_t index) const;
    CellValue& operator()(std::int32_t index);
    const CellValue& operator()(std::int32_t row, std::int32_t column) const;
    CellValue& operator()(std::int32_t row, std::int32_t column);

    // Equal shapes and equal values everywhere.
    friend bool operator==(const ValueArray& a, const ValueArray& b);

private:
    std::uint64_t Place(std::int32_t row, std::int32_t column) const;

    std::int32_t _rows;
    std::int32_t _columns;  // -1 for rank 1
    std::unordered_map<std::uint64_t, CellValue> _items;
};

using RangeValue = std::variant<std::monostate, double, std::string, bool, core::DateTime, ValueArray>;

}  // namespace qzr::shared::workbook
