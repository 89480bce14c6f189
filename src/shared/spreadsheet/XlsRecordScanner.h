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

    struct Position {
        std::int32_t Row = 0;
        std::int32_t Column = 0;
        auto operator<=>(const Position&) const = default;
    };

    // Checks a workbook before any other reader sees it: a BIFF8 workbook stream whose every record lies
    // inside the stream, whose strings (the shared strings across their continuations, sheet names,
    // labels, formats, fonts) fit the records that hold them, whose code page is a known one, whose
    // sheet areas are within the format's limits and whose sheets start where the workbook says.
    // Anything else is a base::FormatError. Gives, per sheet in workbook order (every sheet record), the
    // sorted positions of the cells that the sheet's records hold.
    static std::vector<std::vector<Position>> Check(std::span<const std::uint8_t> file);
};

}  // namespace qzr::shared
