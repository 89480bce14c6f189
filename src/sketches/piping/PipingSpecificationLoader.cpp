/*
 * Turns the two piping workbooks, or the built-in tab-separated tables, into one
 * PipingSpecification with its lengths in metres. Built-in tables are first made into an
 * ExcelSheet, so both sources go through the same row reading. Sizes must be read before end
 * preparations, because the latter only attach bolted and female ends to sizes already in the
 * list. A cell of the wrong kind or a missing column ends the read with a PipingSpecificationError
 * that names the place, while an unknown unit is only logged and its number kept as it stands.
 */
#include "sketches/piping/PipingSpecificationLoader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/Ascii.h"
#include "core/jobs/CancellationToken.h"
#include "core/logging/IDebugLogger.h"
#include "shared/spreadsheet/ExcelElement.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "sketches/piping/PipingSpecificationResources.h"

namespace qzr::sketches::piping::PipingSpecificationLoader {

namespace {

// Serves two purposes: a length under 0.0001 m (0.1 mm) counts as not given, and two NPDs closer
// than 0.0001 count as the same size.
constexpr float kZero = 0.0001F;
// The last column each workbook's rows use: the unit of the ball valve's hand wheel diameter, and the unit
// of the female end's thickness.
constexpr std::int32_t kBaseColumns = BallValveHandWheelDiameter + 2;
// Columns count from 0 and a unit sits right after its value, so a value at index 28 has its unit
// at 29 and needs 30 columns.
constexpr std::int32_t kEndPreparationColumns = EPHubThickness + 2;

// Spreadsheet letters have no zero digit, hence the step down by one before each division: 2 gives
// C, 25 gives Z, and 26 starts with rest 27, gives A, leaves rest 1, gives A again and ends as AA.
std::string ColumnLetters(std::int32_t column) {
    std::string letters;
    for (std::int32_t rest = column + 1; rest > 0; rest = (rest - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
    }
    return letters;
}

// Takes indices from 0 and reports them as a spreadsheet shows them: row 5, column 2 becomes "row
// 6, column C". Being noreturn, it lets Number use its pointer after the null check.
[[noreturn]] void Fail(std::string_view workbook, const shared::ExcelSheet& sheet, std::int32_t row,
                       std::int32_t column, std::string_view cause) {
    throw PipingSpecificationError(std::string(workbook) + ", sheet \"" + sheet.Name() + "\", row " +
                                   std::to_string(row + 1) + ", column " + ColumnLetters(column) + ": " +
                                   std::string(cause));
}

// Number calls this only after ruling out empty cells and numbers, so whatever is neither text nor
// a truth value is reported as a date.
std::string_view TypeName(const shared::ExcelValue& value) {
    if (std::holds_alternative<std::string>(value)) {
        return "text";
    }
    if (std::holds_alternative<bool>(value)) {
        return "a truth value";
    }
    return "a date";
}

// The value in metres, or none for a unit that is not known.
std::optional<float> ToMeter(float value, std::string_view units) {
    // Case and outer blanks do not matter: " MM " is read as mm, and 168.3 becomes 0.1683. An
    // empty unit matches nothing below and so counts as unknown.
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
    return std::nullopt;
}

// The unknown units of one sheet, each told once with the number of cells that have it, so that a sheet
// of many rows gives a few lines rather than some for every row. The first causes are named; the rest are
// counted together.
class UnknownUnits {
public:
    // Units are compared as written in the cell, so "ft" and "FT" are separate causes. A cause
    // already named goes on counting after the list is full; only cells with a further unit fall
    // into the common count.
    void Add(std::string_view units) {
        const auto found = std::find_if(_causes.begin(), _causes.end(),
                                        [&](const auto& cause) { return cause.first == units; });
        if (found != _causes.end()) {
            ++found->second;
        } else if (_causes.size() < kNamedCauses) {
            _causes.emplace_back(std::string(units), 1);
        } else {
            ++_others;
        }
    }

    void Tell(std::string_view workbook, core::IDebugLogger& log) const {
        for (const auto& [units, cells] : _causes) {
            log.LogWarning("Unknown specification units:" + units + " (" + Cells(cells) + " of " +
                           std::string(workbook) + ")");
        }
        if (_others > 0) {
            log.LogWarning("Unknown specification units of " + Cells(_others) + " of " +
                           std::string(workbook) + " with other units");
        }
    }

private:
    // Bounds both the list that Add searches for each cell and the log, which gets at most eleven
    // warnings for one sheet.
    static constexpr std::size_t kNamedCauses = 10;

    static std::string Cells(std::size_t count) {
        return std::to_string(count) + (count == 1 ? " cell" : " cells");
    }

    std::vector<std::pair<std::string, std::size_t>> _causes;
    std::size_t _others = 0;
};

// Reads typed values from one sheet for the length of one call. It holds references and a view, so
// the sheet, the workbook name and the log must outlive it.
struct SheetReader {
    const shared::ExcelSheet& Sheet;
    std::string_view Workbook;
    core::IDebugLogger& Log;
    const core::CancellationToken* Stop;
    // Mutable because the const reading methods count unknown units as they go.
    mutable UnknownUnits Unknown;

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
        // The check comes after the narrowing: a double such as 1e300 is finite but does not fit a
        // float, and an infinite length must not get into the specification.
        const auto result = static_cast<float>(*number);
        if (!std::isfinite(result)) {
            Fail(Workbook, Sheet, row, column,
                 "the number " + shared::ExcelElement::ToText(value).value_or("") + " is out of range");
        }
        return result;
    }

    // Accepts a cell of any kind, so a name or unit typed as a number does not fail; a cell
    // without text gives an empty string.
    std::string Text(std::int32_t row, std::int32_t column) const {
        return shared::ExcelElement::ToText(Sheet.ValueAt(row, column)).value_or(std::string());
    }

    // With units, the unit is taken from the next column. An unknown one is counted and the number
    // returned unconverted, so 60.3 "ft" stays 60.3.
    float ReadValue(std::int32_t row, std::int32_t column, bool withUnits) const {
        const float value = Number(row, column);
        if (!withUnits) {
            return value;
        }
        const std::string units = Text(row, column + 1);
        if (const auto metres = ToMeter(value, units)) {
            return *metres;
        }
        Unknown.Add(units);
        return value;
    }

    // The data rows that hold a cell, from the first one on: an empty row gives nothing, so a sheet whose
    // used range reaches far down costs what its cells cost.
    template <typename Action>
    void ForEachDataRow(Action&& action) const {
        for (std::int32_t row = Sheet.NextRowWithCells(FirstDataRow); row < Sheet.RowCount();
             row = Sheet.NextRowWithCells(row + 1)) {
            // Asked before each row, so a stop takes effect within one row. It throws rather than
            // returns, so that a half-read specification is never handed on as a complete one.
            if (Stop != nullptr && Stop->Cancel) {
                throw PipingSpecificationError(std::string(Workbook) + ": the reading was stopped");
            }
            action(row);
        }
        // Reached only when every row has been read; a read that fails or is stopped reports no
        // units.
        Unknown.Tell(Workbook, Log);
    }

    // Four lengths, each followed by its unit, hence steps of two: from column 10 they are at 10,
    // 12, 14 and 16. They fill the fields of ValveInfo in their declared order.
    ValveInfo Valve(std::int32_t row, std::int32_t first) const {
        return {ReadValue(row, first, true), ReadValue(row, first + 2, true), ReadValue(row, first + 4, true),
                ReadValue(row, first + 6, true)};
    }

    // A sheet with data rows must have every column the rows are read from.
    void RequireColumns(std::int32_t columns) const {
        // A sheet with headers only passes and gives no rows. Otherwise the column named is the
        // first one missing: with 8 columns, index 8, shown as I.
        if (Sheet.RowCount() > FirstDataRow && Sheet.ColumnCount() < columns) {
            Fail(Workbook, Sheet, FirstDataRow, Sheet.ColumnCount(),
                 "the column is missing (the sheet has " + std::to_string(Sheet.ColumnCount()) + " of the " +
                     std::to_string(columns) + " columns)");
        }
    }
};

// Only the first worksheet is read. The result refers into the workbook, which the caller must
// keep alive while using it.
const shared::ExcelSheet& FirstSheet(const shared::ExcelElement& workbook, std::string_view name) {
    if (workbook.Worksheets().empty()) {
        throw PipingSpecificationError(std::string(name) + ": the workbook has no worksheet");
    }
    return workbook.Worksheets().front();
}

std::shared_ptr<shared::ExcelElement> Open(std::span<const std::uint8_t> bytes) {
    return shared::ExcelWrapper::OpenAny(bytes);
}

// The sizes by NPD, so that each end-preparation row finds its entry in logarithmic time, however many
// entries share a size: the first entry within 0.0001 of the NPD, as GetInfoByNPD gives it. The entries
// within 0.0001 of a value lie side by side in NPD order, and a table of the smallest entry index of each
// stretch of a power of two in length gives the first of them in one step.
class EntriesByNpd {
public:
    // The index refers to the caller's vector and Find returns pointers into it, so no entry may
    // be added or removed, and no NPD changed, while the index is in use.
    explicit EntriesByNpd(std::vector<PipingDiameter>& entries) : _entries(entries) {
        std::vector<std::pair<float, std::size_t>> order;
        order.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            order.emplace_back(entries[i].NPD, i);
        }
        // Pairs sort by NPD and then by index, so among equal NPDs the earliest entry comes first
        // and is the one kept below. NPDs 100, 50, 100 give the keys 50, 100 with the indices 1,
        // 0.
        std::sort(order.begin(), order.end());
        // Of entries with the same NPD only the first can be found.
        std::vector<std::size_t> first;
        for (const auto& [npd, index] : order) {
            if (_npds.empty() || _npds.back() != npd) {
                _npds.push_back(npd);
                first.push_back(index);
            }
        }
        _smallest.push_back(std::move(first));
        // Each level joins two neighbouring stretches of the level below, half a width apart. Five
        // keys give levels of 5, 4 and 2 positions. With no keys the loop does not run and Find
        // returns null.
        for (std::size_t width = 2; width <= _npds.size(); width *= 2) {
            // This reference is no longer valid once push_back moves the levels, so it is taken
            // anew in each round.
            const auto& below = _smallest.back();
            std::vector<std::size_t> level(_npds.size() - width + 1);
            for (std::size_t i = 0; i < level.size(); ++i) {
                level[i] = std::min(below[i], below[i + width / 2]);
            }
            _smallest.push_back(std::move(level));
        }
    }

