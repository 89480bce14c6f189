#include "math/shapes/RotationalSolidShapeDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "math/shapes/Body.h"
#include "math/shapes/ShapeTestSupport.h"
#include "math/shapes/TreeCell.h"

namespace qzr::math {
namespace {

constexpr double kPi = std::numbers::pi;

RotationalSolidShapeDefinition Tube(std::vector<Vector2D> profile, double angle = 2 * kPi, int degree = 0) {
    return RotationalSolidShapeDefinition(0, degree, angle, std::move(profile), Vector3D(), Vector3D());
}

TEST(RotationalSolidShapeDefinition, AStraightProfileTurnsIntoATubeAlongMinusX) {
    const PseudoMesh mesh = Tube({Vector2D(0, 1), Vector2D(2, 1)}).GetMesh(4);
    const auto p = testing::Positions(mesh);
    const auto n = testing::Normals(mesh);
    ASSERT_EQ(p.size(), 16u);
    EXPECT_EQ(mesh.Triangles.size(), 24u);
    EXPECT_TRUE(testing::Near(p[0], Vector3D(0, 0, 1)));
    EXPECT_TRUE(testing::Near(p[1], Vector3D(-2, 0, 1)));
    EXPECT_TRUE(testing::Near(p[2], Vector3D(0, -1, 0)));
    EXPECT_TRUE(testing::Near(p[3], Vector3D(-2, -1, 0)));
    EXPECT_TRUE(testing::Near(n[0], Vector3D(0, 0, 1)));
    EXPECT_TRUE(testing::Near(n[2], Vector3D(0, -1, 0)));
    // The last step ends back at the start, with vertices of its own.
    EXPECT_TRUE(testing::Near(p[14], Vector3D(0, 0, 1)));
    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(mesh), 0);
    EXPECT_LT(testing::LargestNormalLengthError(mesh), 1e-12);
}

// A profile that starts and ends on the axis closes the surface, so its signed volume is the solid's.
TEST(RotationalSolidShapeDefinition, AClosedProfileEnclosesItsAnalyticVolume) {
    const int q = 256;
    // A cylinder of radius 1 and length 2 with flat ends: disc, mantle, disc.
    const PseudoMesh mesh = Tube({Vector2D(1, 0), Vector2D(1, 1), Vector2D(3, 1), Vector2D(3, 0)}).GetMesh(q);
    const double polygonArea = 0.5 * q * std::sin(2 * kPi / q);
    EXPECT_NEAR(std::fabs(testing::SignedVolume(mesh)), polygonArea * 2.0, 1e-9);
    const auto bounds = mesh.GetBounds(false);
    ASSERT_TRUE(bounds.has_value());
    EXPECT_NEAR(bounds->Min().X, -3.0, 1e-12);
    EXPECT_NEAR(bounds->Max().X, -1.0, 1e-12);
    EXPECT_NEAR(bounds->Max().Z, 1.0, 1e-12);
}

TEST(RotationalSolidShapeDefinition, AHalfTurnGoesFromPlusZOverMinusYToMinusZ) {
    const auto p = testing::Positions(Tube({Vector2D(0, 1), Vector2D(1, 1)}, kPi).GetMesh(8));
    ASSERT_EQ(p.size(), 32u);
    EXPECT_TRUE(testing::Near(p[0], Vector3D(0, 0, 1)));
    EXPECT_TRUE(testing::Near(p[4 * 4], Vector3D(0, -1, 0)));
    EXPECT_TRUE(testing::Near(p[7 * 4 + 2], Vector3D(0, 0, -1)));
    for (const Vector3D& point : p) {
        EXPECT_LE(point.Y, 1e-12);
    }
}

TEST(RotationalSolidShapeDefinition, NoSegmentsOrNoSegmentGiveAnEmptyMesh) {
    EXPECT_EQ(Tube({Vector2D(0, 1), Vector2D(2, 1)}).GetMesh(0).GetVertices(false).Count(), 0);
    EXPECT_EQ(Tube({Vector2D(0, 1), Vector2D(2, 1)}).GetMesh(-3).GetVertices(false).Count(), 0);
    EXPECT_EQ(Tube({Vector2D(0, 1)}).GetMesh(8).GetVertices(false).Count(), 0);
    EXPECT_EQ(Tube({}).GetMesh(8).GetVertices(false).Count(), 0);
}

TEST(RotationalSolidShapeDefinition, DegreeOneKeepsTheProfile) {
    const std::vector<Vector2D> profile = {Vector2D(0, 1), Vector2D(1, 3), Vector2D(2, 1)};
    EXPECT_EQ(testing::Positions(Tube(profile, kPi, 1).GetMesh(6)),
              testing::Positions(Tube(profile, kPi, 0).GetMesh(6)));
    EXPECT_GT(Tube(profile, kPi, 2).GetMesh(6).GetVertices(false).Count(), 2 * 4 * 6);
}

TEST(RotationalSolidShapeDefinition, NotANumberGivesAnEmptyMeshAndOneWarning) {
    testing::TraceCapture trace;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const PseudoMesh mesh = Tube({Vector2D(0, 1), Vector2D(nan, 1)}).GetMesh(8);
    EXPECT_EQ(mesh.GetVertices(false).Count(), 0);
    EXPECT_EQ(trace.Lines.size(), 1u);
}

TEST(RotationalSolidShapeDefinition, DetectionUsesOnlyTheFirstAndLastProfilePoints) {
    const RotationalSolidShapeDefinition bulge(0, 0, kPi, {Vector2D(0, 1), Vector2D(1, 3), Vector2D(2, 1)},
                                               Vector3D(0, 0, kPi / 2), Vector3D(1, 1, 1));
    const RotationalSolidShapeDefinition straight(0, 0, kPi, {Vector2D(0, 1), Vector2D(2, 1)},
                                                  Vector3D(0, 0, kPi / 2), Vector3D(1, 1, 1));
    const auto edges = bulge.GetEdges().ToVector();
    const auto otherEdges = straight.GetEdges().ToVector();
    ASSERT_EQ(edges.size(), 5u);
    EXPECT_EQ(edges[0].Type, DetectionEdgeType::CenterLine);
    // The local -X axis points along world -Y after the quarter turn about Z.
    EXPECT_TRUE(testing::Near(edges[0].Vertices[1], Vector3D(1, -1, 1)));
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(edges[i].Vertices, otherEdges[i].Vertices);
    }
    EXPECT_EQ(bulge.GetCornerPoints().ToVector(), straight.GetCornerPoints().ToVector());
    ASSERT_EQ(bulge.GetCornerPoints().ToVector().size(), 8u);
    const auto circles = bulge.GetCircles().ToVector();
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_TRUE(testing::Near(circles[1].Translation, Vector3D(1, -1, 1)));
    EXPECT_TRUE(testing::Near(circles[1].Normal(), Vector3D(0, 1, 0), 1e-4));
    EXPECT_DOUBLE_EQ(circles[0].Radius, 1.0);
}

