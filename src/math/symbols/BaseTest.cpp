/*
 * Checks the shape name order, the defaults of the shared interpreter state and the case-blind
 * port mapping comparer, alone and inside the shared set.
 */
#include "math/symbols/Base.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qzr::math {
namespace {

TEST(Base, ShapeNamesFollowTheShapeCounterOrder) {
    Base::ShapeNamesInit();
    EXPECT_EQ(Base::ShapeNames[0], "Box");
    // Samples from the start, the middle and the end reveal a name inserted or dropped anywhere
    // before the last entry.
    EXPECT_EQ(Base::ShapeNames[20], "DatumPoint");
    EXPECT_EQ(Base::ShapeNames[62], "VesselEnd");
    EXPECT_EQ(Base::ShapeNames[76], "LinearHandle");
    EXPECT_EQ(Base::VersionNumber(), 1998);
    EXPECT_EQ(Base::PlaneAngleSiBaseUnit, "rad");
    std::vector<TreeCell*> references;
    EXPECT_FALSE(Base::CalculateExpression("L1", references).has_value());
    EXPECT_NO_THROW(Base::HandleException(std::runtime_error("logged and dropped"), true));
}

TEST(PipingPortMappingComparer, NamesDifferingOnlyInCaseAreOneMapping) {
    PipingPortMapping upper, lower, other, unnamed;
    upper.Name = "A";
    upper.NPD = "50";
    lower.Name = "a";
    other.Name = "B";
    const auto& comparer = PipingPortMappingComparer::Instance();
    EXPECT_TRUE(comparer.Equals(&upper, &lower));
    EXPECT_FALSE(comparer.Equals(&upper, &other));
    EXPECT_FALSE(comparer.Equals(&upper, nullptr));
    EXPECT_TRUE(comparer.Equals(&unnamed, &unnamed));
    EXPECT_FALSE(comparer.Equals(&unnamed, &upper));
    EXPECT_EQ(comparer.GetHashCode(unnamed), 0u);
    // Equal names need equal hashes, or the set below could keep "A" and "a" side by side.
    EXPECT_EQ(comparer.GetHashCode(upper), comparer.GetHashCode(lower));

    // The set is static and outlives the test, so it is emptied before use and again at the end.
    Base::PipingPortMappings.clear();
    Base::PipingPortMappings.insert(upper);
    Base::PipingPortMappings.insert(lower);
    Base::PipingPortMappings.insert(other);
    EXPECT_EQ(Base::PipingPortMappings.size(), 2u);
    EXPECT_EQ(Base::PipingPortMappings.find(lower)->NPD, "50");  // the first one added stays
    Base::PipingPortMappings.clear();
}

}  // namespace
}  // namespace qzr::math
