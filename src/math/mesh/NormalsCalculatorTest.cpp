/*
 * Checks the normal calculation on small meshes whose cross products can be worked out by hand.
 * The tests cover weighting by area, faces that cancel, sub-ranges with an offset into the result,
 * and the overload that updates a mesh in place. Several result lists start with values that
 * cannot be correct, so entries that were summed onto or wrongly left alone show up.
 */
#include "math/mesh/NormalsCalculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/Errors.h"
#include "math/mesh/PseudoMesh.h"

namespace qzr::math {
namespace {

// Expected normals are given at unit length, so this checks the normalisation along with the
// direction.
void ExpectNormal(const Vector3D& actual, const Vector3D& expected) {
    EXPECT_NEAR(actual.X, expected.X, 1e-12) << actual.ToString();
    EXPECT_NEAR(actual.Y, expected.Y, 1e-12) << actual.ToString();
    EXPECT_NEAR(actual.Z, expected.Z, 1e-12) << actual.ToString();
}

TEST(NormalsCalculatorTest, LargerTrianglesWeighMore) {
    // A roof: a small face in the plane z = 0 and one four times larger in the plane x = 0, sharing
    // the edge along y.
    const std::vector<Vector3D> vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 4}, {5, 5, 5}};
    const std::vector<std::int32_t> indices = {0, 2, 1, 0, 1, 3};
    // The sevens would tilt every normal if the calculation added to what it finds. Vertex 4
    // appears in no triangle and has to lose its value too.
    std::vector<Vector3D> normals(vertices.size(), Vector3D{7, 7, 7});
    NormalsCalculator::CalculateNormals(vertices, indices, normals);
    // The cross products are (0, 0, 1) and (4, 0, 0), so the shared edge gets (4, 0, 1)
    // normalised. Without weighting it would be (1, 0, 1) normalised.
    const Vector3D shared = Vector3D::Normalize(Vector3D(0, 0, 1) + Vector3D(4, 0, 0));
    ExpectNormal(normals[0], shared);
    ExpectNormal(normals[1], shared);
    ExpectNormal(normals[2], {0, 0, 1});
    ExpectNormal(normals[3], {1, 0, 0});
    // Whatever the list held before does not count; a vertex in no triangle has no normal.
    ExpectNormal(normals[4], {0, 0, 0});
}

TEST(NormalsCalculatorTest, CancellingFacesFallBackToTheLastFace) {
    const std::vector<Vector3D> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The same triangle in both directions gives (0, 0, 1) and (0, 0, -1), which add up to zero at
    // every vertex. The second one is the last face, so its normal is expected.
    const std::vector<std::int32_t> indices = {0, 1, 2, 0, 2, 1};
    std::vector<Vector3D> normals(3);
    NormalsCalculator::CalculateNormals(vertices, indices, normals);
    for (const Vector3D& n : normals) {
        ExpectNormal(n, {0, 0, -1});
    }
}

TEST(NormalsCalculatorTest, RangesAddressAbsoluteVerticesAndOffsetNormals) {
    const std::vector<Vector3D> vertices = {{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<std::int32_t> indices = {0, 0, 0, 1, 2, 3};
    std::vector<Vector3D> result(5, Vector3D{3, 3, 3});
    // Uses vertices 1 to 3, indices 3 to 5 and normals from entry 2 on, so vertex i lands in
    // result[i + 1]. The triangle 0, 0, 0 lies before the index range and must not be read.
    NormalsCalculator::CalculateNormals(vertices, indices, 1, 3, 3, 3, 2, result);
    // Entries in front of the offset belong to the caller and stay as they were.
    EXPECT_TRUE(result[0].Equals({3, 3, 3}));
    EXPECT_TRUE(result[1].Equals({3, 3, 3}));
    for (int i = 2; i < 5; ++i) {
        ExpectNormal(result[i], {0, 0, 1});
    }

    // A triangle reaching outside the vertex range, and a result list too short for it.
    EXPECT_THROW(NormalsCalculator::CalculateNormals(vertices, indices, 1, 3, 0, 6, 0, result),
                 base::ArgumentOutOfRangeError);
    // Three vertices need three normals, so two entries fail the range check.
    std::vector<Vector3D> tooShort(2);
    EXPECT_THROW(NormalsCalculator::CalculateNormals(vertices, indices, 1, 3, 3, 3, 0, tooShort),
                 base::ArgumentOutOfRangeError);
}

TEST(NormalsCalculatorTest, MeshNormalsAreReplacedNotAccumulated) {
    // The given normals point along x, while the triangle faces along z, so old values that leaked
    // into the sum would be noticed.
    PseudoMesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}},
                    types::Color32(1, 2, 3, 4));
    mesh.Flags = {true, false, true};
    NormalsCalculator::CalculateNormals(mesh);
    // The second run starts from the normals of the first and must give the same answer.
    NormalsCalculator::CalculateNormals(mesh);
    ASSERT_EQ(mesh.GetNormals(false).Count(), 3);
    for (const Vector3D& n : mesh.GetNormals(false)) {
        ExpectNormal(n, {0, 0, 1});
    }
    // The rebuild must hand on colours, flags and triangles; these checks catch one that is
    // dropped or left moved-from.
    EXPECT_EQ(mesh.GetColors().size(), 3u);
    EXPECT_EQ(mesh.Flags, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(mesh.Triangles, (std::vector<std::int32_t>{0, 1, 2}));

    // A mesh built without normals must work as well. Its edges (0, 1, 0) and (0, 0, 1) give (1,
    // 0, 0).
    PseudoMesh bare({{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2});
    NormalsCalculator::CalculateNormals(bare);
    ExpectNormal(bare.GetNormals(false)[0], {1, 0, 0});
}

}  // namespace
}  // namespace qzr::math
