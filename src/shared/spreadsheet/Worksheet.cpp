/*
 * Forwards each worksheet query to the provider's IWorksheet side and keeps no results, so every
 * call for a cell or the used range asks again.
 */
#include "shared/spreadsheet/Worksheet.h"

namespace qzr::shared::workbook {

// _names is built with *this and belongs to this worksheet.
Worksheet::Worksheet(std::shared_ptr<IExcelProvider> excelProvider, std::any referencedObject)
    : ExcelType(excelProvider, std::move(referencedObject)), _names(excelProvider, *this) {}

std::string Worksheet::Name() const {
    return ProviderAs<IWorksheet>(ExcelProvider()).GetName(*this);
}

std::shared_ptr<Range> Worksheet::operator()(std::int32_t rowIndex, std::int32_t columnIndex) const {
    return ProviderAs<IWorksheet>(ExcelProvider()).GetCell(*this, rowIndex, columnIndex);
}

std::shared_ptr<Range> Worksheet::UsedRange() const {
    return ProviderAs<IWorksheet>(ExcelProvider()).GetUsedRange(*this);
}

}  // namespace qzr::shared::workbook
