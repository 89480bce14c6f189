/*
 * Pins down the meshes and the detection geometry of cylinders, cones and eccentric cones by fixed
 * vertex and triangle indices, so the output order of the shared round mesher is itself under
 * test. For E segments the vertices run base centre 0, base ring from 1, top centre E + 1, top
 * ring from E + 2, side base ring from 2E + 2 and side top ring from 3E + 2. Triangles run caps,
 * then the first halves of the side quads, then the second halves. Reordering any of this breaks
 * the tests even where the surface stays the same.
 */
#include "math/shapes/EccentricCircularConeShapeDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/ShapeTestSupport.h"

namespace qzr::math {
namespace {

constexpr double kPi = std::numbers::pi;
const types::Color32 kRed(255, 0, 0, 255);

TEST(CylinderShapeDefinition, MeshHasCapsThenSideRingsWithTheirOwnNormals) {
    const CylinderShapeDefinition cylinder(0, 2, 10, Vector3D(), Vector3D());
    const PseudoMesh mesh = cylinder.GetMesh(16);
    const auto p = testing::Positions(mesh);
    const auto n = testing::Normals(mesh);
    // With 16 segments: 4 · 16 + 2 = 66 vertices, and 2 · 16 cap plus 2 · 16 side triangles of
    // three indices each.
    ASSERT_EQ(p.size(), 66u);
    EXPECT_EQ(mesh.Triangles.size(), 64u * 3);
    EXPECT_TRUE(testing::Near(p[0], Vector3D(0, 0, 0)));
    EXPECT_TRUE(testing::Near(p[1], Vector3D(0, -1, 0)));
    EXPECT_TRUE(n[1].Equals(Vector3D(-1, 0, 0)));
    // Ring point i sits at index 1 + i, so index 5 is point 4 of 16, at 90 degrees.
    EXPECT_TRUE(testing::Near(p[5], Vector3D(0, 0, 1)));  // a quarter turn goes from -Y towards +Z
    EXPECT_TRUE(testing::Near(p[17], Vector3D(10, 0, 0)));
    EXPECT_TRUE(n[17].Equals(Vector3D(1, 0, 0)));
    // Index 34 repeats the position of index 1, but its normal points radially outwards instead of
    // along -X.
    EXPECT_TRUE(testing::Near(p[34], Vector3D(0, -1, 0)));
    EXPECT_TRUE(testing::Near(n[34], Vector3D(0, -1, 0)));
    EXPECT_TRUE(testing::Near(p[50], Vector3D(10, -1, 0)));
    EXPECT_TRUE(testing::Near(n[50], Vector3D(0, -1, 0)));
}

TEST(CylinderShapeDefinition, CapRimsAndQuarterGeneratorsAreFlagged) {
    const PseudoMesh mesh = CylinderShapeDefinition::PlaceCylinder(2, 10, 0, 0, 0, 0, 0, 0, 16, true, kRed);
    ASSERT_EQ(mesh.Flags.size(), mesh.Triangles.size());
    // A flag belongs to the edge from its own corner to the next one. In a cap triangle, corner 1
    // to corner 2 is the rim segment; the other two edges are spokes to the centre and stay
    // unmarked.
    for (int t = 0; t < 32; ++t) {
        EXPECT_FALSE(mesh.Flags[3 * t]);
        EXPECT_TRUE(mesh.Flags[3 * t + 1]);
        EXPECT_FALSE(mesh.Flags[3 * t + 2]);
    }
    // First halves of the side quads: only i = 0, 4, 8, 12 mark their generator line B(i)→T(i).
    const int sb = 34, st = 50;
    for (int i = 0; i < 16; ++i) {
        const int t = 32 + i;
        const bool marked = i % 4 == 0 && i < 15;
        EXPECT_EQ(mesh.Flags[3 * t + 1], marked) << i;
        if (marked) {
            EXPECT_EQ(mesh.Triangles[3 * t + 1], sb + i);
            EXPECT_EQ(mesh.Triangles[3 * t + 2], st + i);
        }
    }
    // The second halves carry no flags, so a generator line is marked once, by the first half
    // alone.
    for (int t = 48; t < 64; ++t) {
        EXPECT_FALSE(mesh.Flags[3 * t] || mesh.Flags[3 * t + 1] || mesh.Flags[3 * t + 2]);
    }
}

TEST(CylinderShapeDefinition, WithoutCapsTheCapVerticesStayUnused) {
    const PseudoMesh mesh = CylinderShapeDefinition::PlaceCylinder(2, 10, 0, 0, 0, 0, 0, 0, 16, false, kRed);
    // The vertex count does not depend on showCaps, which keeps the side indices the same in both
    // cases.
    EXPECT_EQ(mesh.GetVertices(false).Count(), 66);
    EXPECT_EQ(mesh.Triangles.size(), 32u * 3);
    for (std::int32_t index : mesh.Triangles) {
        // The two cap blocks take 2 · (16 + 1) = 34 vertices, so the side starts at index 34.
        EXPECT_GE(index, 34);
    }
}

TEST(CylinderShapeDefinition, DetectionSequencesFollowThePlacement) {
    // A quarter turn about Z takes the axis from +X to +Y: the top centre is (1, 2 + 5, 3) = (1,
    // 7, 3), and the outward base normal -X becomes -Y.
    const CylinderShapeDefinition cylinder(0, 2, 5, Vector3D(0, 0, kPi / 2), Vector3D(1, 2, 3));
    const auto circles = cylinder.GetCircles().ToVector();
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_TRUE(testing::Near(circles[0].Translation, Vector3D(1, 2, 3)));
    EXPECT_TRUE(testing::Near(circles[0].Normal(), Vector3D(0, -1, 0), 1e-4));
    EXPECT_TRUE(testing::Near(circles[1].Translation, Vector3D(1, 7, 3)));
    EXPECT_TRUE(testing::Near(circles[1].Normal(), Vector3D(0, 1, 0), 1e-4));
    EXPECT_DOUBLE_EQ(circles[1].Radius, 1.0);

    const auto edges = cylinder.GetEdges().ToVector();
    // The centre line comes first, followed by four side lines at the quarter points of the ring.
    ASSERT_EQ(edges.size(), 5u);
    EXPECT_EQ(edges[0].Type, DetectionEdgeType::CenterLine);
    EXPECT_TRUE(testing::Near(edges[0].Vertices[0], Vector3D(1, 2, 3)));
    EXPECT_TRUE(testing::Near(edges[0].Vertices[1], Vector3D(1, 7, 3)));
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(edges[i].Type, DetectionEdgeType::Default);
    }
    // Side line at local -Y: turned by a quarter about Z it lies at world +X.
    EXPECT_TRUE(testing::Near(edges[1].Vertices[0], Vector3D(2, 2, 3)));

