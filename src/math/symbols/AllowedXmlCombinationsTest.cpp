/*
 * Checks the size, the first entry and a repeated pair of the parent and child table, then asks
 * IsAllowed about single pairs.
 */
#include "math/symbols/AllowedXmlCombinations.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qzr::math {
namespace {

TEST(AllowedXmlCombinations, TheTableHoldsItsPairsExactly) {
    const auto list = AllowedXmlCombinations::GetAllowedXmlCombinations();
    EXPECT_EQ(list.size(), 216u);
    EXPECT_EQ(list.front(), (std::pair<std::string, std::string>{"Project", "Settings"}));
    // The pair is listed twice, and the 216 above counts both, so storing the table as a set would
    // change its size.
    EXPECT_EQ(
        std::count(list.begin(), list.end(), std::pair<std::string, std::string>{"HangerPort", "Parameter"}),
        2);
    struct Case {
        const char* parent;
        const char* child;
        bool allowed;
    };
    // "geometry" differs from the allowed "Geometry" only in case, and Box under Geometry is left
    // to the node loader.
    for (const Case& c :
         {Case{"Symbol", "Geometry", true}, Case{"Geometry", "Point", true}, Case{"Geometry", "Box", false},
          Case{"geometry", "Point", false}, Case{"Parameters", "HangerPort", true},
          Case{"HangerPort", "Parameter", true}, Case{"VesselEnd", "LogicalValue", true},
          Case{"AngularHandle", "Geometry", false}}) {
        EXPECT_EQ(AllowedXmlCombinations::IsAllowed(c.parent, c.child), c.allowed)
            << c.parent << " " << c.child;
    }
}

}  // namespace
}  // namespace qzr::math
