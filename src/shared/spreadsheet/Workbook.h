#pragma once

#include <string_view>

#include "shared/spreadsheet/ExcelType.h"
#include "shared/spreadsheet/Worksheet.h"

namespace qzr::shared::workbook {

class Workbook;

class Worksheets : public ExcelSubType<Workbook> {
public:
    using ExcelSubType::ExcelSubType;

    std::int32_t Count() const;
    // From 1 to Count; any other index is a base::ArgumentOutOfRangeError.
    std::shared_ptr<Worksheet> operator[](std::int32_t index) const;
    // The first sheet whose name equals `name` exactly (letter case counts); null when none does.
    std::shared_ptr<Worksheet> operator[](std::string_view name) const;
};

class Workbook : public ExcelType {
public:
    Workbook(std::shared_ptr<IExcelProvider> excelProvider, std::any referencedObject);

    void Close();
    workbook::Worksheets& Worksheets() { return _worksheets; }

private:
    workbook::Worksheets _worksheets;
};

}  // namespace qzr::shared::workbook
