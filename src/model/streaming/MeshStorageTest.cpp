#include "model/streaming/MeshStorage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <limits>
#include <set>
#include <thread>
#include <vector>

#include "base/Errors.h"

namespace qzr::model::streaming {
namespace {

using math::types::Vector3;

template <typename T>
std::vector<T> Items(const MeshStorage::List<T>& list) {
    const auto view = list->Synchronized();
    return {view.begin(), view.end()};
}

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

// Counts its calls; each vertex's normal records the vertex's x and the number of indices.
std::atomic<int> g_derivations{0};
void DeriveForTest(std::span<const Vector3> vertices, std::span<const std::int32_t> indices,
                   std::vector<float>& scratch, std::span<NumberCompressor::CompressedNormal> result) {
    ++g_derivations;
    scratch.assign(1000, 0.0F);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        result[i] = {static_cast<std::uint8_t>(vertices[i].x), static_cast<std::uint8_t>(indices.size()), 7};
    }
}

TEST(MeshStorageTest, DerivedNormalsAreMadeOnceWhenFirstReadEvenByManyThreadsAtOnce) {
    auto storage = std::make_shared<MeshStorage>();
    // A neighbour whose normals live in the same storage, read before and after.
    const auto neighbour = MeshStorage::Mesh::Create(*storage);
    neighbour->SetVertices(std::vector<Vector3>{{1, 0, 0}});
    neighbour->SetNormals(std::vector<NumberCompressor::CompressedNormal>{{1, 2, 3}});
    const auto mesh = MeshStorage::Mesh::Create(*storage);
    mesh->SetVertices(std::vector<Vector3>{{10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
    mesh->SetIndices(std::vector<std::int32_t>{0, 1, 2, 2, 1, 0});
    g_derivations = 0;
    mesh->DeriveNormalsWhenRead(&DeriveForTest);
    EXPECT_EQ(g_derivations, 0) << "derived before anything read them";

    constexpr int kThreads = 8;
    std::barrier start(kThreads);
    std::vector<std::vector<NumberCompressor::CompressedNormal>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // One holds a view of the neighbour's normals meanwhile, as a drawing job may.
            const auto held = neighbour->Normals()->Synchronized();
            start.arrive_and_wait();
            const auto view = mesh->Normals()->Synchronized();
            seen[static_cast<std::size_t>(t)].assign(view.begin(), view.end());
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(g_derivations, 1);
    const std::vector<NumberCompressor::CompressedNormal> expected = {{10, 6, 7}, {20, 6, 7}, {30, 6, 7}};
    for (const auto& normals : seen) {
        EXPECT_EQ(normals, expected);
    }
    EXPECT_EQ((*neighbour->Normals())[0], (NumberCompressor::CompressedNormal{1, 2, 3}));

    // The derived normals stay put when the storage compacts around them.
    for (int i = 0; i < 50; ++i) {
        const auto passing = MeshStorage::Mesh::Create(*storage);
        passing->SetNormals(std::vector<NumberCompressor::CompressedNormal>(100'000));
    }
    EXPECT_EQ(Items(mesh->Normals()), expected);
    EXPECT_EQ(g_derivations, 1);
}

// Fails the first time it is called, then derives as DeriveForTest does.
void DeriveFailingOnceForTest(std::span<const Vector3> vertices, std::span<const std::int32_t> indices,
                              std::vector<float>& scratch,
                              std::span<NumberCompressor::CompressedNormal> result) {
    if (g_derivations++ == 0) {
        throw base::IOError("first derivation fails");
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        result[i] = {static_cast<std::uint8_t>(vertices[i].x), static_cast<std::uint8_t>(indices.size()), 7};
    }
}

// A derivation that fails fails only the read that ran it: the next reader (one that was waiting for it,
// or one that comes later) derives the normals again, and every other reader gets them.
TEST(MeshStorageTest, ADerivationThatFailsIsRunAgainByTheNextReader) {
    auto storage = std::make_shared<MeshStorage>();
    const auto mesh = MeshStorage::Mesh::Create(*storage);
    mesh->SetVertices(std::vector<Vector3>{{10, 0, 0}, {20, 0, 0}});
    mesh->SetIndices(std::vector<std::int32_t>{0, 1, 1});
    g_derivations = 0;
    mesh->DeriveNormalsWhenRead(&DeriveFailingOnceForTest);

    constexpr int kThreads = 8;
    std::barrier start(kThreads);
    std::atomic<int> failures{0};
    std::vector<std::vector<NumberCompressor::CompressedNormal>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            try {
                const auto view = mesh->Normals()->Synchronized();
                seen[static_cast<std::size_t>(t)].assign(view.begin(), view.end());
            } catch (const base::IOError&) {
                ++failures;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(g_derivations, 2);
    const std::vector<NumberCompressor::CompressedNormal> expected = {{10, 3, 7}, {20, 3, 7}};
    int readers = 0;
    for (const auto& normals : seen) {
        if (!normals.empty()) {
            EXPECT_EQ(normals, expected);
            ++readers;
        }
    }
    EXPECT_EQ(readers, kThreads - 1);
    EXPECT_EQ(Items(mesh->Normals()), expected);
    EXPECT_EQ(g_derivations, 2);
}

TEST(MeshStorageTest, DerivedNormalsFollowTheGeometryTheyWereAskedFor) {
    auto storage = std::make_shared<MeshStorage>();
    const auto mesh = MeshStorage::Mesh::Create(*storage);
    mesh->SetVertices(std::vector<Vector3>{{5, 0, 0}});
    mesh->DeriveNormalsWhenRead(&DeriveForTest);
    // The geometry the normals come from cannot change under them.
    EXPECT_THROW(mesh->SetVertices(std::vector<Vector3>{{1, 0, 0}, {2, 0, 0}}), base::InvalidOperationError);
    EXPECT_THROW(mesh->SetIndices(std::vector<std::int32_t>{0, 0, 0}), base::InvalidOperationError);
    EXPECT_EQ(mesh->Vertices()->Count(), 1);
    // Normals set outright replace the derivation.
    mesh->SetNormals(std::vector<NumberCompressor::CompressedNormal>{{9, 9, 9}});
    g_derivations = 0;
    EXPECT_EQ(Items(mesh->Normals()), (std::vector<NumberCompressor::CompressedNormal>{{9, 9, 9}}));
    EXPECT_EQ(g_derivations, 0);
    mesh->SetVertices(std::vector<Vector3>{{1, 0, 0}, {2, 0, 0}});

    // A mesh without vertices has no normals to derive.
    const auto empty = MeshStorage::Mesh::Create(*storage);
    empty->DeriveNormalsWhenRead(&DeriveForTest);
    EXPECT_EQ(empty->Normals()->Count(), 0);
    EXPECT_EQ(g_derivations, 0);
    EXPECT_THROW(empty->DeriveNormalsWhenRead(nullptr), base::ArgumentNullError);
}

TEST(MeshStorageTest, VerticesAndIndicesWrittenInPlaceKeepTheBoundsTheWriterFound) {
    auto storage = std::make_shared<MeshStorage>();
    const auto mesh = MeshStorage::Mesh::Create(*storage);
    math::types::Bounds bounds;
    bounds.SetMinMax({0, 0, 0}, {4, 5, 6});
    mesh->WriteVertices(2, [&](std::span<Vector3> place) {
        place[0] = {0, 0, 0};
        place[1] = {4, 5, 6};
        return bounds;
    });
    mesh->WriteIndices(3, [](std::span<std::int32_t> place) {
        place[0] = 1;
        place[1] = 0;
        place[2] = 1;
    });
    EXPECT_EQ(Items(mesh->Vertices()), (std::vector<Vector3>{{0, 0, 0}, {4, 5, 6}}));
    EXPECT_EQ(Items(mesh->Indices()), (std::vector<std::int32_t>{1, 0, 1}));
    ASSERT_TRUE(mesh->Bounds().has_value());
    EXPECT_EQ(mesh->Bounds()->max(), Vector3(4, 5, 6));
    // A writer that fails makes no group and keeps the previous one.
    EXPECT_THROW(mesh->WriteIndices(3, [](std::span<std::int32_t>) { throw base::FormatError("bad"); }),
                 base::FormatError);
    EXPECT_EQ(mesh->Indices()->Count(), 3);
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
