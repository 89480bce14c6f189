/*
 * Forwards workbook and sheet-list calls to the provider's IWorkbook side, with the workbook as
 * the key.
 */
#include "shared/spreadsheet/Workbook.h"

namespace qzr::shared::workbook {

Workbook::Workbook(std::shared_ptr<IExcelProvider> excelProvider, std::any referencedObject)
    : ExcelType(excelProvider, std::move(referencedObject)), _worksheets(excelProvider, *this) {}

void Workbook::Close() {
    ProviderAs<IWorkbook>(ExcelProvider()).Close(*this);
}

std::int32_t Worksheets::Count() const {
    return ProviderAs<IWorkbook>(ExcelProvider()).GetWorksheetsCount(Parent());
}

std::shared_ptr<Worksheet> Worksheets::operator[](std::int32_t index) const {
    // Count asks the provider, so on a closed workbook an index of 1 or more fails there first.
    if (index < 1 || index > Count()) {
        throw base::ArgumentOutOfRangeError("index");
    }
    return ProviderAs<IWorkbook>(ExcelProvider()).GetWorksheet(Parent(), index);
}

// Searches in sheet order and makes a new Worksheet for each index tried, so keep the result
// instead of looking it up repeatedly.
std::shared_ptr<Worksheet> Worksheets::operator[](std::string_view name) const {
    const auto count = Count();
    for (std::int32_t index = 1; index <= count; ++index) {
        auto sheet = (*this)[index];
        if (sheet->Name() == name) {
            return sheet;
        }
    }
    return nullptr;
}

}  // namespace qzr::shared::workbook
