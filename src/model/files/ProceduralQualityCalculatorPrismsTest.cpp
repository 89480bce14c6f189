#include <gtest/gtest.h>

#include "math/shapes/EccentricRectangularPrismShapeDefinition.h"
#include "math/shapes/EccentricTransitionElementShapeDefinition.h"
#include "math/shapes/HexagonalSolidShapeDefinition.h"
#include "math/shapes/OctagonalSolidShapeDefinition.h"
#include "math/shapes/TransitionElementShapeDefinition.h"
#include "math/shapes/TriangularSolidShapeDefinition.h"
#include "math/shapes/TruncatedRectangularPrismShapeDefinition.h"
#include "model/files/ProceduralQualityCalculator.h"

namespace qzr::model {
namespace {

using Q = ProceduralQualityCalculator;
const math::Vector3D kZero;

TEST(ProceduralQualityCalculatorPrisms, RectangularKindsUseTheBoxRules) {
    // The list rule skips a repeated maximum: 5, 5, 1, 1, 1 has 1 as its second value.
    EXPECT_EQ(Q::CalculateQuality(
                  4.0, math::TruncatedRectangularPrismShapeDefinition(0, 5, 5, 1, 1, 1, kZero, kZero)),
              0);
    EXPECT_EQ(Q::CalculateQuality(
                  2.0, math::TruncatedRectangularPrismShapeDefinition(0, 5, 5, 1, 1, 1, kZero, kZero)),
              16);
    for (const double raster : {0.0, 0.01, 100.0}) {
        EXPECT_EQ(Q::CalculateQuality(
                      raster, math::TruncatedRectangularPrismShapeDefinition(0, 5, 5, 5, 5, 5, kZero, kZero)),
                  0);
    }
    // All seven lengths count, the offsets among them; the angles do not.
    EXPECT_EQ(Q::CalculateQuality(1.0, math::EccentricRectangularPrismShapeDefinition(
                                           0, 100, 100, 0.1, 0.1, 0.1, 0.1, 0.1, 3, 2, kZero, kZero)),
              16);
    EXPECT_EQ(Q::CalculateQuality(1.0, math::EccentricRectangularPrismShapeDefinition(
                                           0, 100, 100, 0.1, 0.1, 0.1, 0.1, 0.1, 3, 0.2, kZero, kZero)),
              0);
    // The three-lengths rule counts a repeated maximum twice.
    EXPECT_EQ(Q::CalculateQuality(4.0, math::TriangularSolidShapeDefinition(0, 5, 5, 1, kZero, kZero)), 16);
    EXPECT_EQ(Q::CalculateQuality(4.0, math::TriangularSolidShapeDefinition(0, 5, 1, 1, kZero, kZero)), 0);
}

TEST(ProceduralQualityCalculatorPrisms, RoundKindsUseTheCylinderRule) {
    const double raster = 0.01;
    EXPECT_EQ(
        Q::CalculateQuality(raster, math::TransitionElementShapeDefinition(0, 0.1, 5, 5, 5, kZero, kZero)),
        Q::CalculateCylinderQuality(raster, 0.1));
    EXPECT_EQ(Q::CalculateQuality(raster, math::EccentricTransitionElementShapeDefinition(
                                              0, 0, 0, 0.5, 5, 5, 5, 0, 0, kZero, kZero)),
              Q::CalculateCylinderQuality(raster, 0.5));
    // Twice the side length.
    EXPECT_EQ(Q::CalculateQuality(raster, math::HexagonalSolidShapeDefinition(0, 5, 0.04, kZero, kZero)),
              Q::CalculateCylinderQuality(raster, 0.08));
    EXPECT_EQ(Q::CalculateQuality(raster, math::OctagonalSolidShapeDefinition(0, 5, 0.2, kZero, kZero)),
              Q::CalculateCylinderQuality(raster, 0.4));
    EXPECT_NE(Q::CalculateCylinderQuality(raster, 0.08), Q::CalculateCylinderQuality(raster, 0.04));
}

}  // namespace
}  // namespace qzr::model
