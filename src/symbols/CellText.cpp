/*
 * Turns workbook values into text. The overloads for a range and for a sheet cell both end in the
 * one for a single cell value, which picks the form by the type held.
 */
#include "symbols/CellText.h"

#include "math/text/NumberText.h"
#include "shared/spreadsheet/Range.h"

namespace qzr::symbols {

std::string CellText(const shared::workbook::CellValue& value) {
    if (const auto* number = std::get_if<double>(&value)) {
        return math::FormatDouble(*number);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* truth = std::get_if<bool>(&value)) {
        return *truth ? "True" : "False";
    }
    if (const auto* date = std::get_if<core::DateTime>(&value)) {
        return date->ToString();
    }
    // An empty cell, like any type not tested above, gives the empty text.
    return {};
}

std::string CellText(const shared::workbook::RangeValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, shared::workbook::ValueArray>) {
                // An array is represented by its first element, counted from 1: a 3 × 2 block
                // gives the text of (1, 1), and one without rows gives "".
                return v.GetLength(0) > 0 ? CellText(v.Rank() == 1 ? v(1) : v(1, 1)) : std::string();
            } else {
                return CellText(shared::workbook::CellValue(v));
            }
        },
        value);
}

std::string CellText(const shared::workbook::Worksheet& sheet, std::int32_t row, std::int32_t column) {
    return CellText(sheet(row, column)->Value());
}

}  // namespace qzr::symbols
