/*
 * Compares the prism's mesh, corner points, edges and command line with coordinates worked out by
 * hand. The mesh follows tilts and offsets while the detection geometry leaves them out, so the
 * same shape is checked against two different sets of corners. Signed volumes and facing counts
 * complement the coordinates by catching a face wound the wrong way. The last tests cover refused
 * dimensions and the features the shape reports.
 */
#include "math/shapes/EccentricRectangularPrismShapeDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "base/Errors.h"
#include "math/shapes/ShapeTestSupport.h"

namespace qzr::math {
namespace {

constexpr double kPi = std::numbers::pi;
const types::Color32 kGrey(128, 128, 128, 255);

// The seven lengths are all different, so mixing up two of them shows in the expected coordinates.
// Length1 to Length7 are 2, 3, 5, 7, 11, 13 and 17, without tilt or placement.
EccentricRectangularPrismShapeDefinition Offset() {
    return EccentricRectangularPrismShapeDefinition(0, 0, 0, 2, 3, 5, 7, 11, 13, 17, Vector3D(), Vector3D());
}

TEST(EccentricRectangularPrismShapeDefinition, MeshPutsTheTopRectangleAtItsOffsets) {
    const PseudoMesh mesh = Offset().GetMesh(8);
    const auto p = testing::Positions(mesh);
    const auto n = testing::Normals(mesh);
    ASSERT_EQ(p.size(), 24u);
    // Four consecutive vertices per face, in the face order base, top, -Y, +Y, +Z, -Z. The row
    // starting with 8 belongs to -Y, which is split along the other diagonal.
    EXPECT_EQ(mesh.Triangles, (std::vector<std::int32_t>{0,  1,  2,  1,  3,  2,  4,  5,  6,  6,  5,  7,
                                                         8,  9,  11, 8,  11, 10, 12, 13, 14, 13, 15, 14,
                                                         16, 17, 18, 17, 19, 18, 20, 21, 22, 21, 23, 22}));
    // Base half sizes are 1 and 1.5. The top starts at -1 + 13 = 12 and -1.5 + 17 = 15.5 and ends
    // 5 and 7 further on, at 17 and 22.5.
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(p[i].X, 0.0);
        EXPECT_DOUBLE_EQ(std::fabs(p[i].Y), 1.0);
        EXPECT_DOUBLE_EQ(std::fabs(p[i].Z), 1.5);
        EXPECT_DOUBLE_EQ(p[4 + i].X, 11.0);
        EXPECT_TRUE(p[4 + i].Y == 12.0 || p[4 + i].Y == 17.0);
        EXPECT_TRUE(p[4 + i].Z == 15.5 || p[4 + i].Z == 22.5);
    }
    EXPECT_TRUE(testing::Near(p[4], Vector3D(11, 12, 15.5)));
    EXPECT_TRUE(testing::Near(n[0], Vector3D(-1, 0, 0)));
    EXPECT_TRUE(testing::Near(n[4], Vector3D(1, 0, 0)));
    // Vertex 8 opens the -Y face. Its edges (11, 13, 17) and (0, 0, 3) have the cross product (39,
    // -33, 0), which is (13, -11, 0) / sqrt(290) at unit length.
    EXPECT_DOUBLE_EQ(n[8].X, 0.7633862853691146);
    EXPECT_DOUBLE_EQ(n[8].Y, -0.6459422414661738);
    EXPECT_DOUBLE_EQ(n[8].Z, 0.0);
    EXPECT_LT(testing::LargestNormalLengthError(mesh), 1e-12);
    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(mesh), 0);
    // The sides are trapezoids, so the prismatoid rule gives the volume exactly.
    EXPECT_NEAR(testing::SignedVolume(mesh), 11.0 / 6.0 * (2 * 3 + 4 * 3.5 * 5 + 5 * 7), 1e-9);
    EXPECT_TRUE(mesh.Flags.empty());
    EXPECT_TRUE(mesh.GetUvs().empty());
}

