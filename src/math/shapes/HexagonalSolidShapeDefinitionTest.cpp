#include "math/shapes/HexagonalSolidShapeDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "math/shapes/OctagonalSolidShapeDefinition.h"
#include "math/shapes/ShapeTestSupport.h"

namespace qzr::math {
namespace {

constexpr double kPi = std::numbers::pi;
const types::Color32 kGrey(128, 128, 128, 255);

struct PrismCase {
    const char* name;
    PseudoMesh mesh;
    int sides;
    double circumradius;
    Vector3D min, max;
    std::vector<int> markedSides;
};

// Both prisms with length 10 and side 1, unplaced.
std::vector<PrismCase> Prisms() {
    const double apothemOctagon = (1 + std::sqrt(2.0)) / 2;
    return {
        {"hexagon",
         HexagonalSolidShapeDefinition(0, 10, 1, Vector3D(), Vector3D()).GetMesh(16),
         6,
         1.0,
         Vector3D(0, -std::cos(kPi / 6), -1),
         Vector3D(10, std::cos(kPi / 6), 1),
         {0, 3}},
        {"octagon",
         OctagonalSolidShapeDefinition(0, 10, 1, Vector3D(), Vector3D()).GetMesh(3),
         8,
         1.3065629648763766,
         Vector3D(0, -apothemOctagon, -apothemOctagon),
         Vector3D(10, apothemOctagon, apothemOctagon),
         {0, 2, 4, 6}},
    };
}

TEST(RegularPolygonSolids, AreClosedPrismsWithTheirFlatSidesOnTheAxes) {
    for (const PrismCase& c : Prisms()) {
        SCOPED_TRACE(c.name);
        const int e = c.sides;
        EXPECT_EQ(c.mesh.GetVertices(false).Count(), 6 * e + 2);
        EXPECT_EQ(static_cast<int>(c.mesh.Triangles.size()), 3 * 4 * e);
        EXPECT_TRUE(testing::AllIndicesInRange(c.mesh));
        EXPECT_LT(testing::LargestNormalLengthError(c.mesh), 1e-12);
        EXPECT_EQ(testing::TrianglesFacingAgainstNormals(c.mesh), 0);
        const double area = 0.5 * e * c.circumradius * c.circumradius * std::sin(2 * kPi / e);
        EXPECT_NEAR(testing::SignedVolume(c.mesh), area * 10, 1e-9);
        const auto bounds = c.mesh.GetBounds(false);
        ASSERT_TRUE(bounds.has_value());
        EXPECT_TRUE(testing::Near(bounds->Min(), c.min));
        EXPECT_TRUE(testing::Near(bounds->Max(), c.max));
        // The first ring point turned half a segment from -Y towards -Z.
        const double turn = kPi / e;
        EXPECT_TRUE(testing::Near(testing::Positions(c.mesh)[1], Vector3D(0, -c.circumradius * std::cos(turn),
                                                                          -c.circumradius * std::sin(turn))));
    }
}

TEST(RegularPolygonSolids, EachFlatSideShadesWithItsOwnFaceNormal) {
    for (const PrismCase& c : Prisms()) {
        SCOPED_TRACE(c.name);
        const int e = c.sides;
        const auto p = testing::Positions(c.mesh);
        const auto n = testing::Normals(c.mesh);
        for (int side = 0; side < e; ++side) {
            const int first = 2 * e + 2 + 4 * side;
            for (int k = 0; k < 4; ++k) {
                EXPECT_TRUE(n[first + k].Equals(n[first]));
                EXPECT_NEAR(Vector3D::Dot(p[first + k] - p[first], n[first]), 0.0, 1e-12);
            }
            EXPECT_NEAR(n[first].X, 0.0, 1e-15);
            // Every side is an axis-aligned or diagonal face at the polygon's apothem.
            EXPECT_NEAR(Vector3D::Dot(p[first], n[first]), c.circumradius * std::cos(kPi / e), 1e-12);
        }
        // Caps keep the cylinder's layout and axis normals.
        EXPECT_TRUE(testing::Near(n[0], Vector3D(-1, 0, 0)));
        EXPECT_TRUE(testing::Near(n[e + 1], Vector3D(1, 0, 0)));
    }
}

TEST(RegularPolygonSolids, MarkTheLongitudinalEdgesAtTheCylindersQuarterPoints) {
    for (const PrismCase& c : Prisms()) {
        SCOPED_TRACE(c.name);
        const int e = c.sides;
        ASSERT_EQ(c.mesh.Flags.size(), c.mesh.Triangles.size());
        std::vector<int> marked;
        for (int side = 0; side < e; ++side) {
            const std::size_t t = (2 * static_cast<std::size_t>(e) + 2 * side) * 3;
            EXPECT_FALSE(c.mesh.Flags[t]);
            EXPECT_FALSE(c.mesh.Flags[t + 2]);
            EXPECT_FALSE(c.mesh.Flags[t + 3] || c.mesh.Flags[t + 4] || c.mesh.Flags[t + 5]);
            if (c.mesh.Flags[t + 1]) {
                marked.push_back(side);
            }
        }
        EXPECT_EQ(marked, c.markedSides);
        // Cap triangles mark their rim edge.
        EXPECT_TRUE(c.mesh.Flags[1]);
        EXPECT_FALSE(c.mesh.Flags[0]);
    }
}

TEST(RegularPolygonSolids, RotationAboutTheAxisAddsToTheHalfSegmentTurn) {
    const HexagonalSolidShapeDefinition turned(0, 10, 1, Vector3D(kPi / 6, 0, 0), Vector3D());
    const auto bounds = turned.GetMesh(8).GetBounds(false);
    ASSERT_TRUE(bounds.has_value());
    // Corners now on the Y axis.
    EXPECT_TRUE(testing::Near(bounds->Min(), Vector3D(0, -1, -std::cos(kPi / 6))));
    EXPECT_EQ(turned.CommandString().ToVector(),
              std::vector<std::string>{"0 PlaceHexagonalSolid 10 1 30 0 0 0 0 0"});
    const OctagonalSolidShapeDefinition placed(2, 3, 0.5, Vector3D(0, 0, kPi / 2), Vector3D(1, 2, 3));
    EXPECT_EQ(placed.CommandString().ToVector(),
              std::vector<std::string>{"2 PlaceOctagonalSolid 3 0.5 0 0 90 1 2 3"});
    EXPECT_TRUE(testing::Near(testing::Positions(placed.GetMesh(8))[9], Vector3D(1, 2 + 3, 3)));
}

TEST(RegularPolygonSolids, BadDimensionsGiveAnEmptyMeshAndOneWarning) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        PseudoMesh mesh;
        std::string warning;
    };
    const auto run = [](auto make) {
        testing::TraceCapture trace;
        PseudoMesh mesh = make();
        EXPECT_EQ(trace.Lines.size(), 1u);
        return Case{std::move(mesh), trace.Lines.empty() ? std::string() : trace.Lines[0]};
    };
    const Case cases[] = {
        run([] {
            return HexagonalSolidShapeDefinition::PlaceHexagonalSolid(1, -1, 0, 0, 0, 0, 0, 0, kGrey);
        }),
        run([&] {
            return OctagonalSolidShapeDefinition::PlaceOctagonalSolid(nan, 1, 0, 0, 0, 0, 0, 0, kGrey);
        }),
        run([&] {
            return HexagonalSolidShapeDefinition::PlaceHexagonalSolid(1, 1, 0, nan, 0, 0, 0, 0, kGrey);
        }),
    };
    const char* warnings[] = {"PlaceHexagonalSolid: l4 = -1 is negative; no mesh is built",
                              "PlaceOctagonalSolid: l1 = NaN is not a finite number; no mesh is built",
                              "PlaceHexagonalSolid: ry = NaN is not a finite number; no mesh is built"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cases[i].mesh.GetVertices(false).Count(), 0);
        EXPECT_TRUE(cases[i].mesh.Triangles.empty());
        EXPECT_EQ(cases[i].warning, warnings[i]);
    }
}

TEST(RegularPolygonSolids, KindsAndUnsupportedSequences) {
    const HexagonalSolidShapeDefinition hexagon(0, 1, 1, Vector3D(), Vector3D());
    const OctagonalSolidShapeDefinition octagon(0, 1, 1, Vector3D(), Vector3D());
    EXPECT_EQ(hexagon.ShapeType(), ShapeType::HexagonalSolid);
    EXPECT_EQ(static_cast<int>(ShapeType::HexagonalSolid), 7);
    EXPECT_EQ(octagon.ShapeType(), ShapeType::OctagonalSolid);
    EXPECT_EQ(static_cast<int>(ShapeType::OctagonalSolid), 8);
    for (const ShapeDefinition* shape :
         {static_cast<const ShapeDefinition*>(&hexagon), static_cast<const ShapeDefinition*>(&octagon)}) {
        testing::ExpectMeshesOnly(*shape);
        EXPECT_EQ(testing::Positions(shape->GetMesh(3)), testing::Positions(shape->GetMesh(48)));
    }
}

}  // namespace
}  // namespace qzr::math
