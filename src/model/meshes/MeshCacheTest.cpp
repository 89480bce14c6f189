/*
 * Checks that equal shapes share one stored mesh and one engine mesh, that the engine mesh copies
 * the stored data faithfully, and that it is dropped once the stored mesh has no users. The
 * fixture gives the cache a fresh mesh storage for each test, while the last test leaves the cache
 * without one.
 */
#include "model/meshes/MeshCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/render/Mesh.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"

namespace qzr::model::meshes {
namespace {

using math::Vector3D;

const Vector3D Zero{};

class MeshCacheTest : public ::testing::Test {
protected:
    // Declared before the cache, which is initialised from it.
    std::shared_ptr<streaming::MeshStorage> storage = std::make_shared<streaming::MeshStorage>();
    MeshCache cache{storage};
};

TEST_F(MeshCacheTest, EqualShapesAtOtherSizesShareOneEngineMeshWithTheirOwnScales) {
    // Size goes into the scale and not into the mesh: boxes of 2 x 3 x 4 and 5 x 6 x 7 get those
    // numbers as scales over one shared mesh, and the differing vector of the second box does not
    // separate them either.
    const auto a = cache.GetSceneMeshResult(math::BoxShapeDefinition(0, 2, 3, 4, Zero, Zero), 1);
    const auto b =
        cache.GetSceneMeshResult(math::BoxShapeDefinition(0, 5, 6, 7, Vector3D(0, 1, 0), Zero), 1);
    ASSERT_NE(a.EngineMesh, nullptr);
    EXPECT_EQ(a.EngineMesh, b.EngineMesh);
    EXPECT_EQ(a.MeshStorageMesh, b.MeshStorageMesh);
    EXPECT_EQ(a.Scale, (math::types::Vector3{2, 3, 4}));
    EXPECT_EQ(b.Scale, (math::types::Vector3{5, 6, 7}));
    EXPECT_EQ(cache.GetEngineMesh(a.MeshStorageMesh), a.EngineMesh);
    EXPECT_EQ(cache.EngineMeshes()->Count(), 1U);

    // The engine mesh holds the stored mesh's positions, its unpacked normals and its triangles.
    const auto& source = *a.MeshStorageMesh;
    const auto positions = a.EngineMesh->vertices();
    ASSERT_EQ(static_cast<int>(positions.size()), source.Vertices()->Count());
    ASSERT_EQ(a.EngineMesh->normals().size(), positions.size());
    for (int i = 0; i < source.Vertices()->Count(); ++i) {
        EXPECT_EQ(positions[i], (*source.Vertices())[i]);
        const auto expected = (*source.Normals())[i].ToVector();
        EXPECT_EQ(a.EngineMesh->normals()[i], expected);
    }
    const auto indices = a.EngineMesh->GetIndices(0);
    ASSERT_EQ(static_cast<int>(indices.size()), source.Indices()->Count());
    for (int i = 0; i < source.Indices()->Count(); ++i) {
        EXPECT_EQ(indices[i], (*source.Indices())[i]);
    }

    const auto sphere = cache.GetSceneMeshResult(math::SphereShapeDefinition(0, 1.0, Zero, Zero), 1);
    EXPECT_NE(sphere.EngineMesh, a.EngineMesh);
    // The box results are still held, so asking for the sphere adds an entry without cleaning up
    // the first.
    EXPECT_EQ(cache.EngineMeshes()->Count(), 2U);
}

TEST_F(MeshCacheTest, AReclaimedMeshDropsItsEngineMeshAndALaterRequestBuildsBothAgain) {
    const math::CylinderShapeDefinition cylinder(0, 0.5, 2.0, Zero, Zero);
    std::weak_ptr<engine::Mesh> old;
    core::CacheEntry oldId;
    {
        const auto first = cache.GetSceneMeshResult(cylinder, 12);
        // A weak pointer watches the engine mesh without keeping it alive, and only the identifier
        // of the stored mesh is kept, so both lose their last user here when the block ends.
        old = first.EngineMesh;
        oldId = first.MeshStorageMesh->Id();
    }
    // Nobody holds the stored mesh any more: the storage reclaimed it, and the next access of the
    // engine meshes lets the old engine mesh go.
    EXPECT_FALSE(old.expired());
    // Any engine mesh request triggers the cleanup, so an unrelated box is enough to remove the
    // cylinder's entry; the one entry counted is the box.
    const auto other = cache.GetSceneMeshResult(math::BoxShapeDefinition(0, 1, 1, 1, Zero, Zero), 1);
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(cache.EngineMeshes()->Count(), 1U);

    const auto again = cache.GetSceneMeshResult(cylinder, 12);
    // The rebuilt mesh must have a new identifier, since a reused one could match an entry kept
    // for the old mesh.
    EXPECT_NE(again.MeshStorageMesh->Id(), oldId);
    EXPECT_NE(again.EngineMesh, nullptr);
    EXPECT_EQ(cache.EngineMeshes()->Count(), 2U);
}

TEST(MeshCacheWithoutStorageTest, WaitsForTheRegisteredStorage) {
    MeshCache cache;
    EXPECT_FALSE(cache.IsInitialized());
    EXPECT_THROW(cache.GetSceneMeshResult(math::BoxShapeDefinition(0, 1, 1, 1, Zero, Zero), 1),
                 std::exception);
}

}  // namespace
}  // namespace qzr::model::meshes
