/*
 * Checks how a mesh group counts triangles, gets its cache identifier and joins its meshes into
 * one. Each test fills small meshes in the fixture's storage, groups them, sometimes with a null
 * entry, and reads the result back through its lists. The error cases go through a helper that
 * turns a thrown message into a string to compare.
 */
#include "model/streaming/MeshGroup.h"

#include <gtest/gtest.h>

#include <numeric>

#include "base/Errors.h"

namespace qzr::model::streaming {
namespace {

using math::types::Quaternion;
using math::types::Vector2;
using math::types::Vector3;

class MeshGroupTest : public ::testing::Test {
protected:
    std::shared_ptr<MeshStorage::Mesh> MakeMesh(std::vector<Vector3> vertices,
                                                std::vector<std::int32_t> indices, bool withUvs) {
        auto mesh = MeshStorage::Mesh::Create(*storage);
        // One normal per vertex, all along +x, so that a turn of the mesh about z shows in them.
        std::vector<NumberCompressor::CompressedNormal> normals(
            vertices.size(), NumberCompressor::CompressedNormal::Create({1, 0, 0}));
        mesh->SetVertices(vertices);
        mesh->SetNormals(normals);
        mesh->SetIndices(indices);
        if (withUvs) {
            mesh->SetUvs(std::vector<Vector2>(vertices.size(), Vector2(0.5F, 0.25F)));
        }
        return mesh;
    }

    // Held by a shared_ptr because Mesh::Create calls shared_from_this on the storage.
    std::shared_ptr<MeshStorage> storage = std::make_shared<MeshStorage>();
};

// Only base::Error becomes text; any other exception leaves the helper and fails the test.
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const base::Error& error) {
        return error.what();
    }
    return "no error";
}

TEST_F(MeshGroupTest, CountsTrianglesOfThePresentMeshes) {
    // Every index names vertex 0, as only their number matters here: 12 / 3 + 30 / 3 = 14, the
    // null entry adding nothing.
    std::vector<std::int32_t> twelve(12);
    std::vector<std::int32_t> thirty(30);
    const MeshGroup group(
        {MakeMesh({{0, 0, 0}}, twelve, false), nullptr, MakeMesh({{0, 0, 0}}, thirty, false)});
    EXPECT_EQ(group.TrianglesCount(), 14);
    EXPECT_EQ(group.Meshes().size(), 3U);

    // A group made from the same pointers still gets an identifier of its own, unless one is
    // passed in.
    const MeshGroup other(group.Meshes());
    EXPECT_NE(other.CacheEntry(), group.CacheEntry());
    EXPECT_EQ(MeshGroup(group.Meshes(), group.CacheEntry()).CacheEntry(), group.CacheEntry());
}

TEST_F(MeshGroupTest, CombinesMeshesWithOffsetIndicesAndPlacesEachByItsShape) {
    const auto triangle = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, false);
    const auto quad = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3}, false);
    const MeshGroup group({triangle, nullptr, quad});

    const auto plain = group.CreateCombinedMesh(std::nullopt, storage.get());
    EXPECT_EQ(plain->Vertices()->Count(), 7);
    EXPECT_EQ(plain->Uvs()->Count(), 0);
    {
        // A view holds the list's read lock: it must be let go before the next mesh is filled.
        const auto indices = plain->Indices()->Synchronized();
        // The quad's indices move up by the triangle's three vertices: 0, 1, 2, 0, 2, 3 becomes 3,
        // 4, 5, 3, 5, 6. The null entry shifts nothing.
        EXPECT_EQ(std::vector<std::int32_t>(indices.begin(), indices.end()),
                  (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
    }
    EXPECT_EQ(storage->GetMeshById(plain->Id()), plain);

    // Shapes run parallel to the group's entries, so the null mesh takes up one too, here a
    // default one.
    const std::vector<ShapeWithTransform> shapes = {
        ShapeWithTransform(nullptr, MeshTransform(Vector3(0, 0, 5), Quaternion::identity, Vector3::one)),
        ShapeWithTransform(),
        ShapeWithTransform(nullptr, MeshTransform(Vector3::zero, Quaternion::Euler(0, 0, 90), Vector3::one)),
    };
    const auto placed = group.CreateCombinedMesh(shapes, storage.get());
    EXPECT_EQ((*placed->Vertices())[1], Vector3(1, 0, 5));
    EXPECT_EQ((*placed->Vertices())[4], Vector3(0, 1, 0));  // the quad's (1,0,0) turned about z
    // Normals turn with their mesh but do not move with it.
    EXPECT_EQ((*placed->Normals())[0], NumberCompressor::CompressedNormal::Create({1, 0, 0}));
    // Normal 3 is the quad's first, after the triangle's three.
    EXPECT_EQ((*placed->Normals())[3], NumberCompressor::CompressedNormal::Create({0, 1, 0}));
}

TEST_F(MeshGroupTest, RefusesMismatchedShapesAndMixedTextureCoordinates) {
    const auto a = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, false);
    const auto b = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, false);
    const auto textured = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2}, true);

    const MeshGroup three({a, b, textured});
    // This group also mixes meshes with and without uvs, so the message shows that the count is
    // checked first.
    EXPECT_EQ(ErrorOf([&] { three.CreateCombinedMesh(std::vector<ShapeWithTransform>(2), storage.get()); }),
              "shapeDefinitions count must match Meshes count");
    EXPECT_EQ(ErrorOf([&] {
                  MeshGroup({textured, a}).CreateCombinedMesh(std::nullopt, storage.get());
              }),
              "cannot combine meshes without uvs and meshes with uvs");
    EXPECT_EQ(ErrorOf([&] {
                  MeshGroup({a, b}).CreateCombinedMesh(std::nullopt, storage.get());
              }),
              "no error");
    // A mesh listed twice is joined twice: 4 + 4 uvs.
    EXPECT_EQ(MeshGroup({textured, textured}).CreateCombinedMesh(std::nullopt, storage.get())->Uvs()->Count(),
              8);
}

}  // namespace
}  // namespace qzr::model::streaming
