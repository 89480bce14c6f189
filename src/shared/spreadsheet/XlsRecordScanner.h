#pragma once

// The cells of a legacy XLS workbook that FreeXL leaves out: truth values, error values and the stored
// results of formulas. Read straight from the BIFF8 records of the workbook stream in the compound
// file; every offset and sector chain is checked against the data, so broken or hostile files give
// nothing rather than a crash.

#include <cstdint>
#include <span>
#include <vector>

#include "shared/spreadsheet/ExcelSheet.h"

namespace qzr::shared {

class XlsRecordScanner {
public:
    struct Cell {
        std::int32_t Row = 0;
        std::int32_t Column = 0;
        ExcelValue Value;
    };

    // Per worksheet, in workbook order; empty when the file is no BIFF8 workbook this scanner can read.
    static std::vector<std::vector<Cell>> Scan(std::span<const std::uint8_t> file);
};

}  // namespace qzr::shared