TEST(EccentricRectangularPrismShapeDefinition, CornerPointsAndEdgesIgnoreOffsetsAndTilts) {
    const auto shape = Offset();
    const auto corners = shape.GetCornerPoints().ToVector();
    // Both rectangles share the sides y = -1 and z = -1.5; the far top corner is (11, 5 - 1, 7 -
    // 1.5). The offsets 13 and 17 appear nowhere.
    const std::vector<Vector3D> expected{{0, -1, -1.5},  {0, 1, -1.5},  {0, 1, 1.5},  {0, -1, 1.5},
                                         {11, -1, -1.5}, {11, 4, -1.5}, {11, 4, 5.5}, {11, -1, 5.5}};
    ASSERT_EQ(corners.size(), 8u);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        EXPECT_TRUE(testing::Near(corners[i], expected[i]));
    }
    const auto edges = shape.GetEdges().ToVector();
    ASSERT_EQ(edges.size(), 12u);
    // Zero-based corner pairs in the order the edges are produced; the direction of each edge is
    // checked too.
    const int pairs[12][2] = {{0, 3}, {0, 1}, {0, 4}, {3, 2}, {3, 7}, {1, 2},
                              {1, 5}, {2, 6}, {4, 7}, {4, 5}, {7, 6}, {5, 6}};
    for (std::size_t i = 0; i < edges.size(); ++i) {
        ASSERT_EQ(edges[i].Vertices.size(), 2u);
        EXPECT_EQ(edges[i].Type, DetectionEdgeType::Default);
        EXPECT_TRUE(testing::Near(edges[i].Vertices[0], expected[pairs[i][0]]));
        EXPECT_TRUE(testing::Near(edges[i].Vertices[1], expected[pairs[i][1]]));
    }
    const EccentricRectangularPrismShapeDefinition tilted(0, 0.4, -0.2, 2, 3, 5, 7, 11, 13, 17,
                                                          Vector3D(0, 0, kPi / 2), Vector3D(1, 2, 3));
    // Corner 5 is (11, 4, -1.5) locally. The quarter turn about Z maps (x, y) to (-y, x), giving
    // (-4, 11, -1.5) before the translation; the tilts 0.4 and -0.2 leave no trace.
    EXPECT_TRUE(testing::Near(tilted.GetCornerPoints().ToVector()[5], Vector3D(1 - 4, 2 + 11, 3 - 1.5)));
}

TEST(EccentricRectangularPrismShapeDefinition, TiltsAndCentredOffsetsShapeTheEnds) {
    // Offsets of half the size difference centre the top rectangle: a concentric reducer.
    const PseudoMesh reducer = EccentricRectangularPrismShapeDefinition::PlaceEccentricRectangularPrism(
        0, 0, 4, 6, 2, 2, 5, 1, 2, 0, 0, 0, 0, 0, 0, kGrey);
    const auto r = testing::Positions(reducer);
    EXPECT_TRUE(testing::Near(r[4], Vector3D(5, -1, -1)));
    EXPECT_TRUE(testing::Near(r[7], Vector3D(5, 1, 1)));
    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(reducer), 0);
    // Middle section 3 by 4, so 5 / 6 · (24 + 48 + 4), about 63.33.
    EXPECT_NEAR(testing::SignedVolume(reducer), 5.0 / 6.0 * (24 + 4 * 3 * 4 + 4), 1e-9);

    // A quarter turn lays the bottom rectangle into the XY plane.
    const PseudoMesh tilted = EccentricRectangularPrismShapeDefinition::PlaceEccentricRectangularPrism(
        kPi / 2, 0, 2, 4, 2, 4, 10, 0, 0, 0, 0, 0, 0, 0, 0, kGrey);
    const auto t = testing::Positions(tilted);
    // Half of l2 = 4 now lies along X, hence |X| = 2 and Z = 0 up to rounding.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(t[i].Z, 0.0, 1e-12);
        EXPECT_NEAR(std::fabs(t[i].X), 2.0, 1e-12);
    }
    // The base normal turns along with the tilt, from -X to +Z. The round shapes differ here:
    // their cap normals stay untilted.
    EXPECT_TRUE(testing::Near(testing::Normals(tilted)[0], Vector3D(0, 0, 1)));

    // Differing tilts twist the sides; each face still carries one unit normal.
    const PseudoMesh twisted = EccentricRectangularPrismShapeDefinition::PlaceEccentricRectangularPrism(
        0.3, -0.2, 2, 3, 2, 3, 10, 0, 0, 0, 0, 0, 0, 0, 0, kGrey);
    EXPECT_LT(testing::LargestNormalLengthError(twisted), 1e-12);
    // The twisted sides are not plane, so only the sign of the volume is checked, not a value from
    // the prismatoid rule.
    EXPECT_GT(testing::SignedVolume(twisted), 0.0);
}

