#pragma once

// Workbook cells as the interpreter reads them: every value as its text in the invariant culture.

#include <string>

#include "shared/spreadsheet/RangeValue.h"
#include "shared/spreadsheet/Worksheet.h"

namespace qzr::symbols {

// "" for an empty cell, numbers in their shortest invariant form, truth values "True" and "False".
std::string CellText(const shared::workbook::CellValue& value);
std::string CellText(const shared::workbook::RangeValue& value);
// The text of one cell of a sheet (rows and columns from 1).
std::string CellText(const shared::workbook::Worksheet& sheet, std::int32_t row, std::int32_t column);

}  // namespace qzr::symbols
