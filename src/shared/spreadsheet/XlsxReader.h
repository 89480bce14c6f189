#pragma once

// Our own reader of XLSX workbooks (the sheets' cell values only): shared and inline strings, truth
// values, numbers, dates recognised by their number format, error values as their text. Formulas are
// read as the results the file stores. Cells without a value are left out. The archive is read in
// memory within the zip limits, and the XML is parsed without document type definitions, so no
// entity of the file is ever expanded.

#include <cstdint>
#include <span>
#include <vector>

#include "shared/containers/ZipArchiveReader.h"
#include "shared/spreadsheet/ExcelSheet.h"

namespace qzr::shared {

class XlsxReader {
public:
    // The sheets in workbook order. Anything that is no readable workbook is a base::FormatError. The
    // limits bound the archive's inflated parts and the texts of all cells together.
    static std::vector<ExcelSheet> Read(std::span<const std::uint8_t> bytes,
                                        const ZipReadLimits& limits = {});

    // Whether a number format shows a date or a time (the built-in formats by number, others by text).
    static bool IsDateFormat(std::int32_t numberFormatId, std::string_view formatCode);
    // An ISO 8601 date or date-time as stored in cells of type "d".
    static std::optional<core::DateTime> ParseIsoDate(std::string_view text);
    // A serial day number as the workbook's date system counts it.
    static std::optional<core::DateTime> FromSerial(double serial, bool date1904);
};

}  // namespace qzr::shared
