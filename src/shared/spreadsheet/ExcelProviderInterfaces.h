#pragma once

// The four interfaces a workbook provider implements over a spreadsheet library. One provider object
// implements all of them; model objects hold it as IExcelProvider and reach the other three through it.
// Indexes are 1-based.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>

#include "shared/spreadsheet/RangeValue.h"

namespace qzr::shared::workbook {

class Workbook;
class Worksheet;
class Range;

class IExcelProvider {
public:
    virtual ~IExcelProvider() = default;
    // A new Workbook over the workbook read from the bytes or the stream; unreadable data fails with
    // the provider's error.
    virtual std::shared_ptr<Workbook> Open(std::span<const std::uint8_t> fileData) = 0;
    virtual std::shared_ptr<Workbook> Open(std::istream& fileStream) = 0;
};

class IWorkbook {
public:
    virtual ~IWorkbook() = default;
    virtual void Close(Workbook& workbook) = 0;
    virtual std::int32_t GetWorksheetsCount(const Workbook& workbook) = 0;
    // A new Worksheet for the index-th sheet (1 = first).
    virtual std::shared_ptr<Worksheet> GetWorksheet(const Workbook& workbook, std::int32_t index) = 0;
};

class IWorksheet {
public:
    virtual ~IWorksheet() = default;
    // A new Range of one cell (1 = first row, first column "A").
    virtual std::shared_ptr<Range> GetCell(const Worksheet& worksheet, std::int32_t rowIndex,
                                           std::int32_t columnIndex) = 0;
    // A new Range of the smallest rectangle holding every cell with a value; the first cell alone for
    // a sheet without values.
    virtual std::shared_ptr<Range> GetUsedRange(const Worksheet& worksheet) = 0;
    virtual std::string GetName(const Worksheet& worksheet) = 0;
};

class IRange {
public:
    virtual ~IRange() = default;
    // One cell: its value. One row or one column: a 1-D array in row order. Otherwise a 2-D array
    // [row, column]. Arrays count from 1.
    virtual RangeValue GetValue(const Range& range) = 0;
};

}  // namespace qzr::shared::workbook