    const auto corners = cylinder.GetCornerPoints().ToVector();
    // Four quarter points on each of the two sections. The first is local (0, -1, 0), which lands
    // at (2, 2, 3); the last is local (5, 0, 1), which lands at (1, 7, 4).
    ASSERT_EQ(corners.size(), 8u);
    EXPECT_TRUE(testing::Near(corners[0], Vector3D(2, 2, 3)));
    EXPECT_TRUE(testing::Near(corners[7], Vector3D(1, 7, 4)));
}

TEST(ConeShapeDefinition, APointedConeKeepsATinyTopAndOnlyItsBaseCircle) {
    const ConeShapeDefinition cone(0, 2, 0, 3, Vector3D(), Vector3D());
    const PseudoMesh mesh = cone.GetMesh(8);
    const auto p = testing::Positions(mesh);
    // The top ring has diameter 0.001; its centre follows from the raised diameter, so it sits half a
    // thousandth off the axis in Y and Z and its first point (at -Y) lands at (3, 0, 0.0005).
    EXPECT_TRUE(testing::Near(p[9], Vector3D(3, 0.0005, 0.0005)));
    // Index 10 is the first top ring point for 8 segments: the centre's Y of 0.0005 less the
    // radius 0.0005 gives 0.
    EXPECT_TRUE(testing::Near(p[10], Vector3D(3, 0, 0.0005)));
    const auto circles = cone.GetCircles().ToVector();
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_DOUBLE_EQ(circles[0].Radius, 1.0);
    const auto corners = cone.GetCornerPoints().ToVector();
    ASSERT_EQ(corners.size(), 1u);
    // The corner point is the exact apex at (3, 0, 0): the raised diameter shifts the mesh but not
    // the detection geometry.
    EXPECT_TRUE(testing::Near(corners[0], Vector3D(3, 0, 0)));
    const auto edges = cone.GetEdges().ToVector();
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges[0].Type, DetectionEdgeType::CenterLine);

