#pragma once

// Configuration workbooks for the tests and the fuzz target: a small one with every sheet the interpreter
// reads, and one whose sheets also hold a cell in the last row and column a workbook can have.

#include <cstdint>
#include <string>
#include <vector>

#include "shared/spreadsheet/ExcelSheet.h"

namespace qzr::symbols::ConfigurationWorkbooks {

inline std::vector<shared::ExcelSheet> Sample() {
    using shared::ExcelSheet;
    const auto text = [](const char* value) { return shared::ExcelValue(std::string(value)); };
    ExcelSheet units("Units");
    // From the fourth row: quantity, space, symbol, name, addendum, factor, angle base unit, standard.
    const std::vector<std::vector<std::pair<std::int32_t, shared::ExcelValue>>> unitRows = {
        {{1, text("length")},
         {3, text(" ")},
         {4, text("mm")},
         {5, text("millimetre")},
         {8, 0.001},
         {12, 1.0}},
        {{1, text("length")}, {3, text(" ")}, {4, text("m")}, {5, text("metre")}, {8, 1.0}},
        {{1, text("plane angle")},
         {3, text("")},
         {4, text("deg")},
         {5, text("degree")},
         {8, text("PI / 180")},
         {10, text("rad")}},
        {{1, text("mass")}, {3, text(" ")}, {4, text("kg")}, {5, text("kilogram")}, {8, 1.0}}};
    for (std::size_t r = 0; r < unitRows.size(); ++r) {
        for (const auto& [column, value] : unitRows[r]) {
            units.SetValue(static_cast<std::int32_t>(r + 3), column, value);
        }
    }
    ExcelSheet words("ReservedWords");
    words.SetValue(1, 0, text("sin"));
    words.SetValue(1, 3, text("blue"));
    words.SetValue(2, 0, text("iif"));
    ExcelSheet attributes("Attributes");
    attributes.SetValue(1, 0, text("/Part"));
    attributes.SetValue(1, 1, text("IJUAPipe"));
    attributes.SetValue(1, 3, text("NominalDiameter"));
    attributes.SetValue(1, 5, text("Double"));
    attributes.SetValue(1, 12, text("D1"));
    ExcelSheet aspects("AspectCode");
    aspects.SetValue(1, 0, text("Start"));
    aspects.SetValue(2, 1, text("Extra Aspect"));
    aspects.SetValue(2, 3, 20.0);
    aspects.SetValue(3, 0, text("End"));
    ExcelSheet styles("AspectViewStyle");
    styles.SetValue(1, 0, 0.0);
    styles.SetValue(1, 1, text("FFFF0000"));
    for (std::int32_t c = 2; c < 6; ++c) {
        styles.SetValue(1, c, 128.0);
    }
    ExcelSheet mapping("PipingPortMapping");
    mapping.SetValue(0, 0, text("Parameter"));
    mapping.SetValue(0, 1, text("Value"));
    mapping.SetValue(0, 2, text("CodelistValue"));
    mapping.SetValue(1, 0, text("EndPreparation"));
    mapping.SetValue(1, 1, text("Flanged"));
    mapping.SetValue(1, 2, 21.0);
    // The interpreter counts rows and columns from the used range's corner: a title in A1 puts it there.
    std::vector<ExcelSheet> sheets{units, words, attributes, aspects, styles, mapping};
    for (auto& sheet : sheets) {
        if (sheet.Find(0, 0) == nullptr) {
            sheet.SetValue(0, 0, sheet.Name());
        }
    }
    return sheets;
}

// Every sheet of the sample with one more cell at XFD1048576, so that each used range spans the sheet.
inline std::vector<shared::ExcelSheet> SpanningTheWholeSheet() {
    auto sheets = Sample();
    for (auto& sheet : sheets) {
        sheet.SetValue(shared::ExcelSheet::MaxRows - 1, shared::ExcelSheet::MaxColumns - 1,
                       std::string("far"));
    }
    return sheets;
}

}  // namespace qzr::symbols::ConfigurationWorkbooks
