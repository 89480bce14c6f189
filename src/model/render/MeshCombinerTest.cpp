#include "model/render/MeshCombiner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/render/IRenderModeController.h"
#include "model/render/MeshWrapper.h"
#include "model/render/RenderController.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/ModelStats.h"
#include "testing/core/OwnerTeardown.h"
#include "testing/core/TestClock.h"

namespace qzr::model::render {
namespace {

using math::types::Color32;
using math::types::Vector3;
using streaming::MeshStorage;
using streaming::MeshTransform;
using streaming::MeshWithTransform;
using streaming::NumberCompressor;

const Color32 kRed{255, 0, 0, 255};
const Color32 kGlass{0, 0, 255, 200};

// A strip of `vertices` vertices (a multiple of 3 is not needed: whole triangles over the first ones).
std::shared_ptr<MeshStorage::Mesh> Strip(MeshStorage& storage, std::int32_t vertices,
                                         std::vector<std::int32_t> indices = {}) {
    auto mesh = MeshStorage::Mesh::Create(storage);
    std::vector<Vector3> positions;
    std::vector<NumberCompressor::CompressedNormal> normals;
    for (std::int32_t i = 0; i < vertices; ++i) {
        positions.push_back({static_cast<float>(i % 100), static_cast<float>(i / 100), 0.0F});
        normals.push_back(NumberCompressor::CompressedNormal::Create({0.0F, 0.0F, -1.0F}));
    }
    if (indices.empty()) {
        for (std::int32_t i = 0; i + 2 < vertices; i += 3) {
            indices.insert(indices.end(), {i, i + 1, i + 2});
        }
    }
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetIndices(indices);
    return mesh;
}

ChangeRequest Part(CombinedMeshIdentifier id, std::shared_ptr<MeshStorage::Mesh> mesh, Color32 color,
                   MeshTransform transform = MeshTransform::Identity) {
    ChangeRequest request;
    request.Type = ChangeRequest::RequestType::SetMeshData;
    request.MeshIdentifier = id;
    request.MeshData = MeshWithTransform(std::move(mesh), transform);
    request.Color = color;
    return request;
}

class MeshWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GraphicsDevice::setCurrent(device);
        auto r = std::make_shared<CombinerResources>();
        r->Container = engine::SceneObject::Create("MeshWrapperContainer");
        r->OpaqueMaterial = std::make_shared<engine::Material>("Custom/SpecularWithoutCulling");
        r->TransparentMaterial =
            std::make_shared<engine::Material>("Custom/SpecularTransparentWithoutCulling");
        resources = r;
    }
    void TearDown() override { engine::GraphicsDevice::setCurrent(nullptr); }

    void Commit(MeshWrapper& wrapper) {
        core::RunToCompletion(wrapper.PrepareCommitChanges());
        wrapper.CommitChanges();
    }

    std::shared_ptr<engine::NullGraphicsDevice> device = std::make_shared<engine::NullGraphicsDevice>();
    engine::Scene scene;
    std::shared_ptr<MeshStorage> storage = std::make_shared<MeshStorage>();
    std::shared_ptr<const CombinerResources> resources;
};

