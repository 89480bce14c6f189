/*
 * Checks clipping against a unit box, from a mesh that fits entirely to one that disappears, with
 * the one-corner and two-corner cuts between them. The cut tests compare corners in output order,
 * so they pin down how a piece is split and which way it faces as well as where it lies. The
 * segment-plane intersection is also tested directly, along with the rejection of a bad index.
 */
#include "math/mesh/MeshClipper.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Errors.h"

namespace qzr::math {
namespace {

// The box from (0, 0, 0) to (1, 1, 1).
const BoundsD kUnitBox({0.5, 0.5, 0.5}, {1, 1, 1});

// Looks the corners up through the triangle list and returns copies. The triangle number is not
// checked, so callers assert the size of the list first.
std::vector<Vector3D> Corners(const PseudoMesh& mesh, std::size_t triangle) {
    const auto v = mesh.GetVertices(false);
    return {v[mesh.Triangles[3 * triangle]], v[mesh.Triangles[3 * triangle + 1]],
            v[mesh.Triangles[3 * triangle + 2]]};
}

// The tolerance absorbs rounding from the division and interpolation that produce cut points.
void ExpectPoint(const Vector3D& actual, const Vector3D& expected) {
    EXPECT_NEAR(actual.X, expected.X, 1e-12) << actual.ToString();
    EXPECT_NEAR(actual.Y, expected.Y, 1e-12) << actual.ToString();
    EXPECT_NEAR(actual.Z, expected.Z, 1e-12) << actual.ToString();
}

// Vertex 3 has z = 0 exactly, so the second triangle stays in one piece only because a point on a
// face counts as inside.
TEST(MeshClipperTest, MeshInsideKeepsItsTrianglesOnFreshVertices) {
    // Two triangles sharing an edge, the second lying in the face z = 0 of the box.
    const PseudoMesh mesh({{0.2, 0.2, 0.5}, {0.8, 0.2, 0.5}, {0.5, 0.8, 0.5}, {0.5, 0.5, 0}},
                          {0, 1, 2, 1, 0, 3}, {}, types::Color32(255, 0, 0, 255));
    const PseudoMesh clipped = MeshClipper::Clip(mesh, kUnitBox);

    // The four input vertices become six: vertices 0 and 1 are written once for each triangle that
    // uses them.
    ASSERT_EQ(clipped.Triangles, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(clipped.GetVertices(false).Count(), 6);
    const Vector3D expected[] = {{0.2, 0.2, 0.5}, {0.8, 0.2, 0.5}, {0.5, 0.8, 0.5},
                                 {0.8, 0.2, 0.5}, {0.2, 0.2, 0.5}, {0.5, 0.5, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(clipped.GetVertices(false)[i].Equals(expected[i])) << i;
    }
    ASSERT_EQ(clipped.GetNormals(false).Count(), 6);
    // The first triangle has the edges (0.6, 0, 0) and (0.3, 0.6, 0), whose cross product points
    // along +z.
    for (int i = 0; i < 3; ++i) {
        ExpectPoint(clipped.GetNormals(false)[i], {0, 0, 1});
    }
    EXPECT_TRUE(clipped.GetColors().empty());
    EXPECT_EQ(mesh.GetVertices(false).Count(), 4) << "the input is left alone";
}

// All three corners have z = 2, beyond the top of the box. Once a plane has dropped the triangle,
// any further passes and the normal calculation have to cope with empty lists.
TEST(MeshClipperTest, MeshOutsideVanishes) {
    const PseudoMesh mesh({{2, 2, 2}, {3, 2, 2}, {2, 3, 2}}, {0, 1, 2});
    const PseudoMesh clipped = MeshClipper::Clip(mesh, kUnitBox);
    EXPECT_EQ(clipped.GetVertices(false).Count(), 0);
    EXPECT_TRUE(clipped.Triangles.empty());
}

TEST(MeshClipperTest, CornerOutsideOneFaceIsCutOff) {
    // C pokes through x = 1.
    const PseudoMesh mesh({{0.2, 0.2, 0.5}, {0.2, 0.8, 0.5}, {1.4, 0.5, 0.5}}, {0, 1, 2});
    const PseudoMesh clipped = MeshClipper::Clip(mesh, kUnitBox);
    // Six indices are two triangles, the split form of the four-sided piece that is left.
    ASSERT_EQ(clipped.Triangles.size(), 6u);
    // A and B inside: (A, B, Pac) and (B, Pbc, Pac).
    const Vector3D pac{1, 0.2 + 0.3 * (0.8 / 1.2), 0.5};
    // Both edges run from x = 0.2 to x = 1.4 and are cut at 0.8 / 1.2, two thirds of the way, so y
    // is 0.4 on the edge from A and 0.6 on the edge from B.
    const Vector3D pbc{1, 0.8 - 0.3 * (0.8 / 1.2), 0.5};
    const auto first = Corners(clipped, 0);
    const auto second = Corners(clipped, 1);
    ExpectPoint(first[0], {0.2, 0.2, 0.5});
    ExpectPoint(first[1], {0.2, 0.8, 0.5});
    ExpectPoint(first[2], pac);
    ExpectPoint(second[0], {0.2, 0.8, 0.5});
    ExpectPoint(second[1], pbc);
    ExpectPoint(second[2], pac);
}

TEST(MeshClipperTest, SingleCornerInsideLeavesOneTriangle) {
    // Only A inside below y = 1.
    const PseudoMesh mesh({{0.5, 0.5, 0.5}, {0.5, 2.5, 0.5}, {0.9, 2.5, 0.5}}, {0, 1, 2});
    const PseudoMesh clipped = MeshClipper::Clip(mesh, kUnitBox);
    ASSERT_EQ(clipped.Triangles.size(), 3u);
    const auto corners = Corners(clipped, 0);
    ExpectPoint(corners[0], {0.5, 0.5, 0.5});
    ExpectPoint(corners[1], {0.5, 1, 0.5});
    // The edge from A to C climbs from y = 0.5 to 2.5 and reaches y = 1 a quarter of the way
    // along, so x is 0.5 + 0.4 * 0.25 = 0.6.
    ExpectPoint(corners[2], {0.6, 1, 0.5});
}

TEST(MeshClipperTest, SegmentAndPlane) {
    // Starts at a value that is neither zero nor the expected point, so the check below proves
    // that the call wrote to it.
    Vector3D p{9, 9, 9};
    EXPECT_TRUE(MeshClipper::IntersectSegmentAndPlane({0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 5, 5}, p));
    ExpectPoint(p, {1, 0, 0});
    // Parallel, and a crossing beyond either end.
    EXPECT_FALSE(MeshClipper::IntersectSegmentAndPlane({0, 0, 0}, {0, 2, 0}, {1, 0, 0}, {1, 0, 0}, p));
    // p still held (1, 0, 0) from the hit above, so this shows that a miss clears the old result.
    EXPECT_TRUE(p.Equals(Vector3D::Zero));
    // Here s is 1 / 0.5 = 2, past the end; in the next call it is -1, before the start.
    EXPECT_FALSE(MeshClipper::IntersectSegmentAndPlane({0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 0, 0}, p));
    EXPECT_FALSE(MeshClipper::IntersectSegmentAndPlane({2, 0, 0}, {3, 0, 0}, {1, 0, 0}, {1, 0, 0}, p));
}

TEST(MeshClipperTest, IndexWithoutVertexIsRejected) {
    // Three vertices allow the indices 0 to 2, so 3 is the first one that must be refused.
    const PseudoMesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 3});
    EXPECT_THROW(MeshClipper::Clip(mesh, kUnitBox), base::ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace qzr::math
