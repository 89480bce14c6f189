#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/text/Value.h"

namespace qzr::core {

// Length units the user can choose. The text form of a value is its name ("m", "mm", ...); "dft" is
// decimal feet.
enum class UnitType { Undefined = 0, m = 1, mm = 2, in = 3, ft = 4, yd = 5, dft = 6 };

std::span<const EnumName> EnumNames(UnitType);
std::string_view ToString(UnitType unit);

// Converts lengths between the internal unit (the metre) and the unit the user chose for display.
// Main thread only.
class UnitSystemConverter {
public:
    // The unit of all lengths shown: the GUI state GlobalMeasureUnit when the store exists and holds a
    // unit name, else the unit last set (metres at first).
    static UnitType Unit();
    // Makes the type the unit of all shown lengths and writes its name to the GUI state
    // GlobalMeasureUnit (when the store exists).
    static void SetUnit(UnitType unit);

    // Units per metre; none for Undefined.
    static std::optional<double> Factor(UnitType unit);

    // value / factor of the unit key ("m", "mm", "in", "ft", "yd", "dft"; case-sensitive). An unknown key
    // is logged as an error and the value comes back unchanged.
    static double ConvertToInternalUnit(double value, std::string_view unitText);
    // Metres in the current unit, rounded (halves to even) to 3 decimals for m and dft, none for mm and 2
    // for in, ft and yd; 0 when the unit has no factor.
    static double ConvertToUserDefinedUnitDouble(double metres);
    // A value in the current unit, in metres; 0 when the unit has no factor.
    static double ConvertUIUnitToInternalUnit(double value);

    // Label form: "1.235m", "1235mm", "39.370in", "3 3.4in" (whole feet, blank, inches), "3.281ft" for
    // decimal feet; "0" and the name for a unit without factor.
    static std::string ConvertToUserDefinedUnitString(double metres);
    // Measurement form: "1.235 m", "1235 mm", "3ft 3.4in", "3.281ft", "39.37in", "1.09yd".
    static std::string GenerateOutputDependingOnUnit(double metres);
};

}  // namespace qzr::core