TEST_F(MeshWrapperTest, OpaqueTrianglesComeFirstAndTransparentOnesFollowWithTheirMaterial) {
    MeshWrapper wrapper(resources, std::nullopt);
    const auto glass = CombinedMeshIdentifier::Generate();
    wrapper.AddMesh(Part(glass, Strip(*storage, 3), kGlass));
    Commit(wrapper);
    ASSERT_NE(wrapper.EngineMesh(), nullptr);
    EXPECT_EQ(wrapper.EngineMesh()->subMeshCount(), 1);
    EXPECT_EQ(wrapper.Renderer()->sharedMaterials().front(), resources->TransparentMaterial);

    const auto wall = CombinedMeshIdentifier::Generate();
    wrapper.AddMesh(Part(wall, Strip(*storage, 6), kRed,
                         MeshTransform({10, 0, 0}, math::types::Quaternion::identity, {1, 1, 1})));
    EXPECT_EQ(wrapper.UsedVertices(), 9);
    EXPECT_EQ(wrapper.FreeVertices(), 65000 - 9);
    Commit(wrapper);
    const engine::Mesh& mesh = *wrapper.EngineMesh();
    ASSERT_EQ(mesh.subMeshCount(), 2);
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 6);
    EXPECT_EQ(mesh.GetSubMesh(1).indexStart, 6);
    EXPECT_EQ(mesh.GetSubMesh(1).indexCount, 3);
    EXPECT_EQ(wrapper.Renderer()->sharedMaterials(),
              (std::vector<std::shared_ptr<engine::Material>>{resources->OpaqueMaterial,
                                                              resources->TransparentMaterial}));
    EXPECT_EQ(mesh.vertexBufferStride(), 20U);
    EXPECT_EQ(mesh.vertexCount(), 9);
    // The bounds take the placed parts: x from 0 (glass) to 15 (wall moved by 10).
    EXPECT_FLOAT_EQ(mesh.bounds().min().x, 0.0F);
    EXPECT_FLOAT_EQ(mesh.bounds().max().x, 15.0F);

    // A colour change that keeps the wall opaque rewrites its vertices in the same mesh.
    const engine::Mesh* uploaded = wrapper.EngineMesh().get();
    EXPECT_TRUE(wrapper.SetMeshColor(wall, Color32(0, 255, 0, 255)));
    Commit(wrapper);
    EXPECT_EQ(wrapper.EngineMesh().get(), uploaded);
    EXPECT_EQ(wrapper.PendingUpdate(), MeshWrapper::UpdateType::Nothing);

    // A colour change to transparent moves the wall's triangles over at the next commit.
    EXPECT_TRUE(wrapper.SetMeshColor(wall, kGlass));
    EXPECT_FALSE(wrapper.SetMeshColor(wall, kGlass));
    EXPECT_EQ(wrapper.PendingUpdate(), MeshWrapper::UpdateType::OnlyColors);
    Commit(wrapper);
    EXPECT_EQ(wrapper.EngineMesh()->subMeshCount(), 1);
    EXPECT_EQ(wrapper.EngineMesh()->GetSubMesh(0).indexCount, 9);
}

TEST_F(MeshWrapperTest, VerticesArePackedInTwentyBytesWithTheirNormalsAndColour) {
    MeshWrapperTemporaryGeometry geometry;
    MeshWrapper wrapper(resources, std::nullopt);
    auto mesh = MeshStorage::Mesh::Create(*storage);
    const std::vector<Vector3> positions = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const std::vector<NumberCompressor::CompressedNormal> normals = {
        NumberCompressor::CompressedNormal::Create({1, 0, 0}),
        NumberCompressor::CompressedNormal::Create({0, -1, 0}),
        NumberCompressor::CompressedNormal::Create({0, 0, 0})};
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetIndices(std::vector<std::int32_t>{0, 1, 2});
    wrapper.AddMesh(Part(CombinedMeshIdentifier::Generate(), mesh, kRed));
    wrapper.BuildGeometry(geometry);
    ASSERT_EQ(geometry.Vertices.size(), 3U);
    const VertexData& first = geometry.Vertices[0];
    EXPECT_EQ(first.Position, Vector3(1, 2, 3));  // identity: copied unchanged
    EXPECT_EQ(first.NormalX, NumberCompressor::UnitFloatToSByte(normals[0].ToVector().x));
    EXPECT_EQ(first.Ignored, 0);
    EXPECT_EQ(first.Color, kRed);
    EXPECT_EQ(geometry.Vertices[1].NormalY, NumberCompressor::UnitFloatToSByte(normals[1].ToVector().y));
    std::uint8_t bytes[20];
    std::memcpy(bytes, &first, sizeof bytes);
    EXPECT_EQ(bytes[16], 255);  // red at offset 16
    EXPECT_EQ(NumberCompressor::UnitFloatToSByte(0.0F), 0);
    EXPECT_EQ(NumberCompressor::UnitFloatToSByte(1.0F), 127);
    EXPECT_EQ(NumberCompressor::UnitFloatToSByte(-1.0F), -128);
}

