/*
 * Converts lengths between metres, the internal unit, and the unit the user has chosen, and prints
 * them with a label. The chosen unit is looked up on each call, first in the GUI state and then in
 * a process-wide fallback. Conversion to the user's unit multiplies by a units-per-metre factor
 * and rounds for display; conversion back divides and does not round. A unit without a factor
 * yields zero.
 */
#include "core/units/UnitSystemConverter.h"

#include <array>
#include <cmath>

#include "core/state/ConfigKey.h"
#include "core/state/GuiStateHandler.h"
#include "core/logging/IDebugLogger.h"
#include "math/text/NumberText.h"

namespace qzr::core {

namespace {

// ToString indexes this table by the enum's number, so entries must stay in numeric order without
// gaps.
constexpr std::array<EnumName, 7> kUnitNames{{
    {0, "Undefined"},
    {1, "m"},
    {2, "mm"},
    {3, "in"},
    {4, "ft"},
    {5, "yd"},
    {6, "dft"},
}};

struct UnitFactor {
    UnitType unit;
    std::string_view key;
    double factor;
};

// Units per metre. Undefined has no entry, which is how Factor comes to return nothing for it. The
// entries ft and dft share a factor and differ in how they are printed.
constexpr std::array<UnitFactor, 6> kFactors{{
    {UnitType::m, "m", 1.0},
    {UnitType::mm, "mm", 1000.0},
    {UnitType::in, "in", 39.3701},
    {UnitType::ft, "ft", 3.28084},
    {UnitType::yd, "yd", 1.09361},
    {UnitType::dft, "dft", 3.28084},
}};

// The fallback when there is no GUI state or its value does not convert to a unit; it starts as
// metres.
UnitType& CurrentUnit() {
    static UnitType unit = UnitType::m;
    return unit;
}

int DecimalsOf(UnitType unit) {
    switch (unit) {
        case UnitType::m:
        case UnitType::dft:
            return 3;
        case UnitType::mm:
            return 0;
        default:
            return 2;
    }
}

struct FeetAndInches {
    double feet;
    double inches;  // rounded to one decimal
};

// Whole feet and the rest in inches, carried so that 11.96 inches do not show as "12.0".
FeetAndInches SplitFeet(double metres) {
    const double feet = metres * 3.28084;
    double whole = std::trunc(feet);
    double inches = math::RoundHalfEven(std::fabs(feet - whole) * 12.0, 1);
    // Rounding can reach a full foot: 3.657 m is 11.998 ft, whose rest is 11.98 in and rounds to
    // 12.0, so the result becomes 12 ft 0.0 in. The carry moves away from zero for negative
    // lengths.
    if (inches >= 12.0) {
        whole += feet < 0.0 ? -1.0 : 1.0;
        inches = 0.0;
    }
    return {whole, inches};
}

std::string WholeNumber(double value) {
    // "-0" would read oddly in a label.
    return math::FormatDouble(value == 0.0 ? 0.0 : value, "F0");
}

}  // namespace

std::span<const EnumName> EnumNames(UnitType) {
    return kUnitNames;
}

std::string_view ToString(UnitType unit) {
    // A negative enum value turns into a huge index here, so it fails the bounds check and gives
    // empty text.
    const auto index = static_cast<std::size_t>(unit);
    return index < kUnitNames.size() ? kUnitNames[index].name : std::string_view{};
}

UnitType UnitSystemConverter::Unit() {
    // The GUI state is where configuration files and the settings panel put the user's choice.
    if (const auto* store = GuiStateHandler::Instance()) {
        if (const auto unit = store->Get(ConfigKey::GlobalMeasureUnit).ConvertTo<UnitType>()) {
            return *unit;
        }
    }
    return CurrentUnit();
}

void UnitSystemConverter::SetUnit(UnitType unit) {
    // Both places are written, so the choice still holds through the fallback if the GUI state is
    // absent later. The state receives the unit's name as text.
    CurrentUnit() = unit;
    if (auto* store = GuiStateHandler::Instance()) {
        store->Set(ConfigKey::GlobalMeasureUnit, std::string(ToString(unit)));
    }
}

std::optional<double> UnitSystemConverter::Factor(UnitType unit) {
    for (const auto& entry : kFactors) {
        if (entry.unit == unit) {
            return entry.factor;
        }
    }
    return std::nullopt;
}

double UnitSystemConverter::ConvertToInternalUnit(double value, std::string_view unitText) {
    for (const auto& entry : kFactors) {
        if (entry.key == unitText) {
            return value / entry.factor;
        }
    }
    // An unknown key leaves the number unchanged, which amounts to reading it as metres. Matching
    // is exact, so "MM" ends up here.
    Logger().LogError("Not supported unit key: " + std::string(unitText));
    return value;
}

double UnitSystemConverter::ConvertToUserDefinedUnitDouble(double metres) {
    const UnitType unit = Unit();
    const auto factor = Factor(unit);
    if (!factor) {
        return 0.0;
    }
    // The result is meant for display: 1.23456 m in mm is 1234.56 and becomes 1235, so converting
    // it back gives 1.235 m.
    return math::RoundHalfEven(metres * *factor, DecimalsOf(unit));
}

double UnitSystemConverter::ConvertUIUnitToInternalUnit(double value) {
    const auto factor = Factor(Unit());
    if (!factor) {
        return 0.0;
    }
    return value / *factor;
}

std::string UnitSystemConverter::ConvertToUserDefinedUnitString(double metres) {
    const UnitType unit = Unit();
    const double value = ConvertToUserDefinedUnitDouble(metres);
    switch (unit) {
        case UnitType::m:
            return math::FormatDouble(value, "F3") + "m";
        case UnitType::mm:
            return WholeNumber(value) + "mm";
        case UnitType::in:
        case UnitType::yd:
            return math::FormatDouble(value, "F3") + std::string(ToString(unit));
        case UnitType::ft: {
            // Splits the original metres instead of value, because feet rounded to two decimals
            // move in steps of 0.12 in, coarser than the tenth of an inch shown.
            const auto split = SplitFeet(metres);
            return WholeNumber(split.feet) + " " + math::FormatDouble(split.inches, "F1") + "in";
        }
        case UnitType::dft:
            // The label is written out because the unit's own name would print as "dft".
            return math::FormatDouble(value, "F3") + "ft";
        default:
            return "0" + std::string(ToString(unit));
    }
}

// Chooses the unit and rounds as ConvertToUserDefinedUnitString does, but with other spacing and
// number formats, so the two texts are not interchangeable.
std::string UnitSystemConverter::GenerateOutputDependingOnUnit(double metres) {
    const UnitType unit = Unit();
    const double value = ConvertToUserDefinedUnitDouble(metres);
    switch (unit) {
        case UnitType::m:
            return math::FormatDouble(value, "0.000") + " m";
        case UnitType::mm:
            return WholeNumber(value) + " mm";
        case UnitType::ft: {
            const auto split = SplitFeet(metres);
            return WholeNumber(split.feet) + "ft " + math::FormatDouble(split.inches) + "in";
        }
        case UnitType::dft:
            return math::FormatDouble(value, "0.000") + "ft";
        case UnitType::in:
        case UnitType::yd:
            return math::FormatDouble(value) + std::string(ToString(unit));
        // Reached for Undefined, giving "0Undefined", and for numbers outside the enum, whose name
        // is empty, giving "0".
        default:
            return "0" + std::string(ToString(unit));
    }
}

}  // namespace qzr::core
