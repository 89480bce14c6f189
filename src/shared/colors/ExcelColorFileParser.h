#pragma once

#include "shared/colors/ColorDefinition.h"

namespace qzr::shared {

class IExcelElement;

// A colour file as a workbook: sheet "QZR", a header row, then one rule a row with the columns
// "Color" and "Condition" (both needed), "Aspect" (names separated by ","), "GroupName" and
// "Line_Width_Factor".
class ExcelColorFileParser final : public ColorFileParser {
public:
    explicit ExcelColorFileParser(IExcelElement& workbook) : _workbook(workbook) {}

    // Without the sheet: nothing. Without the two needed columns: every row but the header skipped.
    // Empty rows are passed over; a row whose colour does not parse is skipped and counted; a width
    // that is no number is 0. Groups are the group names found, each once ignoring case.
    ColorParserResult Parse() override;

private:
    IExcelElement& _workbook;
};

}  // namespace qzr::shared