TEST_F(MeshWrapperTest, PartsWithBadIndicesAreLeftOutWithoutTheirEarlierIndices) {
    MeshWrapper wrapper(resources, std::nullopt);
    wrapper.AddMesh(Part(CombinedMeshIdentifier::Generate(), Strip(*storage, 3, {0, 1, 2, 0, 1, 3}), kRed));
    wrapper.AddMesh(Part(CombinedMeshIdentifier::Generate(), Strip(*storage, 3, {0, -1, 2}), kRed));
    MeshWrapperTemporaryGeometry geometry;
    wrapper.BuildGeometry(geometry);
    EXPECT_TRUE(geometry.OpaqueIndices.empty());
    EXPECT_TRUE(geometry.Vertices.empty());
    EXPECT_EQ(wrapper.UsedVertices(), 6);  // still held and counted
    Commit(wrapper);
    EXPECT_EQ(wrapper.EngineMesh()->subMeshCount(), 0);
    EXPECT_EQ(wrapper.EngineMesh()->bounds().extents, Vector3());
}

TEST_F(MeshWrapperTest, TheCallingOrderIsEnforced) {
    MeshWrapper wrapper(resources, std::nullopt);
    const auto id = CombinedMeshIdentifier::Generate();
    wrapper.AddMesh(Part(id, Strip(*storage, 3), kRed));
    EXPECT_THROW(wrapper.AddMesh(Part(id, Strip(*storage, 3), kRed)), base::ArgumentError);
    EXPECT_THROW(wrapper.RemoveMesh(CombinedMeshIdentifier::Generate()), base::KeyNotFoundError);
    EXPECT_THROW(wrapper.CommitChanges(), base::InvalidOperationError);
    core::RunToCompletion(wrapper.PrepareCommitChanges());
    EXPECT_THROW(core::RunToCompletion(wrapper.PrepareCommitChanges()), base::InvalidOperationError);
    wrapper.CommitChanges();
    EXPECT_FALSE(wrapper.IsCommitPrepared());
    wrapper.CommitChanges();  // nothing to do
}

class MeshCombinerTest : public MeshWrapperTest {
protected:
    void SetUp() override {
        MeshWrapperTest::SetUp();
        combiner = engine::SceneObject::Create("Combiner")->AddComponent<MeshCombiner>(nullptr);
        engine::Application::Frame(executor);
    }

    // Frames until the combiner has applied and uploaded everything, and found nothing to merge in the
    // frame after (an idle merge starts a cycle of its own).
    void Settle() {
        int idleFrames = 0;
        for (int i = 0; i < 10000 && idleFrames < 3; ++i) {
            clock.Advance(0.016);
            engine::Application::Frame(executor);
            // The passes and builds run on workers in real time.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            idleFrames = combiner->IsWorking() || combiner->OptimizationsPossible() ? 0 : idleFrames + 1;
        }
        ASSERT_GE(idleFrames, 3);
    }

    std::vector<std::int32_t> UsedVertices() const {
        std::vector<std::int32_t> used;
        for (const MeshWrapper* wrapper : combiner->Wrappers()) {
            used.push_back(wrapper->UsedVertices());
        }
        std::sort(used.begin(), used.end());
        return used;
    }

    testing::TestClock clock;
    core::ExecutionController executor;
    MeshCombiner* combiner = nullptr;
};

TEST_F(MeshCombinerTest, MeshesOfOnePassShareWrappersAndLaterPassesGetNewOnes) {
    for (int i = 0; i < 3; ++i) {
        combiner->AddMesh(MeshWithTransform(Strip(*storage, 30000), MeshTransform::Identity), kRed, nullptr);
    }
    Settle();
    EXPECT_EQ(UsedVertices(), (std::vector<std::int32_t>{30000, 60000}));
    for (const MeshWrapper* wrapper : combiner->Wrappers()) {
        ASSERT_NE(wrapper->EngineMesh(), nullptr);
        ASSERT_NE(wrapper->Renderer(), nullptr);
        ASSERT_NE(wrapper->SceneObject(), nullptr);
        EXPECT_EQ(wrapper->SceneObject()->layer(), combiner->Resources()->Layer);
    }
    // A later small mesh does not join the half-empty wrapper; the idle optimisation then merges them.
    // From the moment it is queued until its pass and its upload are done, the statistics see the
    // combiner at work, so nobody takes the model for settled in between.
    const auto late =
        combiner->AddMesh(MeshWithTransform(Strip(*storage, 300), MeshTransform::Identity), kRed, nullptr);
    EXPECT_TRUE(streaming::ModelStats::MeshCombinerWorking());
    engine::Application::Frame(executor);
    EXPECT_TRUE(streaming::ModelStats::MeshCombinerWorking());
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_FALSE(streaming::ModelStats::MeshCombinerWorking());
    EXPECT_EQ(UsedVertices(), (std::vector<std::int32_t>{30000, 60300}));
    combiner->RemoveMesh(late);
    Settle();
    EXPECT_EQ(UsedVertices(), (std::vector<std::int32_t>{30000, 60000}));
}

