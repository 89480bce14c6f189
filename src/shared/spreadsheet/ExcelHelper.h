#pragma once

// Column lookup by the header texts in row 0 of a workbook's active sheet.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shared/collections/StringComparer.h"
#include "shared/spreadsheet/IExcelElement.h"

namespace qzr::shared {

class ExcelHelper {
public:
    // Indexes the headers of the active sheet as it is now.
    explicit ExcelHelper(IExcelElement& workbook);

    // The column whose header text, as written (not trimmed), equals the name ignoring case; headers
    // that are blank after trimming are not indexed, and of equal headers the rightmost wins. -1 when
    // there is none.
    std::int32_t GetColumnIndex(std::string_view name) const;
    bool HasColumns(const std::vector<std::string>& names) const;

    // True when no cell of the row within the used columns has a value.
    bool IsEmptyRow(std::int32_t row) const;
    static bool IsEmptyRow(IExcelElement& workbook, std::int32_t row);

private:
    IExcelElement& _workbook;
    std::unordered_map<std::string, std::int32_t, IgnoreCaseHash, IgnoreCaseEqual> _columns;
};

}  // namespace qzr::shared
