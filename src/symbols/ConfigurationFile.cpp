/*
 * Reads a configuration workbook into static tables that other code shares: units, reserved words,
 * symbol attributes, piping ports and aspects. Load runs one reader per sheet in a fixed order,
 * since the port sheets look up codes stored by the mapping sheet and the view styles add to
 * tables that the aspect codes reset. A missing sheet of units, aspects or view styles, or of
 * attributes in a full load, ends the load with false, while missing port sheets are skipped.
 * Codes that cannot be resolved throw. Tables filled before a failure keep their new content.
 */
#include "symbols/ConfigurationFile.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/expressions/Converter.h"
#include "math/shapes/Aspect.h"
#include "math/symbols/Base.h"
#include "math/units/Units.h"
#include "shared/spreadsheet/Range.h"
#include "shared/spreadsheet/Worksheet.h"
#include "symbols/CellText.h"
#include "symbols/SymbolText.h"

namespace qzr::symbols {

// One text with a space on both sides of each word, such as " if then ", and a single space when
// there is none after a full load.
std::string ConfigurationFile::BlueKeywords;
std::vector<std::string> ConfigurationFile::ReservedWords;
// AddSymbolAttribute keeps this free of entries that are equal by its comparer.
std::vector<SymbolProperty> ConfigurationFile::SymbolAttributes;

namespace {

using shared::workbook::ValueArray;
using shared::workbook::Worksheet;

// The used rectangle of a sheet as a two-dimensional array (an empty sheet gives 0 × 0).
ValueArray UsedArray(const Worksheet& sheet) {
    // The value may be empty, a single cell, or an array of one or two dimensions. All are brought
    // to two dimensions counted from 1, so that the readers need only one way of indexing.
    const auto value = sheet.UsedRange()->Value();
    if (const auto* array = std::get_if<ValueArray>(&value)) {
        if (array->Rank() == 2) {
            return *array;
        }
        // A one-dimensional array of n values becomes n rows of one column: its third value lands
        // at (3, 1).
        ValueArray column(array->GetLength(0), 1);
        for (std::int32_t i = 1; i <= array->GetLength(0); ++i) {
            if (const auto& value = (*array)(i); !std::holds_alternative<std::monostate>(value)) {
                column(i, 1) = value;
            }
        }
        return column;
    }
    if (std::holds_alternative<std::monostate>(value)) {
        return ValueArray(0, 0);
    }
    ValueArray single(1, 1);
    std::visit(
        [&](const auto& v) {
            // The lambda is compiled for every alternative, the array included, and an array
            // cannot be stored in a cell. At run time arrays have already returned above.
            if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, ValueArray>) {
                single(1, 1) = v;
            }
        },
        value);
    return single;
}

// Positions outside the array give the default, and the row loops below depend on it: reading past
// the last row yields "" and ends them without a length check.
std::string Value(const ValueArray& array, std::int32_t row, std::int32_t column,
                  const std::string& defaultValue = {}) {
    return ConfigurationFile::GetValue(array, row, column, defaultValue);
}

bool GetUnits(shared::workbook::Workbook& workbook) {
    auto sheet = workbook.Worksheets()["Units"];
    if (sheet == nullptr) {
        return false;
    }
    // Set before the loop, which dereferences it to append. The symbols "m" and "mm" turn it into
    // " deg m mm ".
    math::Base::UnitKeywords = " deg ";
    const auto cells = UsedArray(*sheet);
    bool angleBaseSet = false;
    // Units start in row 4 and end at the first row with nothing in column 2; rows after such a
    // gap are not read.
    for (std::int32_t row = 4; !Value(cells, row, 2).empty(); ++row) {
        math::UnitOfMeasure unit;
        unit.SetPhysicalQuantity(Value(cells, row, 2));
        unit.SetSpace(Value(cells, row, 4));
        unit.SetSymbol(Value(cells, row, 5));
        *math::Base::UnitKeywords += unit.Symbol() + " ";
        unit.SetName(Value(cells, row, 6));
        unit.SetAddendum(Value(cells, row, 8, "0"));
        unit.SetFactor(Value(cells, row, 9, "1"));
        if (unit.PhysicalQuantity() == "plane angle") {
            // Only the first plane angle row names the base unit. The flag is set even if its
            // column 11 is blank and "rad" is taken, so later rows cannot change it.
            if (!angleBaseSet) {
                math::Base::PlaneAngleSiBaseUnit = Value(cells, row, 11, "rad");
                angleBaseSet = true;
            }
            math::Base::PlaneAngleSpacesAndUnitSigns.push_back(unit.Space() + unit.Symbol());
        }
        // Any text other than "0" marks the unit as standard; a blank cell does not.
        const auto standard = Value(cells, row, 13);
        unit.SetStandard(!standard.empty() && standard != "0");
        // The unit is moved away here, so everything that needs its symbol or quantity has to come
        // before.
        math::Units::Add(std::move(unit));
    }
    return true;
}

// The sheet is optional: without it the blue keywords are a single space and only the two signs at
// the end are added.
void GetReservedWords(shared::workbook::Workbook& workbook) {
    ConfigurationFile::BlueKeywords = " ";
    if (auto sheet = workbook.Worksheets()["ReservedWords"]) {
        // The list ends at the first blank cell in column 1, and at row 1000 at the latest, which
        // allows 999 words.
        for (std::int32_t row = 2; row <= 1000; ++row) {
            const auto word = text::Trim(CellText(*sheet, row, 1));
            if (word.empty()) {
                break;
            }
            ConfigurationFile::ReservedWords.push_back(word);
            // The comparison is exact apart from surrounding blanks, so "Blue" does not count.
            if (text::Trim(CellText(*sheet, row, 4)) == "blue") {
                ConfigurationFile::BlueKeywords += word + " ";
            }
        }
    }
    ConfigurationFile::ReservedWords.push_back("'");
    ConfigurationFile::ReservedWords.push_back("=");
}

bool GetAttributes(shared::workbook::Workbook& workbook) {
    auto sheet = workbook.Worksheets()["Attributes"];
    if (sheet == nullptr) {
        return false;
    }
    const auto cells = UsedArray(*sheet);
    // Column 2 decides where the table ends; the other columns may be blank and are then stored as
    // empty text.
    for (std::int32_t row = 2; !Value(cells, row, 2).empty(); ++row) {
        SymbolProperty property;
        property.SkelvanePath = Value(cells, row, 1);
        property.InterfaceName = Value(cells, row, 2);
        property.CategoryName = Value(cells, row, 3);
        property.AttributeName = Value(cells, row, 4);
        property.AttributeUserName = Value(cells, row, 5);
        property.TypeName = Value(cells, row, 6);
        property.UnitsType = Value(cells, row, 7);
        property.PrimaryUnits = Value(cells, row, 8);
        property.CodeList = Value(cells, row, 9);
        property.CodeListTableNamespace = Value(cells, row, 10);
        property.OnPropertyPage = Value(cells, row, 11);
        property.AttReadOnly = Value(cells, row, 12);
        property.SymbolParameter = Value(cells, row, 13);
        // A row equal to an earlier one by the comparer is dropped without an error, so the first
        // one counts.
        ConfigurationFile::AddSymbolAttribute(std::move(property));
    }
    return true;
}

// A sheet whose first row names its columns.
class HeaderSheet {
public:
    HeaderSheet(const Worksheet& sheet, std::initializer_list<std::string_view> expected)
        : _cells(UsedArray(sheet)) {
        // Expected names first point at the last column, and the header row then overwrites those
        // it contains. An expected name the header lacks therefore reads the last column instead
        // of throwing: in a sheet of 12 columns it reads column 12. Filling in the other order
        // would overwrite the real positions.
        const auto last = _cells.GetLength(1);
        for (auto name : expected) {
            _columns[std::string(name)] = last;
        }
        for (std::int32_t column = 1; column <= last; ++column) {
            const auto name = Value(_cells, 1, column);
            if (!name.empty()) {
                // When a heading occurs twice, the rightmost column counts.
                _columns[name] = column;
            }
        }
    }

