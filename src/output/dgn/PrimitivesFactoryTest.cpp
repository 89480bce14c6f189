/*
 * Checks the elements the factory makes against fixed coordinates, angles, quaternions, range
 * boxes and child counts. The tests share one constant factory and one constant linkage, so none
 * depends on another having run. The earlier ones look at single elements, some placed through a
 * transform list; the last walks a table of solids and looks into their child elements and
 * serialized length.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>

#include "output/dgn/PrimitivesFactory.h"

namespace qzr::output::dgn {
namespace {

using math::Vector3D;
using ::testing::ElementsAre;

constexpr double kPi = std::numbers::pi;
const Linkage kLinkage{1, 2, 3, 4};

// A point (x, y, z) lands at (1000x + 500, 1000y, 1000z − 250), so the model origin becomes (500,
// 0, −250). The offset differs on each axis, which makes a swapped axis or a wrong sign show up in
// the expected values.
const PrimitivesFactory kFactory(1000, {-500, 0, 250});

TEST(PrimitivesFactoryTest, AShapeIsClosedAndInUnitsOfResolution) {
    const Vector3D points[] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0.5}};
    const auto shape = kFactory.CreateShape(points, kLinkage);
    EXPECT_EQ(shape->Header.Type, 6);
    EXPECT_THAT(shape->Vertices, ElementsAre(IntVector3(500, 0, -250), IntVector3(1500, 0, -250),
                                             IntVector3(1500, 2000, 250), IntVector3(500, 0, -250)));
    EXPECT_EQ(shape->Header.boundingBox, IntBoundingBox3D({500, 0, -250}, {1500, 2000, 250}));
    EXPECT_THROW(kFactory.CreateShape({}, kLinkage), base::InvalidOperationError);
    // 3e6 × 1000 + 500 is about 3.0e9, above the 32-bit maximum of 2147483647.
    const Vector3D far[] = {{3e6, 0, 0}};
    EXPECT_THROW(kFactory.CreateShape(far, kLinkage), base::OverflowError);
}

TEST(PrimitivesFactoryTest, ACircleWithoutTransformsLiesFlatAtTheOrigin) {
    const auto circle = kFactory.CreateCircle(2, {}, kLinkage);
    EXPECT_THAT(circle->Rotation, ElementsAre(2147483647, 0, 0, 0));
    EXPECT_EQ(circle->Center, Vector3D(500, 0, -250));
    EXPECT_EQ(circle->Primary, 2000);
    EXPECT_EQ(circle->Header.boundingBox, IntBoundingBox3D({-1500, -2000, -250}, {2500, 2000, -250}));
}

TEST(PrimitivesFactoryTest, ArcAnglesAreStoredInUnitsOfAThreeHundredSixtyThousandthDegree) {
    // π is 180°, and 180 × 360000 = 64800000. One radian gives about 20626480.6, so the last two
    // rows tell truncation toward zero apart from rounding and from flooring.
    const std::pair<double, std::int32_t> cases[] = {
        {kPi, 64800000}, {kPi / 2, 32400000}, {1.0, 20626480}, {-1.0, -20626480}};
    for (const auto& [radians, stored] : cases) {
        SCOPED_TRACE(radians);
        const auto arc = kFactory.CreateArc(1, 0, radians, {}, kLinkage);
        EXPECT_EQ(arc->SweepAngle, stored);
        EXPECT_EQ(DGNMath::RadToDGNAngle(radians), stored);
    }
}

TEST(PrimitivesFactoryTest, ACircleTurnedOntoTheXAxisHasItsRangeInTheYZPlane) {
    TransformList transforms;
    // The quarter turn about Y takes the circle's normal from Z to X, and the shift follows as a
    // second entry. In the reverse order the turn would also swing the shifted centre off the X
    // axis.
    transforms.Add({0, kPi / 2, 0}, {0, 0, 0});
    transforms.Add({0, 0, 0}, {1, 0, 0});
    const auto circle = kFactory.CreateCircle(1, transforms, kLinkage);
    EXPECT_EQ(circle->Center, Vector3D(1500, 0, -250));
    EXPECT_EQ(circle->Header.boundingBox.Low.X, circle->Header.boundingBox.High.X);
    EXPECT_EQ(circle->Header.boundingBox.Low.Y, -1000);
    // The centre's Z of −250 plus the radius of 1000.
    EXPECT_EQ(circle->Header.boundingBox.High.Z, 750);
    // Stored as the inverse of the turn: a half-angle of −45° about Y.
    EXPECT_THAT(circle->Rotation, ElementsAre(1518500249, 0, -1518500249, 0));
}

TEST(PrimitivesFactoryTest, ACylinderIsAConeOfEqualRadii) {
    const Vector3D rotation(0.1, 0.2, 0.3);
    const Vector3D translation(1, 2, 3);
    auto cylinder = kFactory.CreateCylinder(5, 0.5, rotation, translation, kLinkage);
    auto cone = kFactory.CreateCone(5, 0.5, 0.5, rotation, translation, kLinkage);
    EXPECT_EQ(cylinder->ToBytes(), cone->ToBytes());
    EXPECT_EQ(cone->Radius1, 500);
}

// One row of the table below. `children` counts the direct components and `rules` those of
// RuleClass; the box, for example, has 6 children, 4 of them rules, which leaves 2 end faces.
struct SolidCase {
    const char* name;
    std::unique_ptr<ElementSolidOrSurface> solid;
    std::uint8_t type;
    std::uint8_t flags;
    std::size_t children;
    std::size_t rules;
};

TEST(PrimitivesFactoryTest, SolidsAndSurfacesOfBoundariesAndRules) {
    const Vector3D none;
    // Three points in the plane X = 0 give three rules and two end faces, hence 5 children.
    const Vector3D profile[] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}};
    SolidCase cases[] = {
        {"box", kFactory.CreateBox(1, 2, 1, 2, 3, 0, 0, none, none, kLinkage), 19, 0x72, 6, 4},
        {"extruded", kFactory.CreateExtrudedSolid(profile, 2, none, none, kLinkage), 19, 0x72, 5, 3},
        {"hexagon", kFactory.CreateRegularExtrudedPolygon(1, 2, 6, none, none, kLinkage), 19, 0x72, 8, 6},
        {"eccentric cone", kFactory.CreateEccentricCone(2, 4, 5, 1, none, none, kLinkage), 19, 0x72, 6, 4},
        {"torus", kFactory.CreateTorus(3, kPi / 2, 0.5, none, none, kLinkage), 19, 0x72 | efHasAttributes, 6,
         4},
        {"sphere", kFactory.CreateSphere(1, {1, 1, 1}, kLinkage), 18, 0x72, 9, 4},
    };
    for (SolidCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.solid->Header.Type, c.type);
        EXPECT_EQ(c.solid->DispHeader.Flags, c.flags);
        // Fatal on a mismatch, so the face check after the loop can't read a child that isn't
        // there.
        ASSERT_EQ(c.solid->Children().size(), c.children);
        std::size_t rules = 0;
        for (const auto& child : c.solid->Children()) {
            rules += child->DispHeader.Class == PrimitivesFactory::RuleClass ? 1 : 0;
            EXPECT_TRUE(child->Header.ComponentOfComplex);
        }
        EXPECT_EQ(rules, c.rules);
        // PlyShapeGenerator fills its cells by FullLength, so it has to agree with the bytes
        // really written.
        EXPECT_EQ(c.solid->ToBytes().size(), c.solid->FullLength());
    }
    // The hexagon's faces are closed shapes of 7 vertices on a circle of diameter 2.
    const auto& face = static_cast<const ElementMultiPoint&>(*cases[2].solid->Children()[0]);
    ASSERT_EQ(face.Vertices.size(), 7U);
    // A regular hexagon's corners lie one edge length from its centre, here 1000 units around Y =
    // 0, Z = −250. The tolerance of 2 allows for coordinates stored as whole units.
    for (const IntVector3& v : face.Vertices) {
        EXPECT_NEAR(std::hypot(v.Y - 0.0, v.Z + 250.0), 1000, 2);
    }
    EXPECT_THROW(kFactory.CreateRegularExtrudedPolygon(1, 2, 0, none, none, kLinkage),
                 base::InvalidOperationError);
}

}  // namespace
}  // namespace qzr::output::dgn