    PipingDiameter* Find(float npd) const {
        // |key - npd| < kZero, and key - npd grows with the key.
        const auto begin = std::partition_point(_npds.begin(), _npds.end(),
                                                [npd](float key) { return key - npd <= -kZero; });
        const auto end =
            std::partition_point(begin, _npds.end(), [npd](float key) { return key - npd < kZero; });
        if (begin == end) {
            return nullptr;
        }
        const auto from = static_cast<std::size_t>(begin - _npds.begin());
        const auto count = static_cast<std::size_t>(end - begin);
        std::size_t level = 0;
        // Finds the longest stretch of a power of two that fits into count: for 3 keys it stops at
        // level 1, a stretch of 2.
        while ((std::size_t{2} << level) <= count) {
            ++level;
        }
        const auto& smallest = _smallest[level];
        // Two stretches, one from the start and one up to the end, cover the range. For 3 keys
        // they begin at from and from + 1; the overlap does no harm to a minimum.
        return &_entries[std::min(smallest[from], smallest[from + count - (std::size_t{1} << level)])];
    }

private:
    std::vector<PipingDiameter>& _entries;
    std::vector<float> _npds;
    // Level k: the smallest entry index among 2^k neighbouring NPDs from each position on.
    std::vector<std::vector<std::size_t>> _smallest;
};

void ReadDefaultEndPreparations(PipingSpecification& specification, core::IDebugLogger& log) {
    ReadEndPreporations(SheetFromTable("Endpreps", DefaultEndpreps(), FirstDataRow),
                        "the built-in end preparations", specification, log);
}

}  // namespace