TEST(RotationalSolidShapeDefinition, DetectionOfAnEmptyProfileFailsWithAnIndexError) {
    const RotationalSolidShapeDefinition empty = Tube({});
    EXPECT_THROW(empty.GetCircles().ToVector(), base::ArgumentOutOfRangeError);
    EXPECT_THROW(empty.GetEdges().ToVector(), base::ArgumentOutOfRangeError);
    EXPECT_THROW(empty.GetCornerPoints().ToVector(), base::ArgumentOutOfRangeError);
}

TEST(RotationalSolidShapeDefinition, CommandLineWritesTheSweepInDegreesThenTheProfile) {
    EXPECT_EQ(Tube({Vector2D(0, 1), Vector2D(2, 1)}, kPi).CommandString().ToVector(),
              std::vector<std::string>{"0 PlaceRotationalSolid 180 0 0 0 0 0 0 0 0 1 2 1"});
}

TEST(RotationalSolidShapeDefinition, BodyGivesProfilePointsInWholePairs) {
    std::vector<std::unique_ptr<TreeCell>> cells;
    Body body;
    body.V->SetNumericValue("1");
    body.A1->SetNumericValue("3.14159");
    body.BSplineDegree->SetNumericValue("0");
    for (const char* value : {"0", "1", "2", "1", "7"}) {
        cells.push_back(std::make_unique<TreeCell>(std::string(value)));
        body.Vertices.push_back(cells.back().get());
    }
    const RotationalSolidShapeDefinition shape(body);
    ASSERT_EQ(shape.Vertices.size(), 2u);
    EXPECT_EQ(shape.Vertices[1], Vector2D(2, 1));
    EXPECT_NEAR(shape.Angle, 3.14159, 1e-12);
}

}  // namespace
}  // namespace qzr::math
