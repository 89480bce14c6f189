#include "math/shapes/TorusShapeDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "math/shapes/ShapeTestSupport.h"

namespace qzr::math {
namespace {

constexpr double kPi = std::numbers::pi;
const types::Color32 kGreen(0, 255, 0, 255);

// Segments along the bend, from the vertex count 2 + (n + 3)·E.
int AlongTheBend(const PseudoMesh& mesh, int around) {
    return (mesh.GetVertices(false).Count() - 2) / around - 3;
}

TEST(TorusShapeDefinition, QuarterBendStartsAtTheOriginAndEndsAboveTheBendCentre) {
    const TorusShapeDefinition bend(0, kPi / 2, 1, 2, Vector3D(), Vector3D());
    const PseudoMesh mesh = bend.GetMesh(16);
    const auto p = testing::Positions(mesh);
    const auto n = testing::Normals(mesh);
    ASSERT_EQ(p.size(), 146u);
    EXPECT_EQ(mesh.Triangles.size(), 224u * 3);
    EXPECT_TRUE(testing::Near(p[1], Vector3D(2, 2, 0)));
    EXPECT_TRUE(testing::Near(n[1], Vector3D(0, 1, 0)));
    EXPECT_TRUE(testing::Near(p[2], Vector3D(0, -0.5, 0)));
    EXPECT_TRUE(testing::Near(n[2], Vector3D(0, -1, 0)));
    // A ring turns from the -Y side towards -Z.
    EXPECT_TRUE(testing::Near(p[6], Vector3D(0, 0, -0.5)));
    EXPECT_TRUE(mesh.Flags.empty());
}

TEST(TorusShapeDefinition, SegmentsAlongTheBendRoundHalvesToEven) {
    const struct {
        int around;
        double angle;
        int along;
    } table[] = {{16, kPi / 2, 6}, {12, kPi / 2, 4}, {12, kPi / 4, 2},
                 {8, kPi, 6},      {4, 1e-6, 1},     {24, 2 * kPi, 36}};
    for (const auto& row : table) {
        const PseudoMesh mesh =
            TorusShapeDefinition::PlaceTorus(row.angle, 0.2, 1, 0, 0, 0, 0, 0, 0, row.around, kGreen, false);
        EXPECT_EQ(AlongTheBend(mesh, row.around), row.along) << row.around << " " << row.angle;
        EXPECT_EQ(static_cast<int>(mesh.Triangles.size()), 3 * (2 * row.along * row.around + 2 * row.around));
    }
}

TEST(TorusShapeDefinition, BoundsOnlyGivesTheVerticesWithoutTriangles) {
    const PseudoMesh full =
        TorusShapeDefinition::PlaceTorus(kPi / 2, 1, 2, 0, 0, 0, 0, 0, 0, 16, kGreen, false);
    const PseudoMesh bounds =
        TorusShapeDefinition::PlaceTorus(kPi / 2, 1, 2, 0, 0, 0, 0, 0, 0, 16, kGreen, true);
    EXPECT_EQ(bounds.GetVertices(false).Count(), full.GetVertices(false).Count());
    EXPECT_TRUE(bounds.Triangles.empty());
    EXPECT_TRUE(bounds.GetBounds(false)->Center.Equals(full.GetBounds(false)->Center));
}

TEST(TorusShapeDefinition, CirclesAreTheEndsOfAnOpenBendOnly) {
    const TorusShapeDefinition bend(0, kPi / 2, 1, 2, Vector3D(0, 0, kPi / 2), Vector3D(1, 1, 1));
    const auto circles = bend.GetCircles().ToVector();
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_TRUE(testing::Near(circles[0].Translation, Vector3D(1, 1, 1)));
    EXPECT_TRUE(testing::Near(circles[0].Normal(), Vector3D(0, -1, 0), 1e-4));
    // Local end (2, 2, 0) turned a quarter about Z is (-2, 2, 0); its normal (0, 1, 0) becomes (-1, 0, 0).
    EXPECT_TRUE(testing::Near(circles[1].Translation, Vector3D(-1, 3, 1)));
    EXPECT_TRUE(testing::Near(circles[1].Normal(), Vector3D(-1, 0, 0), 1e-4));
    EXPECT_DOUBLE_EQ(circles[1].Radius, 0.5);

    EXPECT_TRUE(
        TorusShapeDefinition(0, 2 * kPi, 1, 2, Vector3D(), Vector3D()).GetCircles().ToVector().empty());
    EXPECT_EQ(TorusShapeDefinition(0, 6.2, 1, 2, Vector3D(), Vector3D()).GetCircles().ToVector().size(), 2u);
}

TEST(TorusShapeDefinition, CornersIncludeWhereTheEndTangentsMeet) {
    const auto quarter =
        TorusShapeDefinition(0, kPi / 2, 1, 2, Vector3D(), Vector3D()).GetCornerPoints().ToVector();
    ASSERT_EQ(quarter.size(), 3u);
    EXPECT_TRUE(testing::Near(quarter[0], Vector3D(0, 0, 0)));
    EXPECT_TRUE(testing::Near(quarter[1], Vector3D(2, 2, 0)));
    EXPECT_TRUE(testing::Near(quarter[2], Vector3D(2, 0, 0)));
    const auto half = TorusShapeDefinition(0, kPi, 1, 2, Vector3D(), Vector3D()).GetCornerPoints().ToVector();
    EXPECT_TRUE(testing::Near(half[2], Vector3D(0, 0, 0)));
}

TEST(RectangularTorusShapeDefinition, QuarterBendVerticesAndNormals) {
    const RectangularTorusShapeDefinition bend(0, kPi / 2, 2, 1, 3, Vector3D(), Vector3D());
    const PseudoMesh mesh = bend.GetMesh(8);
    const auto p = testing::Positions(mesh);
    const auto n = testing::Normals(mesh);
    ASSERT_EQ(p.size(), 80u);
    EXPECT_EQ(mesh.Triangles.size(), 68u * 3);
    EXPECT_TRUE(testing::Near(p[5], Vector3D(4, 3, -0.5)));
    EXPECT_TRUE(testing::Near(n[5], Vector3D(0, 1, 0)));
    EXPECT_TRUE(testing::Near(p[8], Vector3D(0, 1, -0.5)));
    EXPECT_TRUE(testing::Near(n[8], Vector3D(0, 1, 0)));
    EXPECT_TRUE(testing::Near(p[9], Vector3D(0, -1, -0.5)));
    EXPECT_TRUE(testing::Near(n[9], Vector3D(0, -1, 0)));
    // Bottom and top faces repeat the positions with flat normals.
    EXPECT_TRUE(testing::Near(p[4 * 8 + 12], p[8]));
    EXPECT_TRUE(testing::Near(n[4 * 8 + 12], Vector3D(0, 0, -1)));
    EXPECT_TRUE(testing::Near(n[4 * 8 + 12 + 3], Vector3D(0, 0, 1)));
}

TEST(RectangularTorusShapeDefinition, TheSegmentCountAloneSetsTheVertexCount) {
    for (int e : {1, 8, 16}) {
        const PseudoMesh quarter = RectangularTorusShapeDefinition::PlaceRectangularTorus(
            kPi / 2, 2, 1, 3, 0, 0, 0, 0, 0, 0, e, kGreen);
        const PseudoMesh half =
            RectangularTorusShapeDefinition::PlaceRectangularTorus(kPi, 2, 1, 3, 0, 0, 0, 0, 0, 0, e, kGreen);
        EXPECT_EQ(quarter.GetVertices(false).Count(), 8 * e + 16);
        EXPECT_EQ(half.GetVertices(false).Count(), 8 * e + 16);
        EXPECT_EQ(half.Triangles.size(), 3u * (8 * e + 4));
        EXPECT_EQ(testing::TrianglesFacingAgainstNormals(half), 0);
    }
    for (int e : {0, -3}) {
        const PseudoMesh ends = RectangularTorusShapeDefinition::PlaceRectangularTorus(kPi / 2, 2, 1, 3, 0, 0,
                                                                                       0, 0, 0, 0, e, kGreen);
        EXPECT_EQ(ends.GetVertices(false).Count(), 8);
        EXPECT_EQ(ends.Triangles.size(), 12u);
    }
}

TEST(RectangularTorusShapeDefinition, OnlyAClosedRingHasCircles) {
    const RectangularTorusShapeDefinition ring(0, 2 * kPi, 2, 1, 3, Vector3D(), Vector3D());
    const auto circles = ring.GetCircles().ToVector();
    ASSERT_EQ(circles.size(), 4u);
    EXPECT_TRUE(testing::Near(circles[0].Translation, Vector3D(0, 3, -0.5)));
    EXPECT_TRUE(testing::Near(circles[0].Normal(), Vector3D(0, 0, -1), 1e-4));
    EXPECT_DOUBLE_EQ(circles[0].Radius, 4.0);
    EXPECT_DOUBLE_EQ(circles[1].Radius, 2.0);
    EXPECT_TRUE(testing::Near(circles[2].Translation, Vector3D(0, 3, 0.5)));
    EXPECT_TRUE(testing::Near(circles[3].Normal(), Vector3D(0, 0, 1), 1e-4));
    const RectangularTorusShapeDefinition almost(0, 2 * kPi - 0.001, 2, 1, 3, Vector3D(), Vector3D());
    EXPECT_TRUE(almost.GetCircles().ToVector().empty());
    EXPECT_EQ(ring.GetCornerPoints().ToVector().size(), 3u);
}

}  // namespace
}  // namespace qzr::math