TEST_F(MeshCombinerTest, LargeMeshesAreSplitAndRemovedAsOne) {
    const auto big =
        combiner->AddMesh(MeshWithTransform(Strip(*storage, 70002), MeshTransform::Identity), kRed, nullptr);
    Settle();
    const auto holders = combiner->WrappersOf(big);
    ASSERT_EQ(holders.size(), 2U);
    EXPECT_LE(holders[0]->UsedVertices(), 65000);
    EXPECT_EQ(holders[0]->UsedVertices() + holders[1]->UsedVertices(), 70002);
    combiner->RemoveMesh(big);
    Settle();
    EXPECT_TRUE(combiner->Wrappers().empty());  // emptied wrappers are disposed and their group goes
}

TEST_F(MeshCombinerTest, OptimisationMovesTheLeastFilledIntoTheMostFilledThatFits) {
    // Three passes before any upload, so that three wrappers of 10000, 20000 and 50000 vertices exist.
    const auto a =
        combiner->AddMesh(MeshWithTransform(Strip(*storage, 10000), MeshTransform::Identity), kRed, nullptr);
    combiner->ApplyChanges();
    const auto b =
        combiner->AddMesh(MeshWithTransform(Strip(*storage, 20000), MeshTransform::Identity), kRed, nullptr);
    combiner->ApplyChanges();
    const auto c =
        combiner->AddMesh(MeshWithTransform(Strip(*storage, 50000), MeshTransform::Identity), kRed, nullptr);
    combiner->ApplyChanges();
    EXPECT_EQ(UsedVertices(), (std::vector<std::int32_t>{10000, 20000, 50000}));
    Settle();
    EXPECT_EQ(UsedVertices(), (std::vector<std::int32_t>{20000, 60000}));
    EXPECT_EQ(combiner->WrappersOf(a), combiner->WrappersOf(c));
    EXPECT_NE(combiner->WrappersOf(a), combiner->WrappersOf(b));
}

TEST_F(MeshCombinerTest, ABadRequestDoesNotLoseTheChangesOfItsPass) {
    const auto first =
        combiner->AddMesh(MeshWithTransform(Strip(*storage, 30), MeshTransform::Identity), kRed, nullptr);
    combiner->SetMeshColor(CombinedMeshIdentifier::Generate(), kGlass);  // unknown: logged and skipped
    combiner->RemoveMesh(CombinedMeshIdentifier::Generate());
    const auto second =
        combiner->AddMesh(MeshWithTransform(Strip(*storage, 30), MeshTransform::Identity), kRed, nullptr);
    Settle();
    ASSERT_EQ(combiner->WrappersOf(first).size(), 1U);
    ASSERT_EQ(combiner->WrappersOf(second).size(), 1U);
    const MeshWrapper* wrapper = combiner->WrappersOf(first).front();
    ASSERT_NE(wrapper->EngineMesh(), nullptr);
    EXPECT_EQ(wrapper->EngineMesh()->vertexCount(), 60);

    // A colour change is queued, applied and uploaded; the same colour again queues nothing.
    combiner->SetMeshColor(first, kGlass);
    Settle();
    EXPECT_EQ(wrapper->EngineMesh()->subMeshCount(), 2);
}

// A wrapper disposed while its build waits for a worker or runs takes the build with it.
TEST_F(MeshWrapperTest, AWrapperThatGoesStopsItsBuild) {
    std::unique_ptr<MeshWrapper> wrapper;
    std::optional<core::Routine> build;
    auto start = [&] {
        wrapper = std::make_unique<MeshWrapper>(resources, std::nullopt);
        wrapper->AddMesh(Part(CombinedMeshIdentifier::Generate(), Strip(*storage, 30000), kRed));
        build.emplace(wrapper->PrepareCommitChanges());
        build->Step();
    };
    auto destroy = [&] {
        build.reset();
        wrapper.reset();
    };
    testing::DestroyWhileQueued(start, destroy);
    testing::DestroyWhileRunning(
        start, [&] { build->Step(); }, destroy);
}