TEST(EccentricRectangularPrismShapeDefinition, BadDimensionsGiveAnEmptyMeshAndOneWarningAndNoCorners) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Pairs a shape with the exact warning text its mesh request must produce.
    struct Case {
        EccentricRectangularPrismShapeDefinition shape;
        const char* warning;
    };
    // Braces list aspect, both angles, then the seven lengths: the -2 in the second case is
    // therefore Length4, and the NaN in the last one Length5.
    const Case cases[] = {
        {{0, nan, 0, 1, 1, 1, 1, 1, 0, 0, Vector3D(), Vector3D()},
         "PlaceEccentricRectangularPrism: a1 = NaN is not a finite number; no mesh is built"},
        {{0, 0, 0, 1, 1, 1, -2, 1, 0, 0, Vector3D(), Vector3D()},
         "PlaceEccentricRectangularPrism: l4 = -2 is negative; no mesh is built"},
        {{0, 0, 0, 1, 1, 1, 1, 1, 0, nan, Vector3D(), Vector3D()},
         "PlaceEccentricRectangularPrism: l7 = NaN is not a finite number; no mesh is built"},
        {{0, 0, 0, 1, 1, 1, 1, nan, 0, 0, Vector3D(), Vector3D()},
         "PlaceEccentricRectangularPrism: l5 = NaN is not a finite number; no mesh is built"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(testing::RefusesWithWarning([&] { return c.shape.GetMesh(8); }, c.warning));
    }
    // Only values the corners use keep them from being picked.
    EXPECT_TRUE(cases[3].shape.GetCornerPoints().ToVector().empty());
    EXPECT_TRUE(cases[3].shape.GetEdges().ToVector().empty());
    // A NaN in Length7 blocks the mesh but not the corners, which never read that offset.
    EXPECT_EQ(cases[2].shape.GetCornerPoints().ToVector().size(), 8u);
}

TEST(EccentricRectangularPrismShapeDefinition, CommandLineKindAndCircles) {
    const EccentricRectangularPrismShapeDefinition prism(0, 0, kPi / 6, 1, 2, 3, 4, 5, 6, 7, Vector3D(),
                                                         Vector3D());
    // The leading 0 is the aspect. Angle2 = pi / 6 is printed as 30, then come the seven lengths
    // and six zeros for rotation and translation.
    EXPECT_EQ(prism.CommandString().ToVector(),
              std::vector<std::string>{"0 PlaceEccentricRectangularPrism 0 30 1 2 3 4 5 6 7 0 0 0 0 0 0"});
    EXPECT_EQ(prism.ShapeType(), ShapeType::EccentricRectangularPrism);
    // Pins the numeric value of the enumerator, so inserting or reordering entries before it fails
    // here.
    EXPECT_EQ(static_cast<int>(ShapeType::EccentricRectangularPrism), 4);
    EXPECT_FALSE(prism.SupportsCircles());
    EXPECT_TRUE(prism.SupportsEdges());
    EXPECT_TRUE(prism.SupportsCornerPoints());
    EXPECT_TRUE(prism.SupportsMeshGeneration());
    // Reading the sequence inside the expectation also covers an exception that is raised only
    // once iteration starts.
    EXPECT_THROW(prism.GetCircles().ToVector(), base::NotSupportedError);
}

}  // namespace
}  // namespace qzr::math
