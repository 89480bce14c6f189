#include "math/shapes/TreeCell.h"

#include <gtest/gtest.h>

#include "math/shapes/Aspect.h"
#include "math/units/Units.h"

namespace qzr::math {
namespace {

struct DisplayCase {
    const char* value;
    const char* quantity;
    const char* format;
    const char* unit;
    const char* shown;
    const char* status;
};

TEST(TreeCell, FormattedValueShowsTheValueInItsUnit) {
    Units::Clear();
    UnitOfMeasure mm;
    mm.SetPhysicalQuantity("length");
    mm.SetSymbol("mm");
    mm.SetFactor("0.001");
    Units::Add(mm);
    Aspect::List[1] = "SimplePhysical";
    const DisplayCase cases[] = {
        {"1.23456", "length", "0.000", "m", "1.235 m", ""},
        {"0.5", "length", "0", "mm", "500 mm", ""},
        {"Error: Division by Zero", "length", "0.000", "m", "Error: Division by Zero", "!"},
        {"", "Distance", "0.000", "m", "Formula not solvable", "!"},
        {"1", "Aspect", "", "", "SimplePhysical", ""},
        {"4", "Aspect", "", "", "Unknown aspect", "!"},
        {"-1", "logical value", "", "", "True", ""},
        {"0", "logical value", "", "", "False", ""},
        {"2", "area", "0.0", "m^2", "2.0 m\u00b2", ""},
        {"3", "speed", "0", "m*s^(-1)", "3 m\u00b7s-\u00b9", ""},
    };
    for (const auto& c : cases) {
        TreeCell cell;
        cell.SetNumericValue(c.value);
        cell.Quantity = c.quantity;
        cell.NumberFormat = c.format;
        cell.Space = " ";
        cell.Symbol = c.unit;
        cell.Status = "?";
        EXPECT_EQ(cell.FormattedValue(), c.shown) << c.value << " " << c.quantity;
        EXPECT_EQ(cell.Status, c.status) << c.value << " " << c.quantity;
    }
    TreeCell notAnAspect;
    notAnAspect.SetNumericValue("1.5");
    notAnAspect.Quantity = "Aspect";
    EXPECT_ANY_THROW(notAnAspect.FormattedValue());
    Aspect::List.clear();
    Units::Clear();
}

}  // namespace
}  // namespace qzr::math
