/*
 * Exercises mesh construction, the converting views, appending and bounds, plus a short check of
 * the plain 2D mesh. Inputs are small enough to work out by hand, and the expected values fix the
 * conventions other code relies on: empty lists mean absent data, views follow later changes to
 * the mesh, and bounds hold a centre with half sizes. Error cases check the exception type, and
 * for the constructor also the message.
 */
#include "math/mesh/PseudoMesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/Errors.h"
#include "math/algebra/Matrix4D.h"
#include "math/mesh/Mesh2D.h"

namespace qzr::math {
namespace {

using types::Color32;

// EXPECT_DOUBLE_EQ tolerates four units in the last place. That is too strict for results that
// should be zero but carry a rounding residue, so the rotation test uses EXPECT_NEAR instead.
void ExpectVector(const Vector3D& actual, const Vector3D& expected) {
    EXPECT_DOUBLE_EQ(actual.X, expected.X);
    EXPECT_DOUBLE_EQ(actual.Y, expected.Y);
    EXPECT_DOUBLE_EQ(actual.Z, expected.Z);
}

const Color32 kRed(255, 0, 0, 255);

TEST(PseudoMeshTest, FullConstructorAdoptsListsAndTreatsEmptyOptionalListsAsAbsent) {
    PseudoMesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {}, {}, {{0, 0}, {1, 0}, {0, 1}});
    EXPECT_EQ(mesh.GetVertices(false).Count(), 3);
    EXPECT_EQ(mesh.GetNormals(false).Count(), 0);
    EXPECT_TRUE(mesh.GetColors().empty());
    EXPECT_EQ(mesh.GetUvs().size(), 3u);
    EXPECT_EQ(mesh.Triangles, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_TRUE(mesh.Flags.empty());
    EXPECT_FALSE(mesh.Color().has_value());
}

TEST(PseudoMeshTest, ConstructorRejectsListsOfTheWrongLength) {
    const std::vector<Vector3D> three{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    struct Case {
        std::vector<Vector3D> normals;
        std::vector<Color32> colors;
        std::vector<Vector2D> uv;
        const char* message;
    };
    // In the second case both colours and texture coordinates have the wrong length. Expecting the
    // colours message fixes the order of the checks: normals, colours, then texture coordinates.
    const Case cases[] = {
        {{{0, 0, 1}}, {kRed, kRed, kRed}, {}, "vertices count doesn't match normals count"},
        {{}, {kRed}, {{0, 0}}, "vertices count doesn't match colors count"},
        {{}, {}, {{0, 0}, {1, 1}}, "vertices count doesn't match uv count"},
    };
    for (const auto& c : cases) {
        try {
            PseudoMesh mesh(three, {0, 1, 2}, c.normals, c.colors, c.uv);
            // Reached only if the constructor accepted the lists; without this line a missing
            // exception would let the case pass.
            ADD_FAILURE() << "no error for: " << c.message;
        } catch (const base::ArgumentError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(PseudoMeshTest, SingleColourConstructorColoursEveryVertex) {
    PseudoMesh mesh({{0, 0, 0}, {1, 0, 0}}, {}, {{0, 0, 1}, {0, 0, 1}}, kRed);
    EXPECT_EQ(mesh.GetColors(), (std::vector<Color32>{kRed, kRed}));
    ASSERT_TRUE(mesh.Color().has_value());
    EXPECT_EQ(*mesh.Color(), kRed);
    EXPECT_TRUE(mesh.GetUvs().empty());
}

TEST(PseudoMeshTest, ViewsSwapAndNarrowAndStayLive) {
    PseudoMesh mesh({{1, 2, 3}}, {}, {{0.1, 0.2, 0.3}});
    const auto vertices = mesh.GetVertices(false);
    const auto swapped = mesh.GetVertices(true);
    const auto scene = mesh.GetSceneVertices(true);
    const auto sceneNormals = mesh.GetSceneNormals(false);

    ExpectVector(vertices[0], {1, 2, 3});
    ExpectVector(swapped[0], {1, 3, 2});
    EXPECT_EQ(scene[0].x, 1.0F);
    EXPECT_EQ(scene[0].y, 3.0F);
    EXPECT_EQ(scene[0].z, 2.0F);
    EXPECT_EQ(sceneNormals[0].y, 0.2F);
    EXPECT_TRUE(scene.IsReadOnly());
    // With one vertex, 1 is the first index past the end. The -1 case needs the signed test that
    // operator[] makes before converting the index to an unsigned type.
    EXPECT_THROW(vertices[1], base::ArgumentOutOfRangeError);
    EXPECT_THROW(vertices[-1], base::ArgumentOutOfRangeError);

    // Appending may reallocate the vertex storage. The views stay valid because they point to the
    // vector object and not to its elements.
    mesh.VerticesAdd({4, 5, 6}, {0, 0, 1}, kRed, Matrix4D::Identity);
    EXPECT_EQ(vertices.Count(), 2);
    EXPECT_EQ(scene.Count(), 2);
    ExpectVector(swapped[1], {4, 6, 5});

    // The iterators point back to the view they came from, so the view must be a named object that
    // lives through the whole copy.
    std::vector<Vector3D> fromIteration(vertices.begin(), vertices.end());
    ASSERT_EQ(fromIteration.size(), 2u);
    ExpectVector(fromIteration[1], {4, 5, 6});
}

TEST(PseudoMeshTest, CopyToWritesConvertedElementsAtTheOffset) {
    PseudoMesh mesh({{1, 2, 3}, {4, 5, 6}}, {});
    std::vector<types::Vector3> buffer(3);
    // Fills slots 1 and 2 and leaves slot 0 untouched. (1, 2, 3) arrives as (1, 3, 2) and (4, 5,
    // 6) as (4, 6, 5).
    mesh.GetSceneVertices(true).CopyTo(buffer, 1);
    EXPECT_EQ(buffer[0].x, 0.0F);
    EXPECT_EQ(buffer[1].z, 2.0F);
    EXPECT_EQ(buffer[2].y, 6.0F);
    // Offset 2 leaves one free slot for two elements. Offset 4 lies past the end, where the
    // unsigned subtraction 3 - 4 would wrap to a huge value, so CopyTo compares the offset with
    // the size first.
    EXPECT_THROW(mesh.GetSceneVertices(true).CopyTo(buffer, 2), base::ArgumentError);
    EXPECT_THROW(mesh.GetSceneVertices(true).CopyTo(buffer, 4), base::ArgumentError);
    EXPECT_EQ(mesh.GetVertices(false).ToVector().size(), 2u);
}

TEST(PseudoMeshTest, VerticesAddTransformsPositionAndRotatesNormal) {
    PseudoMesh mesh;
    // The matrix moves by 10 along X without turning. The position shifts from 1 to 11, but the
    // normal must ignore the translation.
    mesh.VerticesAdd({1, 2, 3}, {0, 0, 1}, kRed, Matrix4D(0, 0, 0, 10, 0, 0));
    ExpectVector(mesh.GetVertices(false)[0], {11, 2, 3});
    ExpectVector(mesh.GetNormals(false)[0], {0, 0, 1});

    const double quarter = std::acos(0.0);
    // A quarter turn about Z takes (1, 0, 0) to (0, 1, 0), and the translation then lifts it to Z
    // = 5. The normal of length 2 turns the same way and keeps its length.
    mesh.VerticesAdd({1, 0, 0}, {2, 0, 0}, kRed, Matrix4D(0, 0, quarter, 0, 0, 5));
    const Vector3D vertex = mesh.GetVertices(false)[1];
    const Vector3D normal = mesh.GetNormals(false)[1];
    EXPECT_NEAR(vertex.X, 0, 1e-12);
    EXPECT_NEAR(vertex.Y, 1, 1e-12);
    EXPECT_NEAR(vertex.Z, 5, 1e-12);
    EXPECT_NEAR(normal.Y, 2, 1e-12) << "normals are not renormalised";
    EXPECT_EQ(mesh.GetColors().size(), 2u);
    EXPECT_TRUE(mesh.GetUvs().empty());
}

TEST(PseudoMeshTest, TrianglesAddKeepsFlagsOnlyWhenGiven) {
    PseudoMesh mesh;
    mesh.TrianglesAdd(0, 1, 2);
    // Only this triangle carries flags, so its three flags sit at positions 0 to 2 of Flags while
    // its indices sit at 3 to 5 of Triangles.
    mesh.TrianglesAdd(2, 3, 0, true, false, true);
    EXPECT_EQ(mesh.Triangles, (std::vector<std::int32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(mesh.Flags, (std::vector<bool>{true, false, true}));
}

TEST(PseudoMeshTest, GetBounds) {
    struct Case {
        std::vector<Vector3D> vertices;
        bool swap;
        Vector3D center;
        Vector3D extents;
    };
    // A single point and a flat Y axis reach the minimum extent; the exchanged case swaps both
    // centre and extents. The last two boxes lie wholly on one side of the origin and would fail
    // if the running minimum or maximum started at zero.
    const Case cases[] = {
        {{{1, 2, 3}}, false, {1, 2, 3}, {0.001, 0.001, 0.001}},
        {{{0, 0, 0}, {1, 2, 3}}, true, {0.5, 1.5, 1}, {0.5, 1.5, 1}},
        {{{0, 0, 0}, {1, 2, 3}}, false, {0.5, 1, 1.5}, {0.5, 1, 1.5}},
        {{{-1, 5, 2}, {1, 5, 2}, {0, 5, 4}}, false, {0, 5, 3}, {1, 0.001, 1}},
        {{{2, 3, 4}, {5, 6, 7}}, false, {3.5, 4.5, 5.5}, {1.5, 1.5, 1.5}},  // all above zero
        {{{-5, -6, -7}, {-2, -3, -4}}, false, {-3.5, -4.5, -5.5}, {1.5, 1.5, 1.5}},
    };
    for (const auto& c : cases) {
        PseudoMesh mesh(c.vertices, {});
        const auto bounds = mesh.GetBounds(c.swap);
        ASSERT_TRUE(bounds.has_value());
        ExpectVector(bounds->Center, c.center);
        ExpectVector(bounds->Extents, c.extents);
    }
}

TEST(PseudoMeshTest, GetBoundsOfAMeshWithoutVerticesIsNone) {
    EXPECT_FALSE(PseudoMesh().GetBounds(false).has_value());
    EXPECT_FALSE(PseudoMesh().GetBounds(true).has_value());
}

TEST(Mesh2DTest, CollectsVerticesAndTriangles) {
    Mesh2D mesh;
    EXPECT_TRUE(mesh.GetVertices().empty());
    mesh.AddVertex({0, 0});
    mesh.AddVertex({1, 0});
    mesh.AddVertex({0, 1});
    mesh.AddTriangle(0, 1, 2);
    EXPECT_EQ(mesh.GetVertices().size(), 3u);
    // Vertices keep the order in which they were added, which the triangle indices depend on.
    EXPECT_EQ(mesh.GetVertices()[2].Y, 1.0);
    EXPECT_EQ(mesh.GetTriangles(), (std::vector<std::int32_t>{0, 1, 2}));
}

}  // namespace
}  // namespace qzr::math