    // A base diameter of 0.0005 counts as a point as well, so both ends become corner points and
    // no circle remains.
    const ConeShapeDefinition needle(0, 0.0005, 0, 3, Vector3D(), Vector3D());
    EXPECT_TRUE(needle.GetCircles().ToVector().empty());
    EXPECT_EQ(needle.GetCornerPoints().ToVector().size(), 2u);
    // With two real sections neither end is a point, hence no corner points.
    const ConeShapeDefinition frustum(0, 2, 1, 3, Vector3D(), Vector3D());
    EXPECT_TRUE(frustum.GetCornerPoints().ToVector().empty());
}

TEST(CylinderShapeDefinition, NegativeDimensionsStillMesh) {
    // A negative diameter is raised to the smallest one, like a zero diameter.
    const PseudoMesh thin = CylinderShapeDefinition::PlaceCylinder(-1, 10, 0, 0, 0, 0, 0, 0, 8, true, kRed);
    const PseudoMesh zero = CylinderShapeDefinition::PlaceCylinder(0, 10, 0, 0, 0, 0, 0, 0, 8, true, kRed);
    ASSERT_EQ(testing::Positions(thin).size(), 34u);
    EXPECT_EQ(testing::Positions(thin), testing::Positions(zero));
    EXPECT_EQ(thin.Triangles, zero.Triangles);

    // A negative length mirrors the cylinder along X with the same triangle list, so its winding turns.
    const PseudoMesh forward = CylinderShapeDefinition::PlaceCylinder(2, 10, 0, 0, 0, 0, 0, 0, 8, true, kRed);
    const PseudoMesh backward =
        CylinderShapeDefinition::PlaceCylinder(2, -10, 0, 0, 0, 0, 0, 0, 8, true, kRed);
    const auto p = testing::Positions(forward);
    const auto q = testing::Positions(backward);
    ASSERT_EQ(q.size(), p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_TRUE(testing::Near(q[i], Vector3D(-p[i].X, p[i].Y, p[i].Z)));
    }
    // The index lists are equal although the shape is mirrored, so the triangles face inwards and
    // the signed volume comes out negative.
    EXPECT_EQ(backward.Triangles, forward.Triangles);
    EXPECT_LT(testing::SignedVolume(backward), 0.0);

    // Negative base diameter and negative length together still give the full 4 · 8 + 2 = 34
    // vertices.
    const ConeShapeDefinition cone(0, -1, 0.5, -3, Vector3D(), Vector3D());
    EXPECT_EQ(testing::Positions(cone.GetMesh(8)).size(), 34u);
}

TEST(EccentricCircularConeShapeDefinition, FlushSectionsMakeAFlatBottomedReducer) {
    // The top centre is offset minus base radius plus top radius in Y and Z: 0 - 2 + 1 = -1. The
    // lowest Y is then -2 on both sections (-1 - 1 at the top), which is the flush side.
    const EccentricCircularConeShapeDefinition reducer(0, 0, 0, 4, 2, 1, 1, 5, 0, 0, Vector3D(), Vector3D());
    const int e = 12;
    const PseudoMesh mesh = reducer.GetMesh(e);
    const auto p = testing::Positions(mesh);
    EXPECT_TRUE(testing::Near(p[e + 1], Vector3D(5, -1, -1)));
    EXPECT_TRUE(testing::Near(p[e + 2], Vector3D(5, -2, -1)));
    EXPECT_TRUE(testing::Near(p[1], Vector3D(0, -2, 0)));
    const auto corners = reducer.GetCornerPoints().ToVector();
    // The corner points are the two section centres here, not points on the rims as for the
    // cylinder.
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_TRUE(testing::Near(corners[1], Vector3D(5, -1, -1)));
    const auto edges = reducer.GetEdges().ToVector();
    ASSERT_EQ(edges.size(), 1u);
    // The axis of this shape is a Default edge, whereas the cylinder and the cone give a
    // CenterLine.
    EXPECT_EQ(edges[0].Type, DetectionEdgeType::Default);
}