    // Throws only for a name that is neither expected nor in the header. A blank cell in a known
    // column gives the default.
    std::string Get(std::int32_t row, const std::string& name, const std::string& defaultValue) const {
        const auto it = _columns.find(name);
        if (it == _columns.end()) {
            throw base::FormatError("The port sheet has no column \"" + name + "\"");
        }
        return Value(_cells, row, it->second, defaultValue);
    }
    std::string ByColumn(std::int32_t row, std::int32_t column) const { return Value(_cells, row, column); }

private:
    ValueArray _cells;
    std::map<std::string, std::int32_t> _columns;
};

void GetPipingPortMappings(shared::workbook::Workbook& workbook) {
    auto sheet = workbook.Worksheets()["PipingPortMapping"];
    if (sheet == nullptr) {
        return;
    }
    const HeaderSheet cells(*sheet, {"Parameter", "Value", "CodelistValue"});
    for (std::int32_t row = 2; !cells.ByColumn(row, 1).empty(); ++row) {
        // The key joins parameter and value, so "EndStandard" and "5" are stored under
        // "EndStandard_5", the form GetPortSheet asks for. A later row with the same key replaces
        // the earlier one.
        math::Base::PipingPortCodeListMappings[cells.Get(row, "Parameter", "") + "_" +
                                               cells.Get(row, "Value", "")] =
            cells.Get(row, "CodelistValue", "");
    }
}

// The column names of the fields that differ between the port sheets.
struct PortColumns {
    const char* sheet;
    // The class itself, stored in each mapping of the sheet, and not a column name like its
    // neighbours.
    const char* terminationClass;
    const char* flangeOrHubOutsideDiameter;
    const char* flangeOrHubThickness;
    const char* flangeOrMechanicalGrooveWidth;
    const char* flangeProjection;  // null: the conditional rule
    const char* flangeProjectionOrSocketOffset;
    const char* pipingOutsideDiameter;
    const char* raisedFaceOrSocketDiameter;
    const char* seatingDepth;  // null: the conditional rule
    const char* seatingOrGrooveOrSocketDepth;
    const char* wallThicknessOrGrooveSetback;
};

// There is no default: a blank cell asks for a key such as "EndStandard_", which must be in the
// mapping sheet too, or the load ends with an exception.
std::string CodeListLookup(const std::string& key) {
    const auto it = math::Base::PipingPortCodeListMappings.find(key);
    if (it == math::Base::PipingPortCodeListMappings.end()) {
        throw base::FormatError("The piping port code list has no entry \"" + key + "\"");
    }
    return it->second;
}

void GetPortSheet(shared::workbook::Workbook& workbook, const PortColumns& c) {
    auto sheet = workbook.Worksheets()[c.sheet];
    if (sheet == nullptr) {
        return;
    }
    // The expected names become string views, which must not be made from a null pointer, so a
    // null column is replaced by the general name.
    const auto or_ = [](const char* name, const char* fallback) { return name != nullptr ? name : fallback; };
    const HeaderSheet cells(*sheet, {"Name",
                                     "EndPractice",
                                     "EndPreparation",
                                     "EndStandard",
                                     c.flangeOrHubOutsideDiameter,
                                     c.flangeOrHubThickness,
                                     c.flangeOrMechanicalGrooveWidth,
                                     or_(c.flangeProjection, "FlangeProjection"),
                                     c.flangeProjectionOrSocketOffset,
                                     "FlowDirection",
                                     "ID",
                                     "LinerThicknessAtFaceOfFlange",
                                     "LinerThicknessAtInsideDiameter",
                                     "NPD",
                                     "NPDUnitType",
                                     "PipingInsideDiameter",
                                     c.pipingOutsideDiameter,
                                     "PipingPointBasis",
                                     "PortIndex",
                                     "PressureRating",
                                     c.raisedFaceOrSocketDiameter,
                                     "RatingPractice",
                                     "ReinforcedWallThickness",
                                     "SchedulePractice",
                                     "ScheduleThickness",
                                     or_(c.seatingDepth, "SeatingDepth"),
                                     c.seatingOrGrooveOrSocketDepth,
                                     "TerminationClass",
                                     "TerminationSubClass",
                                     c.wallThicknessOrGrooveSetback});
    // Default for blank lengths; it carries its unit like the other length texts.
    const std::string mm = "0 mm";
    for (std::int32_t row = 2; !cells.ByColumn(row, 2).empty(); ++row) {
        math::PipingPortMapping m;
        // The sheet's own TerminationClass matters only where a column is null. Where both columns
        // are named, it is not read and the rule is off.
        const bool class5 = [&] {
            return c.flangeProjection == nullptr || c.seatingDepth == nullptr
                       ? cells.Get(row, "TerminationClass", "0") == "5"
                       : false;
        }();
        m.Name = cells.Get(row, "Name", "");
        m.EndPractice = cells.Get(row, "EndPractice", "0");
        m.EndPreparation = CodeListLookup("EndPreparation_" + cells.Get(row, "EndPreparation", ""));
        m.EndStandard = CodeListLookup("EndStandard_" + cells.Get(row, "EndStandard", ""));
        m.FlangeOrHubOutsideDiameter = cells.Get(row, c.flangeOrHubOutsideDiameter, mm);
        m.FlangeOrHubThickness = cells.Get(row, c.flangeOrHubThickness, mm);
        m.FlangeOrMechanicalGrooveWidth = cells.Get(row, c.flangeOrMechanicalGrooveWidth, mm);
        // A named column is read directly. With null, a row of class "5" takes the combined column
        // and any other row gets "0 mm": an offset of "3 mm" is used for class 5 and ignored for
        // class 10. SeatingDepth follows the same pattern.
        m.FlangeProjection = c.flangeProjection != nullptr ? cells.Get(row, c.flangeProjection, mm)
                             : class5 ? cells.Get(row, "FlangeProjectionOrSocketOffset", mm)
                                      : mm;
        m.FlangeProjectionOrSocketOffset = cells.Get(row, c.flangeProjectionOrSocketOffset, mm);
        // Fixed for each port, whatever the sheet's FlowDirection column contains;
        // PipingPointBasis is fixed in the same way.
        m.FlowDirection = "3";
        m.ID = cells.Get(row, "ID", "0");
        m.LinerThicknessAtFaceOfFlange = cells.Get(row, "LinerThicknessAtFaceOfFlange", mm);
        m.LinerThicknessAtInsideDiameter = cells.Get(row, "LinerThicknessAtInsideDiameter", mm);
        m.NPD = cells.Get(row, "NPD", "0");
        m.NPDUnitType = cells.Get(row, "NPDUnitType", "mm");
        m.PipingInsideDiameter = cells.Get(row, "PipingInsideDiameter", mm);
        m.PipingOutsideDiameter = cells.Get(row, c.pipingOutsideDiameter, mm);
        m.PipingPointBasis = "15";
        m.PortIndex = cells.Get(row, "PortIndex", "0");
        // The apostrophe is part of the stored text: "150" becomes "'150" and a blank cell "'0".
        m.PressureRating = "'" + cells.Get(row, "PressureRating", "0");
        m.RaisedFaceOrSocketDiameter = cells.Get(row, c.raisedFaceOrSocketDiameter, mm);
        m.RatingPractice = cells.Get(row, "RatingPractice", "0");
        m.ReinforcedWallThickness = cells.Get(row, "ReinforcedWallThickness", mm);
        m.SchedulePractice = cells.Get(row, "SchedulePractice", "0");
        m.ScheduleThickness = cells.Get(row, "ScheduleThickness", "0");
        m.SeatingDepth = c.seatingDepth != nullptr ? cells.Get(row, c.seatingDepth, mm)
                         : class5                  ? cells.Get(row, "SeatingOrGrooveOrSocketDepth", mm)
                                                   : mm;
        m.SeatingOrGrooveOrSocketDepth = cells.Get(row, c.seatingOrGrooveOrSocketDepth, mm);
        // Taken from the sheet's description, not from the row, even when the row's own class has
        // just decided the conditional fields.
        m.TerminationClass = c.terminationClass;
        m.TerminationSubClass = cells.Get(row, "TerminationSubClass", "0");
        m.WallThicknessOrGrooveSetback = cells.Get(row, c.wallThicknessOrGrooveSetback, mm);
        math::Base::PipingPortMappings.insert(std::move(m));
    }
}

// Returns the bit's number, not its value; the callers shift 1 by it.
std::int32_t AspectBit(const std::string& text) {
    const auto trimmed = text::Trim(text);
    if (!math::Helper::IsNumeric(trimmed)) {
        throw base::FormatError("The aspect bit number \"" + text + "\" is not a whole number");
    }
    const double bit = math::Helper::DoubleParseInvariant(trimmed);
    // Converting to a whole number and back exposes fractions: 3.5 becomes 3 and is refused. The
    // limit is 30 because 1 << 31 no longer fits a positive 32-bit integer.
    if (bit != static_cast<double>(static_cast<std::int32_t>(bit)) || bit < 0 || bit > 30) {
        throw base::FormatError("The aspect bit number \"" + text + "\" is not a whole number from 0 to 30");
    }
    return static_cast<std::int32_t>(bit);
}

bool GetAspectCodes(shared::workbook::Workbook& workbook) {
    auto sheet = workbook.Worksheets()["AspectCode"];
    if (sheet == nullptr) {
        return false;
    }
    using math::Aspect;
    // Cleared only once the sheet is known to exist, so a workbook without it leaves the former
    // aspects in place.
    Aspect::List.clear();
    Aspect::Pattern.clear();
    Aspect::Color.clear();
    Aspect::Items.clear();
    std::vector<std::uint8_t> dashed;
    // 16 rounds of 8 bytes make 128, the same length as the solid pattern given to aspect 1.
    for (int i = 0; i < 16; ++i) {
        dashed.insert(dashed.end(), {0x00, 0x00, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0xAA});
    }
    // The keys are bit values, not bit numbers: 16 is bit 4 and 512 is bit 9. All lie below bit
    // 19, where the sheet's own aspects begin, so the two cannot collide.
    const std::pair<std::int32_t, const char*> builtIn[] = {
        {1, "SimplePhysical"}, {16, "DetailedPhysical"},   {32, "Insulation"}, {64, "Operation"},
        {128, "Maintenance"},  {256, "ReferenceGeometry"}, {512, "Centerline"}};
    for (const auto& [value, name] : builtIn) {
        Aspect::List[value] = name;
        Aspect::Pattern[value] = value == 1 ? std::vector<std::uint8_t>(128, 0xFF) : dashed;
        Aspect::Items[value] = {};
    }
    bool started = false;
    for (std::int32_t row = 2; row <= 1000; ++row) {
        const auto marker = text::Trim(CellText(*sheet, row, 1));
        // Tested before the start marker, so an "end" stops the reading even when no "start" came
        // first.
        if (base::Ascii::Lower(marker) == "end") {
            break;
        }
        // Rows up to and including the one marked "start" are passed over, in any letter case.
        // After it, "!" leaves out a single row.
        if (!started) {
            started = base::Ascii::Lower(marker) == "start";
            continue;
        }
        if (marker == "!") {
            continue;
        }
        const auto bitText = text::Trim(CellText(*sheet, row, 4));
        // A blank bit counts as 0 and the row is then ignored below, as are all bits up to 18.
        // Text that is not a whole number still throws.
        const auto bit = AspectBit(bitText.empty() ? "0" : bitText);
        if (bit > 18) {
            // Bit 19 gives the key 524288.
            const std::int32_t value = std::int32_t{1} << bit;
            if (Aspect::List.contains(value)) {
                throw base::ArgumentError("The aspect " + std::to_string(value) + " is entered twice");
            }
            // "Outer Shell" is stored as "OuterShell"; Load uses this form as the key of the
            // parser dictionary.
            Aspect::List[value] = text::Replace(CellText(*sheet, row, 2), " ", "");
            Aspect::Items[value] = {};
        }
    }
    return true;
}

bool GetAspectViewStyles(shared::workbook::Workbook& workbook) {
    auto sheet = workbook.Worksheets()["AspectViewStyle"];
    if (sheet == nullptr) {
        return false;
    }
    for (std::int32_t row = 2; row <= 100; ++row) {
        const auto bitText = text::Trim(CellText(*sheet, row, 1));
        // A blank row is skipped and does not end the table, which is read up to row 100.
        if (bitText.empty()) {
            continue;
        }
        // Any bit from 0 to 30 is accepted, so a row can also replace the pattern of a built-in
        // aspect.
        const std::int32_t value = std::int32_t{1} << AspectBit(bitText);
        const auto channel = [&](std::int32_t column) {
            // Limited before the narrowing to one byte: 300 becomes 255, where the cast alone
            // would wrap it to 44.
            return static_cast<std::uint8_t>(std::clamp(
                math::Helper::IntParseInvariant(text::Trim(CellText(*sheet, row, column))), 0, 255));
        };
        math::Aspect::Pattern[value] = math::Converter::HexToByteArray(text::Trim(CellText(*sheet, row, 2)));
        // Column 3 is passed last, after columns 4 to 6.
        math::Aspect::Color[value] = math::types::Color32(channel(4), channel(5), channel(6), channel(3));
    }
    return true;
}

}  // namespace

