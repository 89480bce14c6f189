#include "shared/spreadsheet/ExcelHelper.h"

#include "core/text/Utf8.h"

namespace qzr::shared {

ExcelHelper::ExcelHelper(IExcelElement& workbook) : _workbook(workbook) {
    const auto columns = workbook.CellRangeColumns();
    for (std::int32_t column = 0; column < columns; ++column) {
        const auto header = workbook.GetValue(0, column);
        if (header && !core::Utf8::IsBlank(*header)) {
            _columns.insert_or_assign(*header, column);
        }
    }
}

std::int32_t ExcelHelper::GetColumnIndex(std::string_view name) const {
    const auto it = _columns.find(name);
    return it == _columns.end() ? -1 : it->second;
}

bool ExcelHelper::HasColumns(const std::vector<std::string>& names) const {
    for (const auto& name : names) {
        if (GetColumnIndex(name) < 0) {
            return false;
        }
    }
    return true;
}

bool ExcelHelper::IsEmptyRow(std::int32_t row) const {
    return IsEmptyRow(_workbook, row);
}

bool ExcelHelper::IsEmptyRow(IExcelElement& workbook, std::int32_t row) {
    return !workbook.RowHasValue(row);
}

}  // namespace qzr::shared
