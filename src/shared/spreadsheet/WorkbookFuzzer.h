#pragma once

// What the workbook fuzz targets do with a workbook they could open: read it as a colour file and as a
// link file, so that the cell contents (conditions, colours, widths, links) are parsed too.

#include <string>
#include <vector>

#include "shared/colors/ExcelColorFileParser.h"
#include "shared/links/DocumentLinkParser.h"
#include "shared/spreadsheet/ExcelElement.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/uri/PredicateParser.h"

namespace qzr::shared::fuzzing {

inline void ReadAsColourAndLinkFile(ExcelElement& workbook) {
    const auto colours = ExcelColorFileParser(workbook).Parse();
    for (const auto& definition : colours.ColorDefinitions) {
        PredicateParser::ParseAttributes(definition.ConditionQuery);
    }
    for (const auto& sheet : workbook.Worksheets()) {
        if (workbook.SetActive(sheet.Name())) {
            DocumentLinkParser::ParseLinks(workbook);
        }
    }
}

// A colour sheet and a link sheet as people make them.
inline std::vector<ExcelSheet> SeedSheets() {
    ExcelSheet colours("QZR");
    const std::vector<std::vector<ExcelValue>> colourRows = {
        {std::string("Aspect"), std::string("Color"), std::string("Condition"), std::string("GroupName"),
         std::string("Line_Width_Factor")},
        {std::string("Piping, Steel"), std::string("#FF0000"), std::string("Name=P-*"), std::string("Lines"),
         1.5},
        {std::monostate{}, std::string("#00FF0080"), std::string("Task=Pump;Tag!=X"), std::string("LINES"),
         std::string("wide")},
        {std::string(""), std::string("red"), std::string("Name=\"A B\""), true, -0.0}};
    ExcelSheet links("Links");
    const std::vector<std::vector<ExcelValue>> linkRows = {
        {std::string("Name"), std::string("Url"), std::string("Query"), std::string("Color")},
        {std::string("Manual"), std::string("http://docs/a.pdf"), std::string("Name=P-1"),
         std::string("#00FF00")},
        {std::monostate{}, std::string("file:///b.pdf"), std::string("Name=P-2"), 3.0}};
    for (std::size_t r = 0; r < colourRows.size(); ++r) {
        for (std::size_t c = 0; c < colourRows[r].size(); ++c) {
            colours.SetValue(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), colourRows[r][c]);
        }
    }
    for (std::size_t r = 0; r < linkRows.size(); ++r) {
        for (std::size_t c = 0; c < linkRows[r].size(); ++c) {
            links.SetValue(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), linkRows[r][c]);
        }
    }
    colours.SetValue(5, 7, core::DateTime::FromOADate(45000.5));
    return {colours, links};
}

}  // namespace qzr::shared::fuzzing
