/*
 * Pins down the geometry and the ordering of a box: corners first, then the edges that refer to
 * them, then the mesh with its normals and indices. The expected values are written out by hand
 * instead of being taken from the implementation's tables, so a reordering there shows up here.
 */
#include "math/shapes/BoxShapeDefinition.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "math/shapes/ShapeTestSupport.h"

namespace qzr::math {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(BoxShapeDefinition, CornersRunFromTheFaceAtTheOriginAcrossYAndZ) {
    // Three different lengths reveal a mix-up of axes: half of 4 is the reach along z, half of 6
    // the reach along y.
    const BoxShapeDefinition box(0, 2, 4, 6, Vector3D(), Vector3D());
    const auto corners = box.GetCornerPoints().ToVector();
    ASSERT_EQ(corners.size(), 8u);
    const std::vector<Vector3D> expected{{0, -3, -2}, {0, -3, 2}, {0, 3, -2}, {0, 3, 2},
                                         {2, -3, -2}, {2, -3, 2}, {2, 3, -2}, {2, 3, 2}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(testing::Near(corners[i], expected[i]));
    }
}

TEST(BoxShapeDefinition, CornersAreTurnedAndMovedByThePlacement) {
    // A quarter turn about z takes (x, y) to (-y, x), so corner e moves from (2, -3, -2) to (3, 2,
    // -2).
    const BoxShapeDefinition turned(0, 2, 4, 6, Vector3D(0, 0, kPi / 2), Vector3D());
    // Corner e = (Length1, -h3, -h2) lands at (h3, Length1, -h2).
    EXPECT_TRUE(testing::Near(turned.GetCornerPoints().ToVector()[4], Vector3D(3, 2, -2)));
    const BoxShapeDefinition moved(0, 2, 4, 6, Vector3D(), Vector3D(1, 1, 1));
    // Corner h is (2, 3, 2) before the move.
    EXPECT_TRUE(testing::Near(moved.GetCornerPoints().ToVector()[7], Vector3D(3, 4, 3)));
}

TEST(BoxShapeDefinition, EdgesJoinTheCornersInTheirFixedOrder) {
    const BoxShapeDefinition box(0, 2, 4, 6, Vector3D(), Vector3D());
    const auto corners = box.GetCornerPoints().ToVector();
    const auto edges = box.GetEdges().ToVector();
    ASSERT_EQ(edges.size(), 12u);
    // Indices 0 to 7 stand for the corners a to h.
    const int pairs[12][2] = {{0, 1}, {0, 2}, {0, 4}, {1, 3}, {1, 5}, {2, 3},
                              {2, 6}, {3, 7}, {4, 5}, {4, 6}, {5, 7}, {6, 7}};
    for (std::size_t i = 0; i < edges.size(); ++i) {
        ASSERT_EQ(edges[i].Vertices.size(), 2u);
        EXPECT_EQ(edges[i].Type, DetectionEdgeType::Default);
        // The ends are compared with the box's own corners, so this test is about order and
        // pairing; the coordinates are covered by the corner tests.
        EXPECT_TRUE(edges[i].Vertices[0].Equals(corners[pairs[i][0]])) << i;
        EXPECT_TRUE(edges[i].Vertices[1].Equals(corners[pairs[i][1]])) << i;
    }
}

TEST(BoxShapeDefinition, EachFaceHasItsOwnFourVerticesWithTheFaceNormal) {
    const PseudoMesh mesh =
        BoxShapeDefinition::PlaceBox(2, 4, 6, 0, 0, 0, 0, 0, 0, types::Color32(1, 2, 3, 4));
    const auto p = testing::Positions(mesh);
    const auto n = testing::Normals(mesh);
    ASSERT_EQ(p.size(), 24u);
    // Faces in order: x = 0, x = Length1, z = -h2, z = +h2, y = -h3, y = +h3.
    const Vector3D normals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}};
    for (int face = 0; face < 6; ++face) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(n[face * 4 + k].Equals(normals[face]));
            // Every vertex of the face lies on its plane.
            const double offset = Vector3D::Dot(p[face * 4 + k], normals[face]);
            // The dot product is the distance of the face from the origin along its outward
            // normal: 0 and 2 for the x faces, h2 = 2 for the z faces and h3 = 3 for the y faces.
            EXPECT_DOUBLE_EQ(offset, face == 0 ? 0.0 : (face == 1 ? 2.0 : (face < 4 ? 2.0 : 3.0)));
        }
    }
    EXPECT_TRUE(testing::Near(p[0], Vector3D(0, -3, -2)));  // a
    // Index 6 is the third vertex of the second face, whose corners run e, g, h, f.
    EXPECT_TRUE(testing::Near(p[6], Vector3D(2, 3, 2)));    // h
    // The second six indices are that face's pattern 0, 1, 2, 0, 2, 3 shifted by 4.
    const std::vector<std::int32_t> firstFaces{0, 2, 1, 2, 0, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(std::vector<std::int32_t>(mesh.Triangles.begin(), mesh.Triangles.begin() + 12), firstFaces);
    EXPECT_TRUE(mesh.Flags.empty());
}

TEST(BoxShapeDefinition, AZeroLengthStillGivesTheFullVertexAndTriangleLists) {
    // At length 0 the two x faces coincide and the side faces lose their area, yet all 12
    // triangles, or 36 indices, are still written.
    const BoxShapeDefinition flat(0, 0, 1, 1, Vector3D(), Vector3D());
    const PseudoMesh mesh = flat.GetMesh(8);
    EXPECT_EQ(mesh.GetVertices(false).Count(), 24);
    EXPECT_EQ(mesh.Triangles.size(), 36u);
    EXPECT_TRUE(testing::AllIndicesInRange(mesh));
}

TEST(BoxShapeDefinition, KindAndSupports) {
    const BoxShapeDefinition box(0, 1, 1, 1, Vector3D(), Vector3D());
    EXPECT_EQ(box.ShapeType(), ShapeType::Box);
    // The numeric values are fixed as well as the names: a member inserted in the middle of the
    // enum would shift the later ones and fail here.
    EXPECT_EQ(static_cast<int>(ShapeType::Box), 0);
    EXPECT_EQ(static_cast<int>(ShapeType::Sphere), 12);
    EXPECT_EQ(static_cast<int>(ShapeType::Text), 39);
    EXPECT_EQ(static_cast<int>(ShapeType::Unknown), 77);
    EXPECT_EQ(static_cast<int>(ShapeType::ClearTexture), 79);
    EXPECT_FALSE(box.SupportsCircles());
    EXPECT_TRUE(box.SupportsEdges());
    EXPECT_TRUE(box.SupportsCornerPoints());
    EXPECT_TRUE(box.SupportsMeshGeneration());
}

}  // namespace
}  // namespace qzr::math
