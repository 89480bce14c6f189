#include "shared/spreadsheet/ExcelElement.h"

#include <algorithm>
#include <ostream>

#include "base/Errors.h"
#include "core/text/Utf8.h"
#include "math/text/NumberText.h"
#include "shared/spreadsheet/XlsxWriter.h"

namespace qzr::shared {

ExcelSheet& ExcelElement::Active() {
    if (_sheets.empty()) {
        _sheets.emplace_back("New Worksheet");
        _active = 0;
    }
    return _sheets[_active];
}

bool ExcelElement::SetActive(std::string_view name) {
    for (std::size_t i = 0; i < _sheets.size(); ++i) {
        if (core::Utf8::EqualsIgnoreCase(_sheets[i].Name(), name)) {
            _active = i;
            return true;
        }
    }
    return false;
}

std::string ExcelElement::ActiveSheet() {
    return Active().Name();
}

std::int32_t ExcelElement::CellRangeRows() {
    return Active().RowCount();
}

std::int32_t ExcelElement::CellRangeColumns() {
    return Active().ColumnCount();
}

std::optional<std::string> ExcelElement::ToText(const ExcelValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* number = std::get_if<double>(&value)) {
        return math::ToInvariantString(*number);
    }
    if (const auto* truth = std::get_if<bool>(&value)) {
        return std::string(*truth ? "TRUE" : "FALSE");
    }
    if (const auto* date = std::get_if<core::DateTime>(&value)) {
        return date->ToString("yyyy-MM-dd HH:mm:ss");
    }
    return std::nullopt;
}

std::optional<std::string> ExcelElement::GetValue(std::int32_t row, std::int32_t column) {
    return ToText(Active().ValueAt(row, column));
}

std::optional<double> ExcelElement::GetValueDouble(std::int32_t row, std::int32_t column) {
    const auto& value = Active().ValueAt(row, column);
    if (const auto* number = std::get_if<double>(&value)) {
        return *number;
    }
    return std::nullopt;
}

bool ExcelElement::RowHasValue(std::int32_t row) {
    const auto& cells = Active().Row(row);
    return std::any_of(cells.begin(), cells.end(), [](const auto& cell) {
        return !std::holds_alternative<std::monostate>(cell.second.Value);
    });
}

std::int32_t ExcelElement::RowColumns(std::int32_t row) {
    std::int32_t columns = 0;
    for (const auto& [column, cell] : Active().Row(row)) {
        if (!std::holds_alternative<std::monostate>(cell.Value)) {
            columns = std::max(columns, column + 1);
        }
    }
    return columns;
}

std::int32_t ExcelElement::NextRowWithValue(std::int32_t row) {
    const ExcelSheet& sheet = Active();
    for (row = sheet.NextRowWithCells(std::max(row, 0)); row < sheet.RowCount();
         row = sheet.NextRowWithCells(row + 1)) {
        if (RowHasValue(row)) {
            return row;
        }
    }
    return sheet.RowCount();
}

void ExcelElement::SetValue(std::int32_t row, std::int32_t column, const core::Value& value) {
    ExcelValue cell;
    switch (value.GetKind()) {
        case core::Value::Kind::None:
            break;
        case core::Value::Kind::String:
            cell = *value.AsString();
            break;
        case core::Value::Kind::Bool:
            cell = *value.As<bool>();
            break;
        case core::Value::Kind::Double:
            cell = *value.As<double>();
            break;
        case core::Value::Kind::Float:
            // Through its shortest text, so that 0.1f is stored as 0.1 and not as 0.100000001490116.
            cell = math::TryParseDouble(math::ToInvariantString(*value.As<float>()))
                       .value_or(static_cast<double>(*value.As<float>()));
            break;
        default:
            if (const auto date = value.As<core::DateTime>()) {
                cell = *date;
            } else {
                cell = value.ToString();
            }
    }
    Active().SetValue(row, column, std::move(cell));
}

void ExcelElement::SetCellColor(std::int32_t row, std::int32_t column, math::types::Color32 color) {
    color.a = 255;
    Active().SetFill(row, column, color);
}

void ExcelElement::Save(std::ostream& stream) {
    const auto bytes = XlsxWriter::Write(_sheets);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!stream) {
        throw base::IOError("Cannot write the workbook stream");
    }
}

}  // namespace qzr::shared
