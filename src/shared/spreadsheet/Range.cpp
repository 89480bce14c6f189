/*
 * Builds a range whose four parts point back to it, and passes value reads to the provider's
 * IRange side.
 */
#include "shared/spreadsheet/Range.h"

namespace qzr::shared::workbook {

// excelProvider goes to the base without std::move because the parts still need it.
Range::Range(std::shared_ptr<IExcelProvider> excelProvider, std::any referencedObject)
    : ExcelType(excelProvider, std::move(referencedObject)),
      _borders(excelProvider, *this),
      _interior(excelProvider, *this),
      _font(excelProvider, *this),
      _hyperlinks(excelProvider, *this) {}

RangeValue Range::Value() const {
    return ProviderAs<IRange>(ExcelProvider()).GetValue(*this);
}

}  // namespace qzr::shared::workbook
