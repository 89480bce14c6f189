#pragma once

#include <string>

#include "shared/spreadsheet/ExcelType.h"
#include "shared/spreadsheet/Range.h"

namespace qzr::shared::workbook {

class Worksheet;

// The names of a worksheet; no operations yet.
class Names : public ExcelSubType<Worksheet> {
public:
    using ExcelSubType::ExcelSubType;
};

class Worksheet : public ExcelType {
public:
    Worksheet(std::shared_ptr<IExcelProvider> excelProvider, std::any referencedObject);

    std::string Name() const;
    // A new Range of one cell; rows and columns from 1.
    std::shared_ptr<Range> operator()(std::int32_t rowIndex, std::int32_t columnIndex) const;
    std::shared_ptr<Range> UsedRange() const;

    workbook::Names& Names() { return _names; }

private:
    workbook::Names _names;
};

}  // namespace qzr::shared::workbook
