/*
 * Pins the quality numbers the calculator gives for a raster size and the measurements of a shape.
 * Round shapes go through the cylinder rule, which looks up a table of samples, while boxes,
 * extrusions and lines get either 0 or 16. The tests first fix the table and the rules by direct
 * calls, then pass whole shape definitions to CalculateQuality and mostly compare the outcome with
 * the cylinder rule fed the measure expected for that shape.
 */
#include "model/files/ProceduralQualityCalculator.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "base/Errors.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/SphericalSegmentShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"

namespace qzr::model {
namespace {

using Q = ProceduralQualityCalculator;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
const math::Vector3D kZero;

// A box that reports another type, as a foreign or malformed definition would.
class ReportedAs final : public math::BoxShapeDefinition {
public:
    explicit ReportedAs(math::ShapeType type) : BoxShapeDefinition(0, 1, 1, 1, kZero, kZero), _type(type) {}
    math::ShapeType ShapeType() const override { return _type; }

private:
    math::ShapeType _type;
};

TEST(ProceduralQualityCalculatorTest, SampleTableIsTheNineSamplesAscending) {
    const auto samples = Q::GenerateDiameterQualitySamples();
    // The order matters to the cylinder rule, which takes the last sample not above its key. The
    // diameters are compared exactly, without a tolerance.
    const std::vector<std::pair<double, int>> expected{
        {0.0, 0}, {0.001, 3}, {0.02, 6}, {0.06, 8}, {0.15, 10}, {0.4, 12}, {1.5, 14}, {3.0, 16}, {10.0, 20}};
    // Ends the test on a size mismatch, since the loop below would otherwise index past a shorter
    // table.
    ASSERT_EQ(samples.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(samples[i].Diameter, expected[i].first);
        EXPECT_EQ(samples[i].Quality, expected[i].second);
    }
}

TEST(ProceduralQualityCalculatorTest, CylinderRule) {
    // The result is the smaller of a raw value and a cap. The raw value is 4 * diameter / raster,
    // rounded and raised to at least 3, or 16 at raster 0. The cap is the quality of the largest
    // sample not above the key, which is the diameter less half a raster cell. For raster 0.5 and
    // diameter 1.7 the raw 13.6 rounds to 14, but the key 1.45 misses the 1.5 sample, so the cap
    // 12 wins.
    const struct {
        double raster;
        double diameter;
        int quality;
    } cases[] = {
        {0.01, 0.1, 8},     // raw 40, key 0.095, cap 8
        {0.01, 0.004, 0},   // raw 2 raised to 3, key below every sample
        {0.0, 0.05, 6},     // sketch items: 16 capped at 6
        {0.0, 0.02, 6},     // key equal to a sample
        {0.5, 1.75, 14},    // key exactly 1.5
        {0.5, 1.7, 12},     // key 1.45: the sample below
        {0.1, 0.05, 0},     // not more than half a raster cell
        {0.001, 20.0, 20},  // beyond the last sample
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Q::CalculateCylinderQuality(c.raster, c.diameter), c.quality)
            << c.diameter << " at " << c.raster;
    }
    // Raw 2.5 rounds to the even 2 and is raised to 3; the cap at key 0.0125 is 3 as well.
    EXPECT_EQ(Q::CalculateMaximumCylinderQuality(0.1, 0.0625), 3);
    EXPECT_EQ(Q::CalculateCylinderQuality(0.1, 0.0625), 3);
}

// Sizes from a damaged file must never give a negative or arbitrary quality to the mesher.
TEST(ProceduralQualityCalculatorTest, UnusableSizesGiveZero) {
    // Either argument alone must be enough to give 0. NaN needs its own cases because ordered
    // comparisons with it are false, so a plain test for negative sizes would let it through.
    const struct {
        double raster;
        double diameter;
    } cases[] = {
        {0.01, -0.5}, {0.01, kNaN}, {0.01, kInfinity}, {0.01, -kInfinity},
        {-0.01, 0.5}, {kNaN, 0.5},  {kInfinity, 0.5},  {0.0, -1.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Q::CalculateCylinderQuality(c.raster, c.diameter), 0) << c.diameter << " at " << c.raster;
    }
    // A raster cell far below the diameter saturates rather than overflowing.
    EXPECT_EQ(Q::CalculateCylinderQuality(1e-300, 5.0), 16);
    const math::SphereShapeDefinition sphere(0, -2.0, kZero, kZero);
    EXPECT_EQ(Q::CalculateQuality(0.01, sphere), 0);
    const math::TorusShapeDefinition torus(0, 1.0, kNaN, kNaN, kZero, kZero);
    EXPECT_EQ(Q::CalculateQuality(0.01, torus), 0);
}

TEST(ProceduralQualityCalculatorTest, BoxRules) {
    // The result is 16 when the second largest size is at least half a raster cell, otherwise 0.
    // At raster 0.5 that bar is 0.25, which the middle size 0.25 further down just meets.
    EXPECT_EQ(Q::CalculateBoxQuality(0.5, 1.0, 1.0, 0.001), 16);  // the two largest count
    EXPECT_EQ(Q::CalculateBoxQuality(0.5, 1.0, 0.1, 0.1), 0);
    EXPECT_EQ(Q::CalculateBoxQuality(0.5, 0.001, 1.0, 1.0), 16);
    EXPECT_EQ(Q::CalculateBoxQuality(0.5, 0.3, 0.25, 0.2), 16);
    EXPECT_EQ(Q::CalculateBoxQuality(0.0, 0.0, 0.0, 0.0), 16);
    // A NaN size is passed over, so the two sizes of 1.0 decide here; the next case has one usable
    // size left and gets 0.
    EXPECT_EQ(Q::CalculateBoxQuality(0.5, kNaN, 1.0, 1.0), 16);
    EXPECT_EQ(Q::CalculateBoxQuality(0.5, 1.0, kNaN, kNaN), 0);

    // The span form takes the second largest distinct value, here 1. At raster 4.0 the bar is 2
    // and the result 0; at raster 2.0 the bar is 1 and the result 16.
    const std::vector<double> twoFives{5, 5, 1, 1, 1};
    EXPECT_EQ(Q::CalculateBoxQuality(4.0, twoFives), 0);  // repeated maxima do not count twice here
    EXPECT_EQ(Q::CalculateBoxQuality(2.0, twoFives), 16);
    // Without a value below the maximum there is no second one, so even raster 0 gives 0. The
    // three-size form differs: equal sizes count separately there.
    const std::vector<double> allEqual{5, 5, 5, 5, 5};
    for (const double raster : {0.0, 0.5, 4.0, 100.0}) {
        EXPECT_EQ(Q::CalculateBoxQuality(raster, allEqual), 0) << raster;
    }
    const std::vector<double> one{5};
    EXPECT_EQ(Q::CalculateBoxQuality(0.0, one), 0);
    EXPECT_EQ(Q::CalculateBoxQuality(0.0, std::span<const double>{}), 0);
    // The second largest value is 6, so the result switches just above raster 12: half of 12.5 is
    // 6.25.
    const std::vector<double> rising{1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(Q::CalculateBoxQuality(12.0, rising), 16);
    EXPECT_EQ(Q::CalculateBoxQuality(12.5, rising), 0);
}

TEST(ProceduralQualityCalculatorTest, ProfileAndPolylineRules) {
    const std::vector<math::Vector2D> profile{{0.0, 0.2}, {1.0, -0.1}, {2.0, 0.0}};
    // As a cylinder of diameter 0.4.
    EXPECT_EQ(Q::CalculateRotationalSolidQuality(0.01, profile), Q::CalculateCylinderQuality(0.01, 0.4));
    EXPECT_EQ(Q::CalculateRotationalSolidQuality(0.01, {}), 0);

    // Widths 2 (x) and 0.3 (y), length 0.1.
    EXPECT_EQ(Q::CalculateExtrudedSolidQuality(0.6, profile, 0.1), 16);
    // The second largest of 2, 0.3 and 0.1 is 0.3, which meets half of 0.6 but not half of 0.7.
    EXPECT_EQ(Q::CalculateExtrudedSolidQuality(0.7, profile, 0.1), 0);
    EXPECT_EQ(Q::CalculateExtrudedSolidQuality(0.0, {}, 5.0), 0);

    EXPECT_EQ(Q::CalculateLineQuality(0.0, {}), 0);
    // The points extend 0 in x, 1 in y and 5 in z. The 1 meets the bar at raster 2.0 and misses
    // the 1.25 at raster 2.5.
    const std::vector<math::Vector3D> line{{0, 0, 0}, {0, 0, 5}, {0, 1, 5}};
    EXPECT_EQ(Q::CalculateLineQuality(2.0, line), 16);
    EXPECT_EQ(Q::CalculateLineQuality(2.5, line), 0);
}

TEST(ProceduralQualityCalculatorTest, DispatchUsesEachKindsMeasure) {
    const double raster = 0.01;
    // Comparing with the cylinder rule checks which measure the dispatch picks without repeating
    // table values here.
    const auto cylinder = [&](double diameter) { return Q::CalculateCylinderQuality(raster, diameter); };

    EXPECT_EQ(Q::CalculateQuality(raster, math::BoxShapeDefinition(0, 1, 1, 0.001, kZero, kZero)), 16);
    EXPECT_EQ(Q::CalculateQuality(raster, math::BoxShapeDefinition(0, 1, 0.001, 0.001, kZero, kZero)), 0);
    EXPECT_EQ(Q::CalculateQuality(raster, math::ConeShapeDefinition(0, 0.02, 0.5, 1, kZero, kZero)),
              cylinder(0.5));
    EXPECT_EQ(Q::CalculateQuality(raster, math::CylinderShapeDefinition(0, 0.1, 1, kZero, kZero)), 8);
    EXPECT_EQ(Q::CalculateQuality(raster, math::EccentricCircularConeShapeDefinition(0, 0, 0, 0.5, 0.05, 1, 1,
                                                                                     1, 0, 0, kZero, kZero)),
              cylinder(0.5));
    // sqrt(0.3² + 0.4²) = 0.5 beats the radius 0.1.
    EXPECT_EQ(
        Q::CalculateQuality(raster, math::RectangularTorusShapeDefinition(0, 1, 0.3, 0.4, 0.1, kZero, kZero)),
        cylinder(0.5));
    EXPECT_EQ(
        Q::CalculateQuality(raster, math::RectangularTorusShapeDefinition(0, 1, 0.03, 0.04, 2, kZero, kZero)),
        cylinder(2.0));
    // Twice the radius.
    EXPECT_EQ(Q::CalculateQuality(raster,
                                  math::SphericalSegmentShapeDefinition(0, 1, 1, 1, 0.1, 0.5, kZero, kZero)),
              cylinder(1.0));
    EXPECT_EQ(Q::CalculateQuality(raster, math::SphereShapeDefinition(0, 0.15, kZero, kZero)),
              cylinder(0.15));
    // The radius itself, not doubled.
    EXPECT_EQ(Q::CalculateQuality(raster, math::TorusShapeDefinition(0, 1, 0.05, 0.4, kZero, kZero)),
              cylinder(0.4));
    // The larger of the two values counts in either position: 0.6 gives 12 here, where 0.4 would
    // give 10.
    EXPECT_EQ(Q::CalculateQuality(raster, math::TorusShapeDefinition(0, 1, 0.6, 0.4, kZero, kZero)),
              cylinder(0.6));
}

TEST(ProceduralQualityCalculatorTest, OtherTypesGetSixteenAndMismatchedClassesFail) {
    for (const auto type :
         {math::ShapeType::PolygonObject, math::ShapeType::DetectionCircles, math::ShapeType::Parameter,
          math::ShapeType::PipingConnector, math::ShapeType::Ply, static_cast<math::ShapeType>(-1),
          static_cast<math::ShapeType>(500)}) {
        EXPECT_EQ(Q::CalculateQuality(0.01, ReportedAs(type)), 16) << static_cast<int>(type);
        // The object underneath is a 1 x 1 x 1 box, which the box rule would rate 0 at this raster
        // because 1 is below 500. Getting 16 shows that the reported type decides and the box is
        // not measured.
        EXPECT_EQ(Q::CalculateQuality(1000.0, ReportedAs(type)), 16) << static_cast<int>(type);
    }
    // A reported type that has its own rule also needs the matching class, so a box that calls
    // itself a cylinder ends in an error instead of a number.
    EXPECT_THROW(Q::CalculateQuality(0.01, ReportedAs(math::ShapeType::Cylinder)),
                 base::InvalidOperationError);
    EXPECT_THROW(Q::CalculateQuality(0.01, ReportedAs(math::ShapeType::ExtrudedSolid)),
                 base::InvalidOperationError);
    EXPECT_THROW(Q::CalculateQuality(0.01, ReportedAs(math::ShapeType::Line)), base::InvalidOperationError);
}

}  // namespace
}  // namespace qzr::model