// Compares with every stored attribute, so the cost of a load grows with the square of their
// number. Returns false, and stores nothing, when an equal one exists.
bool ConfigurationFile::AddSymbolAttribute(SymbolProperty property) {
    const model::Velqorin::BulkLoadFile::SymbolPropertyComparer comparer;
    for (const auto& existing : SymbolAttributes) {
        if (comparer.Equals(&existing, &property)) {
            return false;
        }
    }
    SymbolAttributes.push_back(std::move(property));
    return true;
}

std::string ConfigurationFile::GetValue(const ValueArray& array, std::int32_t row, std::int32_t column,
                                        const std::string& defaultValue) {
    // The rank is tested first, because the column check needs a second dimension.
    if (array.Rank() != 2 || row < 1 || column < 1 || row > array.GetLength(0) ||
        column > array.GetLength(1)) {
        return defaultValue;
    }
    const auto& value = array(row, column);
    // Only a truly empty cell gives the default. A cell holding just blanks is trimmed to "" and
    // returned as such, even when the default is "0 mm".
    if (std::holds_alternative<std::monostate>(value)) {
        return defaultValue;
    }
    return text::Trim(CellText(value));
}

bool ConfigurationFile::Load(shared::workbook::Workbook& workbook, bool fullLoad) {
    math::Base::ShapeNamesInit();
    math::Units::Clear();
    // Emptied on each load, but filled only by a full one: with fullLoad false the list stays
    // empty.
    SymbolAttributes.clear();
    if (!GetUnits(workbook)) {
        return false;
    }
    if (fullLoad) {
        GetReservedWords(workbook);
        if (!GetAttributes(workbook)) {
            return false;
        }
    }
    // Has to run before the port sheets, whose end preparations and standards are looked up in the
    // table it fills.
    GetPipingPortMappings(workbook);
    // clang-format off
    GetPortSheet(workbook, {"PipingPortsMale", "10", "FlangeOrHubOutsideDiameter", "FlangeOrHubThickness",
        "FlangeOrMechanicalGrooveWidth", nullptr, "FlangeProjectionOrSocketOffset", "PipingOutsideDiameter",
        "RaisedFaceOrSocketDiameter", nullptr, "SeatingOrGrooveOrSocketDepth", "WallThickness"});
    // Names all columns, so the conditional rule is off. One heading feeds two fields:
    // FlangeFaceProjection gives both projections, and SeatingDepth both depths.
    GetPortSheet(workbook, {"PipingPortsBolted", "5", "FlangeOutsideDiameter", "FlangeThickness",
        "FlangeGrooveWidth", "FlangeFaceProjection", "FlangeFaceProjection", "BodyOutsideDiameter",
        "RaisedFaceDiameter", "SeatingDepth", "SeatingDepth", "WallThicknessOrGrooveSetback"});
    // The null entries switch on the class 5 rule for FlangeProjection and SeatingDepth.
    GetPortSheet(workbook, {"PipingPortsFemale", "15", "HubOutsideDiameter", "HubThickness",
        "FlangeOrMechanicalGrooveWidth", nullptr, "SocketOffset", "BodyOutsideDiameter", "SocketDiameter",
        nullptr, "SocketOrThreadDepth", "SocketWallThickness"});
    GetPortSheet(workbook, {"PipingPortsMechanical", "20", "FlangeOrHubOutsideDiameter", "FlangeOrHubThickness",
        "GrooveWidth", nullptr, "FlangeProjectionOrSocketOffset", "PipingOutsideDiameter",
        "RaisedFaceOrSocketDiameter", nullptr, "GrooveDepth", "GrooveSetback"});
    // clang-format on
    if (!GetAspectCodes(workbook) || !GetAspectViewStyles(workbook)) {
        // The view styles are read only after the codes succeeded, and either failure leaves the
        // parser dictionary as it was.
        return false;
    }
    // Rebuilt from the finished aspect list, with names leading to values as text:
    // "SimplePhysical" gives "1".
    math::Base::ParserDictionary.clear();
    for (const auto& [value, name] : math::Aspect::List) {
        math::Base::ParserDictionary[name] = std::to_string(value);
    }
    return true;
}

}  // namespace qzr::symbols
