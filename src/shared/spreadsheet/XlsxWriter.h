#pragma once

// Writing sheets as an XLSX workbook (libxlsxwriter): texts, numbers, truth values, dates with the
// format "yyyy-mm-dd hh:mm:ss", and solid cell fills.

#include <cstdint>
#include <optional>
#include <vector>

#include "shared/spreadsheet/ExcelSheet.h"

namespace qzr::shared {

class XlsxWriter {
public:
    // A workbook needs a sheet: without any, one empty "New Worksheet" is written. A text longer than
    // the format allows, or a sheet name it refuses, is a base::ArgumentError.
    // With `created` (seconds since 1970) the workbook carries that creation time instead of the clock's.
    static std::vector<std::uint8_t> Write(const std::vector<ExcelSheet>& sheets,
                                           std::optional<std::int64_t> created = std::nullopt);

    // The serial day number of the 1900 date system for a date.
    static double ToSerial(const core::DateTime& date);
};

}  // namespace qzr::shared