// Unlike the sheet reader, which gathers unknown units, this warns on every call; the value comes
// back unchanged.
float ConvertToMeter(float value, std::string_view units, core::IDebugLogger& log) {
    if (const auto metres = ToMeter(value, units)) {
        return *metres;
    }
    log.LogWarning("Unknown specification units:" + std::string(units));
    return value;
}

// Appends to the sizes already in the specification. If a row fails, the rows before it stay in,
// which is why the loaders below fill a local object that a throw discards.
void ReadBaseData(const shared::ExcelSheet& sheet, std::string_view workbook,
                  PipingSpecification& specification, core::IDebugLogger& log,
                  const core::CancellationToken* stop) {
    const SheetReader reader{sheet, workbook, log, stop, {}};
    reader.RequireColumns(kBaseColumns);
    reader.ForEachDataRow([&](std::int32_t row) {
        const std::string name(base::Ascii::Trim(reader.Text(row, NameColumn)));
        // A row without a name is left out before its numbers are read, so a faulty cell in it
        // raises no error.
        if (name.empty()) {
            return;
        }
        const float diameter = reader.ReadValue(row, DiameterColumn, true);
        // A size needs a diameter of at least 0.1 mm; an empty cell reads as 0 and drops the row.
        if (std::abs(diameter) < kZero) {
            return;
        }
        PipingDiameter entry;
        // The sheet has no column for this gap, so every size gets the same 2 mm.
        entry.SpaceBetweenFlanges = 0.002F;
        // Read without a unit: the cell to its right holds the name, such as "DN150", which would
        // otherwise be taken for one.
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
    });
}

