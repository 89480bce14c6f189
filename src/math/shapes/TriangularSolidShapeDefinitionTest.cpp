/*
 * Checks the triangular prism against values worked out by hand, mostly for sides of 5, a base of
 * 6 and a length of 10, whose section is exactly 4 high. One table of expected corners serves the
 * corner, edge and mesh tests, so all three outputs are held to the same geometry. The remaining
 * tests cover limiting sections, refused dimensions with their warnings, and the command text with
 * the supported features.
 */
#include "math/shapes/TriangularSolidShapeDefinition.h"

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

// The height is sqrt(25 - 9) = 4, which puts the base at y = 4/3 and the apex at y = -8/3. The
// order is A0, B0, C0, A1, B1, C1, and the tests below index it by position.
const std::vector<Vector3D> kWedgeCorners{{0, 4.0 / 3, -3},  {0, 4.0 / 3, 3},  {0, -8.0 / 3, 0},
                                          {10, 4.0 / 3, -3}, {10, 4.0 / 3, 3}, {10, -8.0 / 3, 0}};

TEST(TriangularSolidShapeDefinition, CornersPutTheCentroidOnTheAxisAndTheApexTowardsMinusY) {
    const TriangularSolidShapeDefinition wedge(0, 5, 6, 10, Vector3D(), Vector3D());
    const auto corners = wedge.GetCornerPoints().ToVector();
    ASSERT_EQ(corners.size(), 6u);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        EXPECT_TRUE(testing::Near(corners[i], kWedgeCorners[i]));
    }
    // The quarter turn about Z takes the far apex (10, -8/3, 0) to (8/3, 10, 0), and the
    // translation then adds 1 to x. Translating first would give a different point, so this also
    // fixes the order of the two steps.
    const auto moved = TriangularSolidShapeDefinition(0, 5, 6, 10, Vector3D(0, 0, kPi / 2), Vector3D(1, 0, 0))
                           .GetCornerPoints()
                           .ToVector();
    EXPECT_TRUE(testing::Near(moved[5], Vector3D(1 + 8.0 / 3, 10, 0)));
}

TEST(TriangularSolidShapeDefinition, EdgesJoinTheCornersInTheirFixedOrder) {
    const TriangularSolidShapeDefinition wedge(0, 5, 6, 10, Vector3D(), Vector3D());
    const auto edges = wedge.GetEdges().ToVector();
    ASSERT_EQ(edges.size(), 9u);
    // Written out again rather than taken from the implementation, so a changed edge table shows
    // up as a failure.
    const int pairs[9][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}};
    for (std::size_t i = 0; i < edges.size(); ++i) {
        ASSERT_EQ(edges[i].Vertices.size(), 2u);
        EXPECT_EQ(edges[i].Type, DetectionEdgeType::Default);
        EXPECT_TRUE(testing::Near(edges[i].Vertices[0], kWedgeCorners[pairs[i][0]]));
        EXPECT_TRUE(testing::Near(edges[i].Vertices[1], kWedgeCorners[pairs[i][1]]));
    }
}

TEST(TriangularSolidShapeDefinition, MeshHasOwnVerticesPerFaceWithTrueFaceNormals) {
    const PseudoMesh mesh =
        TriangularSolidShapeDefinition::PlaceTriangularSolid(5, 6, 10, 0, 0, 0, 0, 0, 0, kGrey);
    const auto p = testing::Positions(mesh);
    const auto n = testing::Normals(mesh);
    ASSERT_EQ(p.size(), 18u);
    // The exact index list pins both the vertex numbering and the winding; regrouping the faces in
    // the builder means updating this list and the indices used below.
    EXPECT_EQ(mesh.Triangles, (std::vector<std::int32_t>{0,  2,  1,  3,  4,  5,  6,  7,  8,  7,  9,  8,
                                                         10, 12, 11, 11, 12, 13, 14, 15, 16, 15, 17, 16}));
    // Within the two caps, mesh vertices 0 to 5 have the same numbering as the corner table; from
    // vertex 6 on they do not.
    EXPECT_TRUE(testing::Near(p[0], kWedgeCorners[0]));
    EXPECT_TRUE(testing::Near(p[2], kWedgeCorners[2]));
    EXPECT_TRUE(testing::Near(p[4], kWedgeCorners[4]));
    // Side B–C rises 4 over a run of 3: its normal is (0, -3, 4) / 5.
    EXPECT_TRUE(testing::Near(n[6], Vector3D(0, -0.6, 0.8)));
    EXPECT_TRUE(testing::Near(n[10], Vector3D(0, -0.6, -0.8)));
    EXPECT_TRUE(testing::Near(n[14], Vector3D(0, 1, 0)));
    // First vertex of each face, with the total of 18 as an end mark so that the last face has an
    // upper bound too. Caps own 3 vertices, sides 4.
    const int faceStarts[] = {0, 3, 6, 10, 14, 18};
    for (int face = 0; face < 5; ++face) {
        for (int v = faceStarts[face]; v < faceStarts[face + 1]; ++v) {
            EXPECT_TRUE(n[v].Equals(n[faceStarts[face]]));
            // A zero dot product means the vertex lies in the plane through the face's first
            // vertex at right angles to the normal.
            EXPECT_NEAR(Vector3D::Dot(p[v] - p[faceStarts[face]], n[v]), 0.0, 1e-12) << face;
        }
    }
    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(mesh), 0);
    EXPECT_LT(testing::LargestNormalLengthError(mesh), 1e-12);
    // The section's area is 0.5 * 6 * 4 = 12, and over a length of 10 that makes 120. A positive
    // sign also depends on the winding.
    EXPECT_NEAR(testing::SignedVolume(mesh), 0.5 * 6 * 4 * 10, 1e-9);
    const auto bounds = mesh.GetBounds(false);
    ASSERT_TRUE(bounds.has_value());
    EXPECT_TRUE(testing::Near(bounds->Min(), Vector3D(0, -8.0 / 3, -3)));
    EXPECT_TRUE(testing::Near(bounds->Max(), Vector3D(10, 4.0 / 3, 3)));
}

