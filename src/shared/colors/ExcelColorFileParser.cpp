/*
 * Turns the "QZR" sheet of a workbook into colour rules, a skip count and the distinct group
 * names. Parse makes the sheet active first, because the row count and the header lookup work on
 * the active sheet. It then walks the rows that hold values, fetching text through Cell, which
 * turns a missing column or value into empty text, and reading line widths through Width. Only a
 * bad colour drops a row; faulty widths and missing optional cells still give a rule.
 */
#include "shared/colors/ExcelColorFileParser.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <unordered_set>

#include "core/text/Utf8.h"
#include "shared/colors/ColorHelper.h"
#include "shared/spreadsheet/ExcelHelper.h"
#include "shared/spreadsheet/IExcelElement.h"
#include "shared/text/Utils.h"

namespace qzr::shared {

namespace {

std::string Cell(IExcelElement& workbook, std::int32_t row, std::int32_t column) {
    if (column < 0) {
        return {};
    }
    return workbook.GetValue(row, column).value_or(std::string());
}

// The whole trimmed text must be a number: " 1.5 " gives 1.5, while "1,5" stops at the comma and
// gives 0. from_chars skips no blanks itself, hence the Trim.
float Width(const std::string& text) {
    const std::string trimmed = core::Utf8::Trim(text);
    float value = 0.0F;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (error != std::errc() || end != trimmed.data() + trimmed.size()) {
        return 0.0F;
    }
    return value;
}

}  // namespace

ColorParserResult ExcelColorFileParser::Parse() {
    ColorParserResult result;
    if (!_workbook.SetActive("QZR")) {
        return result;
    }
    const ExcelHelper helper(_workbook);
    const std::int32_t rows = _workbook.CellRangeRows();
    const std::int32_t colorColumn = helper.GetColumnIndex("Color");
    const std::int32_t conditionColumn = helper.GetColumnIndex("Condition");
    if (colorColumn < 0 || conditionColumn < 0) {
        result.SkippedCount = std::max(0, rows - 1);
        return result;
    }
    const std::int32_t aspectColumn = helper.GetColumnIndex("Aspect");
    const std::int32_t groupColumn = helper.GetColumnIndex("GroupName");
    const std::int32_t widthColumn = helper.GetColumnIndex("Line_Width_Factor");

    // The groups met so far in the form that compares equal ignoring case.
    std::unordered_set<std::string> groups;
    // Only the rows that hold values: a sheet reaching down to its last row costs what it holds.
    for (std::int32_t row = _workbook.NextRowWithValue(1); row < rows;
         row = _workbook.NextRowWithValue(row + 1)) {
        math::types::Color32 color;
        // The colour is checked before the group is noted, so a skipped row adds no group name.
        if (!ColorHelper::TryGetColorFromHex(Cell(_workbook, row, colorColumn), color)) {
            ++result.SkippedCount;
            continue;
        }
        std::vector<std::string> aspects;
        for (const std::string& aspect : Utils::Split(Cell(_workbook, row, aspectColumn), ',')) {
            std::string trimmed = core::Utf8::Trim(aspect);
            if (!trimmed.empty()) {
                aspects.push_back(std::move(trimmed));
            }
        }
        std::string group = Cell(_workbook, row, groupColumn);
        // insert tells whether the upper-cased name is new. With "Pumps" and then "pumps" the list
        // keeps the first spelling, while each rule keeps its own.
        if (groups.insert(core::Utf8::ToUpperInvariant(group)).second) {
            result.Groups.push_back(group);
        }
        result.ColorDefinitions.emplace_back(color, std::move(aspects), Cell(_workbook, row, conditionColumn),
                                             std::move(group), Width(Cell(_workbook, row, widthColumn)));
    }
    return result;
}

}  // namespace qzr::shared