void ReadEndPreporations(const shared::ExcelSheet& sheet, std::string_view workbook,
                         PipingSpecification& specification, core::IDebugLogger& log,
                         const core::CancellationToken* stop) {
    const SheetReader reader{sheet, workbook, log, stop, {}};
    reader.RequireColumns(kEndPreparationColumns);
    // Built once ahead of the rows. The loop changes only the ends of the entries, never their NPD
    // or number, so the index stays valid.
    const EntriesByNpd entries(specification.NPDs);
    reader.ForEachDataRow([&](std::int32_t row) {
        PipingDiameter* entry = entries.Find(reader.ReadValue(row, NPDColumn, false));
        // A row for a size that is not in the list is ignored, and its remaining cells are not
        // checked.
        if (entry == nullptr) {
            return;
        }
        const float boltedDiameter = reader.ReadValue(row, EPFlangeDiameterColumn, true);
        const float boltedThickness = reader.ReadValue(row, EPFlangeThicknessColumn, true);
        // Both lengths must be given: 285 mm and 24 mm make a bolted end, while a zero in either
        // leaves the entry as it was. A later row for the same size replaces the end set by an
        // earlier one.
        if (std::abs(boltedDiameter) >= kZero && std::abs(boltedThickness) >= kZero) {
            entry->BoltedParams =
                std::make_shared<const BoltedEnd>(BoltedEnd{boltedDiameter, boltedThickness});
        }
        const float hubDiameter = reader.ReadValue(row, EPHubOutsideDiameter, true);
        const float hubThickness = reader.ReadValue(row, EPHubThickness, true);
        // Decided apart from the bolted end, so a size can have either, both or neither.
        if (std::abs(hubDiameter) >= kZero && std::abs(hubThickness) >= kZero) {
            entry->FemaleParams = std::make_shared<const FemaleEnd>(FemaleEnd{hubDiameter, hubThickness});
        }
    });
}

PipingSpecification LoadFromXls(std::span<const std::uint8_t> data, std::span<const std::uint8_t> enpPreps,
                                core::IDebugLogger& log, std::string_view dataName,
                                std::string_view enpPrepsName, const core::CancellationToken* stop) {
    PipingSpecification specification;
    // Held in a variable because the sheet passed on refers into this workbook.
    const auto base = Open(data);
    ReadBaseData(FirstSheet(*base, dataName), dataName, specification, log, stop);
    // Empty bytes mean that no end-preparation workbook was given, and the built-in ends are
    // applied to the workbook's sizes.
    if (enpPreps.empty()) {
        ReadDefaultEndPreparations(specification, log);
    } else {
        const auto ends = Open(enpPreps);
        ReadEndPreporations(FirstSheet(*ends, enpPrepsName), enpPrepsName, specification, log, stop);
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

// For a package with end preparations only: the built-in sizes come first, then the workbook's
// rows are matched against them. The stop token reaches only the workbook's rows.
PipingSpecification LoadDefaultWithEndPreparations(std::span<const std::uint8_t> enpPreps,
                                                   core::IDebugLogger& log, std::string_view enpPrepsName,
                                                   const core::CancellationToken* stop) {
    PipingSpecification specification;
    ReadBaseData(SheetFromTable("Measurements", DefaultMeasurements(), FirstDataRow),
                 "the built-in measurements", specification, log);
    const auto ends = Open(enpPreps);
    ReadEndPreporations(FirstSheet(*ends, enpPrepsName), enpPrepsName, specification, log, stop);
    return specification;
}

// Blank lines and lines starting with # take up no sheet row, so data rows follow each other from
// firstRow, and a row named in an error counts sheet rows, not table lines.
shared::ExcelSheet SheetFromTable(std::string_view name, std::string_view table, std::int32_t firstRow) {
    shared::ExcelSheet sheet{std::string(name)};
    std::int32_t row = firstRow;
    while (!table.empty()) {
        const auto end = table.find('\n');
        std::string_view line = table.substr(0, end);
        // The last line may lack a newline. Without this case npos + 1 would wrap to 0 and the
        // loop would never end.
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
            // An empty cell stays unset but still uses up its column, so the values after it keep
            // their places.
            if (!cell.empty()) {
                double number = 0;
                const auto [last, error] = std::from_chars(cell.data(), cell.data() + cell.size(), number);
                // A cell is a number only if all of it parses: "60.3" does, while "3/4" stops
                // after the 3 and stays text, as does "DN50".
                if (error == std::errc() && last == cell.data() + cell.size()) {
                    sheet.SetValue(row, column, number);
                } else {
                    sheet.SetValue(row, column, std::string(cell));
                }
            }
            // Leaves after the last cell, before start would be computed from npos.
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
