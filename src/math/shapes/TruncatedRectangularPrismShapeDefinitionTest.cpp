/*
 * Checks the truncated prism's mesh, placement, command text and refusals. Most geometry tests use
 * ends of 2 by 3 and 5 by 7 over a length of 11; with five different numbers, swapped dimensions
 * cannot go unnoticed. Vertices are picked by position, so the tests depend on the builder's face
 * order with four vertices to a face. Volume is compared with a formula of its own, which does not
 * go through the mesh.
 */
#include "math/shapes/TruncatedRectangularPrismShapeDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "math/shapes/ShapeTestSupport.h"

namespace qzr::math {
namespace {

constexpr double kPi = std::numbers::pi;
const types::Color32 kGrey(128, 128, 128, 255);

// A frustum's volume from the areas of its two end rectangles and the one halfway between them.
double FrustumVolume(double l1, double l2, double l3, double l4, double l5) {
    // The prismoidal formula is exact here because the section's area is a quadratic function of
    // x. For 2, 3, 5, 7, 11 the middle area is 3.5 * 5 = 17.5, and the volume is 11 / 6 * (6 + 70
    // + 35) = 203.5.
    const double middle = (l1 + l3) / 2.0 * (l2 + l4) / 2.0;
    return l5 / 6.0 * (l1 * l2 + 4.0 * middle + l3 * l4);
}

TEST(TruncatedRectangularPrismShapeDefinition, CornersLieOnTheTwoCentredRectangles) {
    const PseudoMesh mesh = TruncatedRectangularPrismShapeDefinition::PlaceTruncatedRectangularPrism(
        2, 3, 5, 7, 11, 0, 0, 0, 0, 0, 0, kGrey);
    const auto p = testing::Positions(mesh);
    ASSERT_EQ(p.size(), 24u);
    EXPECT_EQ(mesh.Triangles.size(), 36u);
    // Vertex 0 opens the face at x = 0, vertex 4 the face at x = 11, and vertex 21 is the second
    // one of the last face, on the +Y side. The coordinates are half the end lengths, such as 5 /
    // 2 = 2.5.
    EXPECT_TRUE(testing::Near(p[0], Vector3D(0, 1, -1.5)));
    EXPECT_TRUE(testing::Near(p[4], Vector3D(11, -2.5, -3.5)));
    EXPECT_TRUE(testing::Near(p[21], Vector3D(11, 2.5, 3.5)));
    // The first three faces cover all the split patterns but one row that repeats: each uses a
    // different set of six offsets, shifted by 0, 4 and 8.
    const std::vector<std::int32_t> firstFaces{0, 1, 2, 2, 3, 0, 4, 5, 6, 4, 6, 7, 8, 9, 11, 9, 10, 11};
    EXPECT_EQ(std::vector<std::int32_t>(mesh.Triangles.begin(), mesh.Triangles.begin() + 18), firstFaces);
    const auto bounds = mesh.GetBounds(false);
    ASSERT_TRUE(bounds.has_value());
    // The end at x = 11 is larger in both directions, so it alone sets the Y and Z limits.
    EXPECT_TRUE(testing::Near(bounds->Min(), Vector3D(0, -2.5, -3.5)));
    EXPECT_TRUE(testing::Near(bounds->Max(), Vector3D(11, 2.5, 3.5)));
    EXPECT_TRUE(mesh.Flags.empty());
    EXPECT_TRUE(mesh.GetUvs().empty());
    EXPECT_EQ(mesh.GetColors().front(), kGrey);
}

TEST(TruncatedRectangularPrismShapeDefinition, SlantedSidesCarryTheirTrueUnitFaceNormals) {
    const PseudoMesh mesh = TruncatedRectangularPrismShapeDefinition::PlaceTruncatedRectangularPrism(
        2, 3, 5, 7, 11, 0, 0, 0, 0, 0, 0, kGrey);
    const auto p = testing::Positions(mesh);
    const auto n = testing::Normals(mesh);
    EXPECT_LT(testing::LargestNormalLengthError(mesh), 1e-12);
    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(mesh), 0);
    EXPECT_TRUE(testing::Near(n[0], Vector3D(-1, 0, 0)));
    EXPECT_TRUE(testing::Near(n[4], Vector3D(1, 0, 0)));
    // The +Y side widens from y = 1 to y = 2.5 over 11, so it leans back by atan(1.5 / 11).
    EXPECT_TRUE(testing::Near(n[21], Vector3D(-1.5, 11, 0).Normalized()));
    // Faces own four consecutive vertices, so face * 4 is the first one of each.
    for (int face = 0; face < 6; ++face) {
        const Vector3D& v0 = p[face * 4];
        const Vector3D& normal = n[face * 4];
        for (int k = 1; k < 4; ++k) {
            // Every vertex of a face lies in the plane its normal describes.
            EXPECT_NEAR(Vector3D::Dot(p[face * 4 + k] - v0, normal), 0.0, 1e-12) << face;
            EXPECT_TRUE(n[face * 4 + k].Equals(normal));
        }
    }
}

struct VolumeCase {
    double l1, l2, l3, l4, l5;
};

TEST(TruncatedRectangularPrismShapeDefinition, EnclosesTheFrustumVolumeWoundOutwards) {
    // In turn: a widening duct, a plain box, a pyramid ending in a point, and a shape that widens
    // in Y while it narrows in Z. The pyramid's volume is 4 * 6 * 3 / 3 = 24.
    for (const VolumeCase& c : {VolumeCase{2, 3, 5, 7, 11}, VolumeCase{4, 6, 4, 6, 2},
                                VolumeCase{4, 6, 0, 0, 3}, VolumeCase{1, 1, 3, 0.5, 2}}) {
        // The third length differs in all four cases, so it is enough to identify the failing one.
        SCOPED_TRACE(c.l3);
        const PseudoMesh mesh = TruncatedRectangularPrismShapeDefinition::PlaceTruncatedRectangularPrism(
            c.l1, c.l2, c.l3, c.l4, c.l5, 0, 0, 0, 0, 0, 0, kGrey);
        // The counts hold for the pyramid too: its end face and the side triangles that shrink to
        // nothing are still written.
        EXPECT_EQ(mesh.GetVertices(false).Count(), 24);
        EXPECT_EQ(mesh.Triangles.size(), 36u);
        EXPECT_NEAR(testing::SignedVolume(mesh), FrustumVolume(c.l1, c.l2, c.l3, c.l4, c.l5), 1e-9);
        EXPECT_EQ(testing::TrianglesFacingAgainstNormals(mesh), 0);
        EXPECT_LT(testing::LargestNormalLengthError(mesh), 1e-12);
    }
}

TEST(TruncatedRectangularPrismShapeDefinition, IsPlacedByItsRotationAndTranslation) {
    const TruncatedRectangularPrismShapeDefinition turned(0, 2, 3, 5, 7, 11, Vector3D(0, 0, kPi / 2),
                                                          Vector3D());
    // The quarter turn about Z maps (x, y) to (-y, x), so (11, -2.5, -3.5) becomes (2.5, 11,
    // -3.5).
    EXPECT_TRUE(testing::Near(testing::Positions(turned.GetMesh(3))[4], Vector3D(2.5, 11, -3.5)));
    const TruncatedRectangularPrismShapeDefinition moved(0, 2, 3, 5, 7, 11, Vector3D(), Vector3D(1, 2, 3));
    // The same corner is only shifted: 11 + 1, -2.5 + 2 and -3.5 + 3.
    EXPECT_TRUE(testing::Near(testing::Positions(moved.GetMesh(24))[4], Vector3D(12, -0.5, -0.5)));
}

TEST(TruncatedRectangularPrismShapeDefinition, CommandLineKindAndUnsupportedSequences) {
    const TruncatedRectangularPrismShapeDefinition prism(0, 1, 2, 3, 4, 5, Vector3D(), Vector3D());
    EXPECT_EQ(prism.CommandString().ToVector(),
              std::vector<std::string>{"0 PlaceTruncatedRectangularPrism 1 2 3 4 5 0 0 0 0 0 0"});
    // Covers what the first case leaves at zero: a nonzero aspect, a negative angle and a
    // fractional translation.
    const TruncatedRectangularPrismShapeDefinition placed(3, 1, 2, 3, 4, 5, Vector3D(kPi / 2, 0, -kPi),
                                                          Vector3D(1.5, 0, -2));
    EXPECT_EQ(placed.CommandString().ToVector(),
              std::vector<std::string>{"3 PlaceTruncatedRectangularPrism 1 2 3 4 5 90 0 -180 1.5 0 -2"});
    EXPECT_EQ(prism.ShapeType(), ShapeType::TruncatedRectangularPrism);
    // Pins the numeric value of the enumerator, so a reordering fails here.
    EXPECT_EQ(static_cast<int>(ShapeType::TruncatedRectangularPrism), 16);
    testing::ExpectMeshesOnly(prism);
}

TEST(TruncatedRectangularPrismShapeDefinition, BadDimensionsGiveAnEmptyMeshAndOneWarning) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        TruncatedRectangularPrismShapeDefinition shape;
        const char* warning;
    };
    // The first number in each row is the aspect, so the -1 in the first row is l3. The rows cover
    // a negative length, a length that is not a number, and a translation that is not a number.
    const Case cases[] = {
        {{0, 1, 1, -1, 1, 1, Vector3D(), Vector3D()},
         "PlaceTruncatedRectangularPrism: l3 = -1 is negative; no mesh is built"},
        {{0, 1, 1, 1, 1, nan, Vector3D(), Vector3D()},
         "PlaceTruncatedRectangularPrism: l5 = NaN is not a finite number; no mesh is built"},
        {{0, 1, 1, 1, 1, 1, Vector3D(), Vector3D(0, 0, nan)},
         "PlaceTruncatedRectangularPrism: tz = NaN is not a finite number; no mesh is built"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(testing::RefusesWithWarning([&] { return c.shape.GetMesh(8); }, c.warning));
    }
}

}  // namespace
}  // namespace qzr::math