// Quitting or changing the model while meshes stream destroys the combiner with a pass queued behind a busy
// pool or running on a worker: the pass must never run on the destroyed combiner.
TEST_F(MeshCombinerTest, DestroyingTheCombinerStopsItsApplyPass) {
    auto add = [this] {
        for (int i = 0; i < 20; ++i) {
            combiner->AddMesh(MeshWithTransform(Strip(*storage, 3000), MeshTransform::Identity), kRed,
                              nullptr);
        }
        engine::Application::Frame(executor);
    };
    auto destroy = [this] {
        engine::DestroyImmediate(&combiner->sceneObject());
        combiner = nullptr;
    };
    testing::DestroyWhileQueued(add, destroy);

    combiner = engine::SceneObject::Create("Combiner")->AddComponent<MeshCombiner>(nullptr);
    engine::Application::Frame(executor);
    testing::DestroyWhileRunning(
        add, [this] { engine::Application::Frame(executor); }, destroy);
}

TEST_F(MeshCombinerTest, DestroyingTheCombinerStopsItsOptimisationPass) {
    // Two passes leave two under-filled wrappers; once they are uploaded, the next cycle merges them.
    auto prepare = [this] {
        combiner->AddMesh(MeshWithTransform(Strip(*storage, 3000), MeshTransform::Identity), kRed, nullptr);
        combiner->ApplyChanges();
        combiner->AddMesh(MeshWithTransform(Strip(*storage, 3000), MeshTransform::Identity), kRed, nullptr);
        combiner->ApplyChanges();
        for (int i = 0; i < 10000 && combiner->IsWorking(); ++i) {
            clock.Advance(0.016);
            engine::Application::Frame(executor);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(combiner->IsWorking());
        ASSERT_TRUE(combiner->OptimizationsPossible());
    };
    auto destroy = [this] {
        engine::DestroyImmediate(&combiner->sceneObject());
        combiner = nullptr;
    };
    ASSERT_NO_FATAL_FAILURE(prepare());
    testing::DestroyWhileQueued(
        [this] {
            for (int i = 0; i < 3; ++i) {
                engine::Application::Frame(executor);
            }
        },
        destroy);

    combiner = engine::SceneObject::Create("Combiner")->AddComponent<MeshCombiner>(nullptr);
    engine::Application::Frame(executor);
    ASSERT_NO_FATAL_FAILURE(prepare());
    testing::DestroyWhileRunning([] {}, [this] { engine::Application::Frame(executor); }, destroy);
}

// Puts the materials into the height-map mode, as the render mode controller does.
class HeightMapMode final : public IRenderModeController {
public:
    void UpdateMaterial(engine::Material& material) override { material.SetInt("RenderHeightMap", mode); }
    core::Event<>& OnRenderModeUpdated() override { return updated; }
    std::int32_t mode = 1;
    core::Event<> updated;
};

TEST_F(MeshCombinerTest, TheMaterialsFollowTheRenderModeOnceItsControllerArrives) {
    HeightMapMode renderMode;
    core::InstanceLocator::RegisterInstance<IRenderModeController>(&renderMode, true);
    const auto& r = *combiner->Resources();
    const std::shared_ptr<engine::Material> all[] = {r.OpaqueMaterial,
                                                     r.TransparentMaterial,
                                                     r.OpaqueSphericalProjectionMaterial,
                                                     r.TransparentMaterialProjectionMaterial,
                                                     r.OpaqueTexturedMaterial,
                                                     r.TransparentTexturedMaterial};
    for (const auto& material : all) {
        EXPECT_EQ(material->GetInt("RenderHeightMap"), 1);
    }
    renderMode.mode = 0;
    renderMode.updated.Invoke();
    for (const auto& material : all) {
        EXPECT_EQ(material->GetInt("RenderHeightMap"), 0);
    }
    EXPECT_GE(static_cast<int>(RenderController::PendingUpdateType()),
              static_cast<int>(RenderController::UpdateType::Responsive));
    engine::DestroyImmediate(&combiner->sceneObject());
    EXPECT_EQ(renderMode.updated.Count(), 0U);
    core::InstanceLocator::UnregisterInstance<IRenderModeController>(&renderMode);
}

}  // namespace
}  // namespace qzr::model::render