TEST(EccentricCircularConeShapeDefinition, CentredUntiltedSectionsMeshExactlyAsTheCone) {
    // Offsets of half the diameter difference, (3 - 1) / 2 = 1, put the top centre back on the
    // axis: 1 - 1.5 + 0.5 = 0. The cone must then match in indices, flags, positions and normals,
    // also under a rotation and a translation.
    const EccentricCircularConeShapeDefinition eccentric(0, 0, 0, 3, 1, 1, 1, 2, 1, 1,
                                                         Vector3D(0.1, 0.2, 0.3), Vector3D(4, 5, 6));
    const ConeShapeDefinition cone(0, 3, 1, 2, Vector3D(0.1, 0.2, 0.3), Vector3D(4, 5, 6));
    const PseudoMesh a = eccentric.GetMesh(10);
    const PseudoMesh b = cone.GetMesh(10);
    EXPECT_EQ(a.Triangles, b.Triangles);
    EXPECT_EQ(a.Flags, b.Flags);
    const auto pa = testing::Positions(a), pb = testing::Positions(b);
    const auto na = testing::Normals(a), nb = testing::Normals(b);
    ASSERT_EQ(pa.size(), pb.size());
    for (std::size_t i = 0; i < pa.size(); ++i) {
        EXPECT_TRUE(pa[i].Equals(pb[i]));
        EXPECT_TRUE(na[i].Equals(nb[i]));
    }
}

TEST(EccentricCircularConeShapeDefinition, TiltedSectionsKeepFlatCapNormals) {
    const double a1 = kPi / 6;
    const EccentricCircularConeShapeDefinition tilted(0, a1, 0, 2, 2, 1.5, 1, 4, 0, 0, Vector3D(),
                                                      Vector3D());
    const PseudoMesh mesh = tilted.GetMesh(8);
    const auto p = testing::Positions(mesh);
    const auto n = testing::Normals(mesh);
    // θ = π/2 is ring point 2 of 8.
    EXPECT_TRUE(testing::Near(p[3], Vector3D(1.5 * std::sin(a1), 0, 1.5 * std::cos(a1))));
    // Base centre and base ring keep the untilted normal -X although the cap plane itself is
    // tilted; the check below shows that the triangles still face the same way as these normals.
    for (int i = 0; i <= 8; ++i) {
        EXPECT_TRUE(n[i].Equals(Vector3D(-1, 0, 0)));
    }
    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(mesh), 0);
}

TEST(EccentricCircularConeShapeDefinition, CirclesIgnoreTiltAndKeepAZeroTop) {
    const EccentricCircularConeShapeDefinition shape(0, 0.3, 0.2, 4, 0, 2, 1, 5, 0, 0, Vector3D(),
                                                     Vector3D(1, 0, 0));
    const auto circles = shape.GetCircles().ToVector();
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_TRUE(testing::Near(circles[0].Translation, Vector3D(1, 0, 0)));
    EXPECT_TRUE(testing::Near(circles[0].Normal(), Vector3D(-1, 0, 0), 1e-4));
    // The radius is half of diameter 4; the aspect ratio of 2 does not enter.
    EXPECT_DOUBLE_EQ(circles[0].Radius, 2.0);
    // Top centre: X = 1 + 5, Y and Z = 0 - 2 + 0. The zero diameter keeps its circle with radius
    // 0, whereas the pointed cone above drops its top circle.
    EXPECT_TRUE(testing::Near(circles[1].Translation, Vector3D(6, -2, -2)));
    EXPECT_DOUBLE_EQ(circles[1].Radius, 0.0);
}

}  // namespace
}  // namespace qzr::math
