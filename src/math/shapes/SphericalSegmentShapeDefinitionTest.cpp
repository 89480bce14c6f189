#include "math/shapes/SphericalSegmentShapeDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math/shapes/ShapeTestSupport.h"
#include "math/shapes/SphereShapeDefinition.h"

namespace qzr::math {
namespace {

constexpr double kPi = std::numbers::pi;
const types::Color32 kBlue(0, 0, 255, 255);

int Bands(const PseudoMesh& mesh, int columns) {
    return mesh.GetVertices(false).Count() / (2 * (columns + 1));
}

TEST(SphereShapeDefinition, LatitudeBandsFollowTheSegmentCount) {
    // segments -> bands: 4 -> 4, 16 -> 12, 24 -> 18; 12 segments give 2·round(4.5) = 8 (halves to even).
    const int table[][2] = {{4, 4}, {8, 6}, {12, 8}, {16, 12}, {24, 18}, {3, 2}, {2, 2}};
    for (const auto& [segments, bands] : table) {
        const PseudoMesh mesh = SphereShapeDefinition::PlaceSphere(2, 0, 0, 0, 0, 0, 0, segments, kBlue);
        EXPECT_EQ(Bands(mesh, segments), bands) << segments;
        EXPECT_EQ(mesh.GetVertices(false).Count(), 2 * bands * (segments + 1));
        EXPECT_EQ(static_cast<int>(mesh.Triangles.size()), 3 * 2 * bands * segments);
    }
}

TEST(SphereShapeDefinition, FirstVertexIsTheUpperRowOfTheLowestBand) {
    const PseudoMesh mesh = SphereShapeDefinition::PlaceSphere(2, 0, 0, 0, 0, 0, 0, 16, kBlue);
    const Vector3D first = mesh.GetVertices(false)[0];
    const double phi = -kPi / 2 + kPi / 12;
    EXPECT_NEAR(first.X, std::sin(phi), 1e-15);
    EXPECT_NEAR(first.Y, 0.0, 1e-15);
    EXPECT_NEAR(first.Z, std::cos(phi), 1e-15);
    const Vector3D normal = mesh.GetNormals(false)[0];
    EXPECT_LT((normal - first).Magnitude(), 1e-15);
    // The seam column repeats the first column.
    EXPECT_LT((mesh.GetVertices(false)[32] - first).Magnitude(), 1e-15);
}

TEST(SphericalSegmentShapeDefinition, SpheroidNormalsFollowTheFlattenedSurface) {
    const PseudoMesh mesh = SphericalSegmentShapeDefinition::PlaceSphericalSegment(
        -kPi / 2, kPi / 2, 2 * kPi, 2, 0.25, 0, 0, 0, 0, 0, 0, 16, kBlue);
    const auto p = testing::Positions(mesh);
    const auto n = testing::Normals(mesh);
    bool sawEquator = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (std::fabs(p[i].X) < 1e-12) {
            sawEquator = true;
            EXPECT_NEAR(n[i].X, 0.0, 1e-12);
        }
        if (p[i].X > 0.2499) {
            EXPECT_GT(n[i].X, 0.99);
        }
    }
    EXPECT_TRUE(sawEquator);
}

TEST(SphericalSegmentShapeDefinition, HemisphereIsOpenAndFacesOutwards) {
    const SphericalSegmentShapeDefinition head(0, 0, kPi / 2, 2 * kPi, 2, 1, Vector3D(), Vector3D());
    const PseudoMesh mesh = head.GetMesh(12);
    EXPECT_EQ(mesh.GetVertices(false).Count(), 104);
    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(mesh), 0);
    EXPECT_TRUE(mesh.Flags.empty());
}

TEST(SphericalSegmentShapeDefinition, NegativeSegmentCountsGiveTwoBands) {
    const PseudoMesh mesh = SphereShapeDefinition::PlaceSphere(2, 0, 0, 0, 0, 0, 0, -8, kBlue);
    EXPECT_EQ(Bands(mesh, 8), 2);
    EXPECT_EQ(mesh.Triangles.size(), 3u * 2 * 2 * 8);
    EXPECT_TRUE(testing::AllIndicesInRange(mesh));
}

TEST(SphereShapeDefinition, TheOnlyCornerIsTheCentre) {
    const SphereShapeDefinition sphere(0, 3, Vector3D(1, 2, 3), Vector3D(4, 5, 6));
    const auto corners = sphere.GetCornerPoints().ToVector();
    ASSERT_EQ(corners.size(), 1u);
    EXPECT_TRUE(corners[0].Equals(Vector3D(4, 5, 6)));
    EXPECT_EQ(sphere.ShapeType(), ShapeType::Sphere);
    EXPECT_FALSE(sphere.SupportsCircles());
    EXPECT_FALSE(sphere.SupportsEdges());
    EXPECT_TRUE(sphere.SupportsCornerPoints());
    const SphericalSegmentShapeDefinition segment(0, 0, 1, 1, 1, 1, Vector3D(), Vector3D());
    EXPECT_EQ(segment.ShapeType(), ShapeType::SphericalSegment);
    EXPECT_FALSE(segment.SupportsCornerPoints());
}

}  // namespace
}  // namespace qzr::math
