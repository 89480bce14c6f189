#include "model/streaming/MeshStorage.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <thread>
#include <vector>

#include "base/Errors.h"

namespace qzr::model::streaming {
namespace {

using math::types::Vector3;

TEST(MeshStorageTest, NewMeshReadsEmptyListsAndHasNoBounds) {
    auto storage = std::make_shared<MeshStorage>();
    const auto mesh = MeshStorage::Mesh::Create(*storage);
    EXPECT_EQ(mesh->Vertices()->Count(), 0);
    EXPECT_EQ(mesh->Indices()->Count(), 0);
    EXPECT_EQ(mesh->Normals()->Count(), 0);
    EXPECT_EQ(mesh->Colors()->Count(), 0);
    EXPECT_EQ(mesh->Uvs()->Count(), 0);
    EXPECT_FALSE(mesh->HasVertexColors());
    EXPECT_FALSE(mesh->Bounds().has_value());
    EXPECT_NE(mesh->Id(), core::CacheEntry());
    EXPECT_EQ(mesh->Storage(), storage);
}

TEST(MeshStorageTest, VerticesSetTheBoundsAndAMismatchedCountKeepsThePreviousGroup) {
    auto storage = std::make_shared<MeshStorage>();
    const auto mesh = MeshStorage::Mesh::Create(*storage);
    mesh->SetVertices(std::vector<Vector3>{});
    EXPECT_FALSE(mesh->Bounds().has_value());

    mesh->SetVertices(std::vector<Vector3>{{1, 2, 3}});
    ASSERT_TRUE(mesh->Bounds().has_value());
    EXPECT_EQ(mesh->Bounds()->center, Vector3(1, 2, 3));
    EXPECT_EQ(mesh->Bounds()->size(), Vector3::zero);

    const std::vector<Vector3> three = {{-1, 0, 4}, {3, -2, 0}, {0, 5, 1}};
    mesh->SetVertices(three);
    EXPECT_EQ(mesh->Bounds()->min(), Vector3(-1, -2, 0));
    EXPECT_EQ(mesh->Bounds()->max(), Vector3(3, 5, 4));
    // A NaN coordinate, first or last, is passed over on its axis.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto withNan = MeshStorage::Mesh::Create(*storage);
    withNan->SetVertices(std::vector<Vector3>{{nan, 1, 2}, {-1, 0, 4}, {3, -2, 0}, {0, 5, nan}});
    EXPECT_EQ(withNan->Bounds()->min(), Vector3(-1, -2, 0));
    EXPECT_EQ(withNan->Bounds()->max(), Vector3(3, 5, 4));

    try {
        mesh->SetVertices(three, 4);
        FAIL() << "a count above the items was accepted";
    } catch (const base::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Items does not contain enough elements");
    }
    EXPECT_THROW(mesh->SetIndices(std::vector<std::int32_t>{0, 1, 2}, 2), base::ArgumentError);
    EXPECT_EQ(mesh->Vertices()->Count(), 3);
    EXPECT_EQ((*mesh->Vertices())[2], Vector3(0, 5, 1));

    mesh->SetColors(std::vector<math::types::Color32>{{1, 2, 3, 4}});
    EXPECT_TRUE(mesh->HasVertexColors());
}

TEST(MeshStorageTest, MeshesAreFoundWhileHeldAndAnnouncedOnceWhenLetGo) {
    auto storage = std::make_shared<MeshStorage>();
    std::vector<core::CacheEntry> removed;
    storage->OnMeshRemoved.Subscribe([&](core::CacheEntry id) {
        // Raised outside the storage's lock: a listener may look up again.
        EXPECT_EQ(storage->GetMeshById(id), nullptr);
        removed.push_back(id);
    });

    auto mesh = MeshStorage::Mesh::Create(*storage);
    const core::CacheEntry id = mesh->Id();
    EXPECT_EQ(storage->GetMeshById(id), mesh);
    mesh.reset();
    EXPECT_EQ(storage->GetMeshById(id), nullptr);
    EXPECT_EQ(removed, std::vector<core::CacheEntry>{id});

    storage->RemoveMesh(core::CacheEntry(987654321));
    EXPECT_EQ(removed.size(), 2U);
    EXPECT_EQ(removed.back(), core::CacheEntry(987654321));
}

TEST(MeshStorageTest, AMeshKeepsItsStorageAlive) {
    auto storage = std::make_shared<MeshStorage>();
    auto mesh = MeshStorage::Mesh::Create(*storage);
    mesh->SetIndices(std::vector<std::int32_t>{0, 1, 2});
    storage.reset();
    EXPECT_EQ(mesh->Indices()->Count(), 3);
    mesh.reset();  // forgets itself in the storage it kept
}

TEST(MeshStorageTest, MeshesMadeOnTwoThreadsAtOnceGetDistinctIdentifiers) {
    auto storage = std::make_shared<MeshStorage>();
    constexpr int kPerThread = 500;
    std::vector<std::shared_ptr<MeshStorage::Mesh>> first;
    std::vector<std::shared_ptr<MeshStorage::Mesh>> second;
    const auto make = [&storage](std::vector<std::shared_ptr<MeshStorage::Mesh>>& out) {
        for (int i = 0; i < kPerThread; ++i) {
            out.push_back(MeshStorage::Mesh::Create(*storage));
            out.back()->SetVertices(std::vector<Vector3>{{static_cast<float>(i), 0, 0}});
        }
    };
    std::thread a(make, std::ref(first));
    std::thread b(make, std::ref(second));
    a.join();
    b.join();
    std::set<std::uint64_t> ids;
    for (const auto* list : {&first, &second}) {
        for (const auto& mesh : *list) {
            ids.insert(mesh->Id().Id());
            EXPECT_EQ(storage->GetMeshById(mesh->Id()), mesh);
        }
    }
    EXPECT_EQ(ids.size(), 2U * kPerThread);
}

}  // namespace
}  // namespace qzr::model::streaming
