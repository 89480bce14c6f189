#include "sketches/piping/PipingSpecificationLoader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/Ascii.h"
#include "core/logging/IDebugLogger.h"
#include "shared/spreadsheet/ExcelElement.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "sketches/piping/PipingSpecificationResources.h"

namespace qzr::sketches::piping::PipingSpecificationLoader {

namespace {

constexpr float kZero = 0.0001F;
// The last column each workbook's rows use: the unit of the ball valve's hand wheel diameter, and the unit
// of the female end's thickness.
constexpr std::int32_t kBaseColumns = BallValveHandWheelDiameter + 2;
constexpr std::int32_t kEndPreparationColumns = EPHubThickness + 2;

std::string ColumnLetters(std::int32_t column) {
    std::string letters;
    for (std::int32_t rest = column + 1; rest > 0; rest = (rest - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
    }
    return letters;
}

[[noreturn]] void Fail(std::string_view workbook, const shared::ExcelSheet& sheet, std::int32_t row,
                       std::int32_t column, std::string_view cause) {
    throw PipingSpecificationError(std::string(workbook) + ", sheet \"" + sheet.Name() + "\", row " +
                                   std::to_string(row + 1) + ", column " + ColumnLetters(column) + ": " +
                                   std::string(cause));
}

std::string_view TypeName(const shared::ExcelValue& value) {
    if (std::holds_alternative<std::string>(value)) {
        return "text";
    }
    if (std::holds_alternative<bool>(value)) {
        return "a truth value";
    }
    return "a date";
}

struct SheetReader {
    const shared::ExcelSheet& Sheet;
    std::string_view Workbook;
    core::IDebugLogger& Log;

    // A number; an empty cell is 0. Any other kind of value is an error naming the cell.
    float Number(std::int32_t row, std::int32_t column) const {
        const auto& value = Sheet.ValueAt(row, column);
        if (std::holds_alternative<std::monostate>(value)) {
            return 0;
        }
        const auto* number = std::get_if<double>(&value);
        if (number == nullptr) {
            const auto text = shared::ExcelElement::ToText(value).value_or(std::string());
            Fail(Workbook, Sheet, row, column,
                 "expected a number, found " + std::string(TypeName(value)) + " \"" + text + "\"");
        }
        const auto result = static_cast<float>(*number);
        if (!std::isfinite(result)) {
            Fail(Workbook, Sheet, row, column,
                 "the number " + shared::ExcelElement::ToText(value).value_or("") + " is out of range");
        }
        return result;
    }

    std::string Text(std::int32_t row, std::int32_t column) const {
        return shared::ExcelElement::ToText(Sheet.ValueAt(row, column)).value_or(std::string());
    }

    float ReadValue(std::int32_t row, std::int32_t column, bool withUnits) const {
        const float value = Number(row, column);
        return withUnits ? ConvertToMeter(value, Text(row, column + 1), Log) : value;
    }

    ValveInfo Valve(std::int32_t row, std::int32_t first) const {
        return {ReadValue(row, first, true), ReadValue(row, first + 2, true), ReadValue(row, first + 4, true),
                ReadValue(row, first + 6, true)};
    }

    // A sheet with data rows must have every column the rows are read from.
    void RequireColumns(std::int32_t columns) const {
        if (Sheet.RowCount() > FirstDataRow && Sheet.ColumnCount() < columns) {
            Fail(Workbook, Sheet, FirstDataRow, Sheet.ColumnCount(),
                 "the column is missing (the sheet has " + std::to_string(Sheet.ColumnCount()) + " of the " +
                     std::to_string(columns) + " columns)");
        }
    }
};

const shared::ExcelSheet& FirstSheet(const shared::ExcelElement& workbook, std::string_view name) {
    if (workbook.Worksheets().empty()) {
        throw PipingSpecificationError(std::string(name) + ": the workbook has no worksheet");
    }
    return workbook.Worksheets().front();
}

std::shared_ptr<shared::ExcelElement> Open(std::span<const std::uint8_t> bytes) {
    return shared::ExcelWrapper::OpenAny(bytes);
}

// The sizes by NPD, so that each end-preparation row finds its entry in logarithmic time: the first
// entry within 0.0001 of the NPD, as GetInfoByNPD gives it.
class EntriesByNpd {
public:
    explicit EntriesByNpd(std::vector<PipingDiameter>& entries) : _entries(entries) {
        _order.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            _order.emplace_back(entries[i].NPD, i);
        }
        std::sort(_order.begin(), _order.end());
    }

    PipingDiameter* Find(float npd) const {
        // A wider window than the match, so that rounding at its edges loses no entry; the test decides.
        auto it = std::lower_bound(_order.begin(), _order.end(), std::pair(npd - 2 * kZero, std::size_t{0}));
        std::size_t first = _entries.size();
        for (; it != _order.end() && it->first < npd + 2 * kZero; ++it) {
            if (std::abs(it->first - npd) < kZero) {
                first = std::min(first, it->second);
            }
        }
        return first < _entries.size() ? &_entries[first] : nullptr;
    }

private:
    std::vector<PipingDiameter>& _entries;
    std::vector<std::pair<float, std::size_t>> _order;
};

void ReadDefaultEndPreparations(PipingSpecification& specification, core::IDebugLogger& log) {
    ReadEndPreporations(SheetFromTable("Endpreps", DefaultEndpreps(), FirstDataRow),
                        "the built-in end preparations", specification, log);
}

}  // namespace

float ConvertToMeter(float value, std::string_view units, core::IDebugLogger& log) {
    const std::string unit = base::Ascii::Lower(base::Ascii::Trim(units));
    if (unit == "mm") {
        return value / 1000;
    }
    if (unit == "m") {
        return value;
    }
    if (unit == "cm") {
        return value / 100;
    }
    if (unit == "in" || unit == "inch") {
        return value * 0.0254F;
    }
    log.LogWarning("Unknown specification units:" + std::string(units));
    return value;
}

void ReadBaseData(const shared::ExcelSheet& sheet, std::string_view workbook,
                  PipingSpecification& specification, core::IDebugLogger& log) {
    const SheetReader reader{sheet, workbook, log};
    reader.RequireColumns(kBaseColumns);
    for (std::int32_t row = FirstDataRow; row < sheet.RowCount(); ++row) {
        const std::string name(base::Ascii::Trim(reader.Text(row, NameColumn)));
        if (name.empty()) {
            continue;
        }
        const float diameter = reader.ReadValue(row, DiameterColumn, true);
        if (std::abs(diameter) < kZero) {
            continue;
        }
        PipingDiameter entry;
        entry.SpaceBetweenFlanges = 0.002F;
        entry.NPD = reader.ReadValue(row, NPDColumn, false);
        entry.Name = name;
        entry.Diameter = diameter;
        entry.FlangeLength = reader.ReadValue(row, FlangeLengthColumn, true);
        entry.FlangeDiameter = reader.ReadValue(row, FlangeDiameterColumn, true);
        entry.FlangeThickness = reader.ReadValue(row, FlangeThicknessColumn, true);
        entry.TNodePartLength = reader.ReadValue(row, TNodePartLengthColumn, true);
        entry.ElbowRadius = reader.ReadValue(row, ElbowRadiusColumn, true);
        entry.GateValveInfo = reader.Valve(row, GateValveLength);
        entry.BallValveInfo = reader.Valve(row, BallValveLength);
        specification.NPDs.push_back(std::move(entry));
    }
}

void ReadEndPreporations(const shared::ExcelSheet& sheet, std::string_view workbook,
                         PipingSpecification& specification, core::IDebugLogger& log) {
    const SheetReader reader{sheet, workbook, log};
    reader.RequireColumns(kEndPreparationColumns);
    const EntriesByNpd entries(specification.NPDs);
    for (std::int32_t row = FirstDataRow; row < sheet.RowCount(); ++row) {
        PipingDiameter* entry = entries.Find(reader.ReadValue(row, NPDColumn, false));
        if (entry == nullptr) {
            continue;
        }
        const float boltedDiameter = reader.ReadValue(row, EPFlangeDiameterColumn, true);
        const float boltedThickness = reader.ReadValue(row, EPFlangeThicknessColumn, true);
        if (std::abs(boltedDiameter) >= kZero && std::abs(boltedThickness) >= kZero) {
            entry->BoltedParams =
                std::make_shared<const BoltedEnd>(BoltedEnd{boltedDiameter, boltedThickness});
        }
        const float hubDiameter = reader.ReadValue(row, EPHubOutsideDiameter, true);
        const float hubThickness = reader.ReadValue(row, EPHubThickness, true);
        if (std::abs(hubDiameter) >= kZero && std::abs(hubThickness) >= kZero) {
            entry->FemaleParams = std::make_shared<const FemaleEnd>(FemaleEnd{hubDiameter, hubThickness});
        }
    }
}

PipingSpecification LoadFromXls(std::span<const std::uint8_t> data, std::span<const std::uint8_t> enpPreps,
                                core::IDebugLogger& log, std::string_view dataName,
                                std::string_view enpPrepsName) {
    PipingSpecification specification;
    const auto base = Open(data);
    ReadBaseData(FirstSheet(*base, dataName), dataName, specification, log);
    if (enpPreps.empty()) {
        ReadDefaultEndPreparations(specification, log);
    } else {
        const auto ends = Open(enpPreps);
        ReadEndPreporations(FirstSheet(*ends, enpPrepsName), enpPrepsName, specification, log);
    }
    return specification;
}

PipingSpecification LoadDefault(core::IDebugLogger& log) {
    PipingSpecification specification;
    ReadBaseData(SheetFromTable("Measurements", DefaultMeasurements(), FirstDataRow),
                 "the built-in measurements", specification, log);
    ReadDefaultEndPreparations(specification, log);
    return specification;
}

PipingSpecification LoadDefaultWithEndPreparations(std::span<const std::uint8_t> enpPreps,
                                                   core::IDebugLogger& log, std::string_view enpPrepsName) {
    PipingSpecification specification;
    ReadBaseData(SheetFromTable("Measurements", DefaultMeasurements(), FirstDataRow),
                 "the built-in measurements", specification, log);
    const auto ends = Open(enpPreps);
    ReadEndPreporations(FirstSheet(*ends, enpPrepsName), enpPrepsName, specification, log);
    return specification;
}

shared::ExcelSheet SheetFromTable(std::string_view name, std::string_view table, std::int32_t firstRow) {
    shared::ExcelSheet sheet{std::string(name)};
    std::int32_t row = firstRow;
    while (!table.empty()) {
        const auto end = table.find('\n');
        std::string_view line = table.substr(0, end);
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::int32_t column = 0;
        for (std::size_t start = 0;; ++column) {
            const auto tab = line.find('\t', start);
            const std::string_view cell =
                line.substr(start, tab == std::string_view::npos ? tab : tab - start);
            if (!cell.empty()) {
                double number = 0;
                const auto [last, error] = std::from_chars(cell.data(), cell.data() + cell.size(), number);
                if (error == std::errc() && last == cell.data() + cell.size()) {
                    sheet.SetValue(row, column, number);
                } else {
                    sheet.SetValue(row, column, std::string(cell));
                }
            }
            if (tab == std::string_view::npos) {
                break;
            }
            start = tab + 1;
        }
        ++row;
    }
    return sheet;
}

}  // namespace qzr::sketches::piping::PipingSpecificationLoader
