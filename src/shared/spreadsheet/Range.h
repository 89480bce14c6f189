/*
 * Models a range of cells as an object that holds no cell data: Value asks the provider on every
 * call.
 */
#pragma once

#include "shared/spreadsheet/ExcelType.h"

namespace qzr::shared::workbook {

class Range;

// The parts of a range; they carry no operations yet.
class Borders : public ExcelSubType<Range> {
public:
    using ExcelSubType::ExcelSubType;
};
class Interior : public ExcelSubType<Range> {
public:
    using ExcelSubType::ExcelSubType;
};
class ExcelFont : public ExcelSubType<Range> {
public:
    using ExcelSubType::ExcelSubType;
};
class Hyperlinks : public ExcelSubType<Range> {
public:
    using ExcelSubType::ExcelSubType;
};

// One cell or a rectangle of cells.
class Range : public ExcelType {
public:
    Range(std::shared_ptr<IExcelProvider> excelProvider, std::any referencedObject);

    RangeValue Value() const;

    // The return types are qualified because the methods Borders, Interior and Hyperlinks hide the
    // types of the same name inside the class.
    workbook::Borders& Borders() { return _borders; }
    workbook::Interior& Interior() { return _interior; }
    ExcelFont& Font() { return _font; }
    workbook::Hyperlinks& Hyperlinks() { return _hyperlinks; }

private:
    // The parts live inside the range, so a reference from the accessors is valid only as long as
    // the Range.
    workbook::Borders _borders;
    workbook::Interior _interior;
    ExcelFont _font;
    workbook::Hyperlinks _hyperlinks;
};

}  // namespace qzr::shared::workbook