TEST(TriangularSolidShapeDefinition, EquilateralAndFlatSectionsStayClosed) {
    const PseudoMesh equilateral =
        TriangularSolidShapeDefinition::PlaceTriangularSolid(2, 2, 1, 0, 0, 0, 0, 0, 0, kGrey);
    // Sides and base of 2 give a height of sqrt(4 - 1). The area is then 0.5 * 2 * h = h, and with
    // a length of 1 the volume is h as well.
    const double h = std::sqrt(3.0);
    EXPECT_NEAR(testing::Positions(equilateral)[2].Y, -2 * h / 3, 1e-12);
    EXPECT_NEAR(testing::SignedVolume(equilateral), h, 1e-12);
    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(equilateral), 0);
    // A base as long as both sides together flattens the section: no area, but no gaps either.
    const PseudoMesh flat =
        TriangularSolidShapeDefinition::PlaceTriangularSolid(1, 2, 1, 0, 0, 0, 0, 0, 0, kGrey);
    // Here l2 / (2 l1) is exactly 1, the largest quotient accepted, so the full vertex count is
    // still expected.
    EXPECT_EQ(flat.GetVertices(false).Count(), 18);
    EXPECT_NEAR(testing::SignedVolume(flat), 0.0, 1e-12);
    // The slanted normals stay defined at zero height, because half the base still gives them a
    // length.
    EXPECT_LT(testing::LargestNormalLengthError(flat), 1e-12);
}

TEST(TriangularSolidShapeDefinition, SidesThatCannotCloseTheTriangleGiveNoGeometry) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double l1, l2, l3;
        const char* warning;
    };
    // The first three cases fail on the quotient: 3 / 2 = 1.5, 1 / 0 and 0 / 0. In the fourth the
    // quotient is -0.5, so the refusal comes from the sign of l1, and in the fifth only the
    // prism's length is bad.
    const Case cases[] = {
        {1, 3, 1, "PlaceTriangularSolid: l2 / (2 l1) = 1.5 is out of range; no mesh is built"},
        {0, 1, 1, "PlaceTriangularSolid: l2 / (2 l1) = Infinity is not a finite number; no mesh is built"},
        {0, 0, 1, "PlaceTriangularSolid: l2 / (2 l1) = NaN is not a finite number; no mesh is built"},
        {-1, 1, 1, "PlaceTriangularSolid: l1 = -1 is negative; no mesh is built"},
        {1, 1, nan, "PlaceTriangularSolid: l3 = NaN is not a finite number; no mesh is built"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        const TriangularSolidShapeDefinition shape(0, c.l1, c.l2, c.l3, Vector3D(), Vector3D());
        // The call is wrapped in a lambda so that the mesh is built inside the helper, which
        // compares the warning.
        EXPECT_TRUE(testing::RefusesWithWarning([&] { return shape.GetMesh(8); }, c.warning));
        if (c.l1 >= 0) {
            // Nothing to pick at not-a-number positions.
            EXPECT_TRUE(shape.GetCornerPoints().ToVector().empty());
            EXPECT_TRUE(shape.GetEdges().ToVector().empty());
        }
    }
}

TEST(TriangularSolidShapeDefinition, CommandLineKindAndCircles) {
    const TriangularSolidShapeDefinition wedge(0, 5, 6, 10, Vector3D(0, 0, kPi / 2), Vector3D());
    // The leading 0 is the aspect, and the stored pi / 2 must come out as 90 degrees.
    EXPECT_EQ(wedge.CommandString().ToVector(),
              std::vector<std::string>{"0 PlaceTriangularSolid 5 6 10 0 0 90 0 0 0"});
    EXPECT_EQ(wedge.ShapeType(), ShapeType::TriangularSolid);
    // Pins the numeric value, so reordering the enumeration fails here.
    EXPECT_EQ(static_cast<int>(ShapeType::TriangularSolid), 15);
    EXPECT_FALSE(wedge.SupportsCircles());
    EXPECT_TRUE(wedge.SupportsEdges());
    EXPECT_TRUE(wedge.SupportsCornerPoints());
    EXPECT_TRUE(wedge.SupportsMeshGeneration());
    // Circles are missing from the feature flags the class passes to its base, so asking for them
    // must throw rather than give an empty sequence.
    EXPECT_THROW(wedge.GetCircles().ToVector(), base::NotSupportedError);
    EXPECT_EQ(testing::Positions(wedge.GetMesh(3)), testing::Positions(wedge.GetMesh(24)));
}

}  // namespace
}  // namespace qzr::math
