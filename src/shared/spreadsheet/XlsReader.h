#pragma once

// Legacy XLS workbooks (BIFF), read-only, through FreeXL. The file never touches the disk: FreeXL
// reads it from a memory file.

#include <cstdint>
#include <span>
#include <vector>

#include "shared/spreadsheet/ExcelSheet.h"

namespace qzr::shared {

class XlsReader {
public:
    // Files larger than this are refused before FreeXL sees them.
    static constexpr std::size_t MaxFileBytes = 256u << 20;
    // Sheets whose declared area is larger than this are refused.
    static constexpr std::uint64_t MaxCellsPerSheet = 50'000'000;

    // The sheets in workbook order; unreadable data is a base::FormatError.
    static std::vector<ExcelSheet> Read(std::span<const std::uint8_t> bytes);
};

}  // namespace qzr::shared
