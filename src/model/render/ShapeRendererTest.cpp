/*
 * Exercises the shape renderer's support test, its instance and group tables, its indirect draw
 * arguments and the timing of its uploads, all without a working GPU. The fixture installs a null
 * graphics device, which accepts buffer uploads but runs no programs, so the checks read the
 * renderer's CPU-side records and never a drawn image. Most tests switch the support validation
 * off, add or remove small generated meshes, and compare slots, group records and counts. The
 * timing tests also drive a test clock and run application frames by hand, because uploads depend
 * on both. The last test needs no device and checks the arithmetic of colours and work group
 * counts.
 */
#include "model/render/ShapeRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/Errors.h"
#include "engine/Application.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/render/GraphicsClipping.h"
#include "model/render/ShapeRendererPasses.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/ModelStats.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/TestClock.h"

namespace qzr::model::render {

using namespace shapes;  // NOLINT(google-build-using-namespace)
namespace {

using math::types::Color32;
using streaming::MeshTransform;

// The colour for instances whose colour doesn't matter to the test. Where a colour edit must count
// as a change, the instance starts with a different one.
const Color32 kRed(255, 0, 0, 255);

class ShapeRendererTest : public ::testing::Test {
protected:
    // A device that runs no programs: the support test fails, the buffers take the uploads.
    void SetUp() override {
        // The current device is global state, so it has to be set before a test creates a
        // renderer.
        engine::GraphicsDevice::setCurrent(std::make_shared<engine::NullGraphicsDevice>());
    }
    // GoogleTest calls this before the fixture's members are destroyed, so the scene and the
    // storage go away with no device current.
    void TearDown() override { engine::GraphicsDevice::setCurrent(nullptr); }

    ShapeRenderer* Create() {
        return engine::SceneObject::Create("Shape Renderer")->AddComponent<ShapeRenderer>(nullptr, clipping);
    }
    // A renderer whose edits work without a GPU that passed the test.
    ShapeRenderer* Bookkeeping() {
        ShapeRenderer* renderer = Create();
        // Without this call the renderer refuses edits on the null device with NotSupportedError,
        // as the support test below shows.
        renderer->DisableSupportValidation();
        return renderer;
    }
    // Each call builds a new mesh object, even for a count used before. Tests that want several
    // instances of one mesh must keep the pointer and pass it again.
    std::shared_ptr<streaming::MeshStorage::Mesh> Triangles(std::int32_t count) {
        return ShapeRendererPasses::GenerateTestMesh(count, *storage);
    }

    engine::Scene scene;
    GraphicsClipping clipping;
    std::shared_ptr<streaming::MeshStorage> storage = std::make_shared<streaming::MeshStorage>();
};

TEST_F(ShapeRendererTest, TheSupportTestNeedsComputeInstancingAndFourStorageBuffersPerStage) {
    // One device description and its expected path. The last field tells whether the capabilities
    // suffice for the renderer to go on to its trial run on the driver.
    struct Case {
        const char* what;
        bool compute;
        std::int32_t computeBuffers, vertexBuffers, fragmentBuffers;
        const char* platform;
        bool driverValidationRuns;
    };
    // The first row sits exactly on the limit of four and is the only one to reach the trial run.
    // Each later row breaks a single condition, and the last two offer 16 buffers so that the
    // buffer limit can't be the cause of the refusal.
    const Case cases[] = {
        {"exactly four buffers each", true, 4, 4, 4, "Linux", true},
        {"three in compute programs", true, 3, 4, 4, "Linux", false},
        {"three in vertex programs", true, 4, 3, 4, "Linux", false},
        {"three in fragment programs", true, 4, 4, 3, "Linux", false},
        {"no compute programs", false, 16, 16, 16, "Linux", false},
        {"Android", true, 16, 16, 16, "Android", false},
    };
    for (const Case& c : cases) {
        // A new device per row keeps one row's capabilities from leaking into the next. They are
        // filled in before the device becomes current and the renderer is created.
        auto device = std::make_shared<engine::NullGraphicsDevice>();
        auto& caps = device->mutableCapabilities();
        caps.supportsComputeShaders = c.compute;
        caps.supportsInstancing = true;
        caps.maxComputeBufferInputsCompute = c.computeBuffers;
        caps.maxComputeBufferInputsVertex = c.vertexBuffers;
        caps.maxComputeBufferInputsFragment = c.fragmentBuffers;
        caps.platform = c.platform;
        engine::GraphicsDevice::setCurrent(device);
        // The capture starts before the renderer exists, so it sees messages logged during
        // creation as well as those logged by IsSupported.
        testing::ScopedLogCapture log;
        ShapeRenderer* renderer = Create();
        // The null device runs no programs, so a validation that runs finds no visible instance.
        EXPECT_FALSE(renderer->IsSupported()) << c.what;
        // The warning serves as evidence that the trial run took place: it expected 25 and read
        // back 0. Rows stopped by their capabilities must not log it at all.
        EXPECT_EQ(log->Count(core::LogLevel::Warning, "Invalid nextMeshIndex (expected: 25, actual: 0"),
                  c.driverValidationRuns ? 1 : 0)
            << c.what;
        EXPECT_TRUE(log->Contains("ShapeRender supported: False")) << c.what;
        EXPECT_TRUE(log->Contains("Driver supported: False")) << c.what;
        EXPECT_TRUE(log->Contains(std::string("Platform (Android not supported): ") + c.platform)) << c.what;
        // The validation leaves only free entries behind.
        EXPECT_EQ(renderer->InstancesCount(), 0) << c.what;
        EXPECT_EQ(renderer->MeshGroupsCount(), 0) << c.what;
        EXPECT_EQ(renderer->ProceduralGroupsCount(), 0) << c.what;
        EXPECT_EQ(renderer->TotalTriangles(), 0) << c.what;
        // Every edit on a device that failed is refused and changes nothing.
        try {
            renderer->AddMesh(Triangles(1), MeshTransform::Identity, kRed, 0, 10);
            ADD_FAILURE() << c.what;
        } catch (const base::NotSupportedError& error) {
            EXPECT_STREQ(error.what(), "ShapeRender is not supported");
        }
        // Identifier 0 names no instance here, yet the error is about support, so that check comes
        // before the identifier lookup.
        EXPECT_THROW(renderer->RemoveMesh(ShapeRendererIdentifier(0)), base::NotSupportedError);
        EXPECT_EQ(renderer->InstancesCount(), 0);
        engine::GraphicsDevice::setCurrent(nullptr);
    }
}

TEST_F(ShapeRendererTest, MeshesAreGroupedByObjectAndByIndexCount) {
    ShapeRenderer* renderer = Bookkeeping();
    const auto a = Triangles(2);
    // Same triangle count as the mesh before it but a separate object, which tells grouping by
    // object apart from grouping by index count.
    const auto b = Triangles(2);
    const auto c = Triangles(1);
    const MeshTransform placed({1, 2, 3}, math::types::Quaternion::identity, {2, 2, 2});
    const auto a1 = renderer->AddMesh(a, placed, Color32(10, 20, 30, 128), 0, 0);
    renderer->AddMesh(a, MeshTransform::Identity, kRed, 0, 0);
    EXPECT_EQ(renderer->MeshGroupsCount(), 1);
    EXPECT_EQ(renderer->UniqueTriangles(), 2);
    EXPECT_EQ(renderer->TotalTriangles(), 4);
    renderer->AddMesh(b, MeshTransform::Identity, kRed, 0, 0);
    EXPECT_EQ(renderer->ProceduralGroupsCount(), 1);  // same index count: one vertex buffer
    renderer->AddMesh(c, MeshTransform::Identity, kRed, 0, 0);
    EXPECT_EQ(renderer->ProceduralGroupsCount(), 2);
    EXPECT_EQ(renderer->MeshGroupsCount(), 3);
    EXPECT_EQ(renderer->InstancesCount(), 4);
    // Unique triangles count each mesh once, 2 + 2 + 1 = 5. The total counts each instance, 2 + 2
    // + 2 + 1 = 7, since the first mesh is placed twice.
    EXPECT_EQ(renderer->UniqueTriangles(), 5);
    EXPECT_EQ(renderer->TotalTriangles(), 7);

    // The slot as the GPU reads it.
    const MeshSlotData& slot = renderer->MeshSlots()[0];
    EXPECT_EQ(slot.MeshInstance.IsValid, 1);
    EXPECT_EQ(slot.MeshInstance.GroupId, 0U);
    EXPECT_EQ(slot.MeshInstance.Transform.Translation, placed.Translation);
    EXPECT_FLOAT_EQ(slot.MeshInstance.Color.a, 128.0F / 255.0F);
    EXPECT_EQ(slot.MeshInstance.CurrentColor(), Color32(10, 20, 30, 128));
    EXPECT_EQ(renderer->Lookup(a1)->MeshIdentifier, 0);

    // Fourteen draw arguments per procedural group: index count, then zeros but for the drawing mesh's start.
    const std::vector<std::uint32_t>& args = renderer->IndirectArguments();
    // Two procedural groups of 14 words give 28. Each group holds two blocks of seven, both
    // starting with the index count: 6 at words 0 and 7, then 3 at words 14 and 21.
    ASSERT_EQ(args.size(), 28U);
    EXPECT_EQ(std::vector<std::uint32_t>(args.begin(), args.begin() + 7),
              (std::vector<std::uint32_t>{6, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(args[7], 6U);
    EXPECT_EQ(args[14], 3U);
    EXPECT_EQ(args[21], 3U);
    // Group 1 starts at word 14, and the second argument selects its second block, 14 + 7 = 21.
    // With the third argument set the result is a byte offset, 21 * 4 = 84.
    EXPECT_EQ(ShapeRenderer::CalculateIndirectArgumentIndex(1, true, false), 21);
    EXPECT_EQ(ShapeRenderer::CalculateIndirectArgumentIndex(1, true, true), 84);

    // Vertices are stored unindexed, mesh after mesh, each group's start in its record.
    EXPECT_TRUE(renderer->HasPendingChanges());
    renderer->UpdateBuffers();
    EXPECT_FALSE(renderer->HasPendingChanges());
    const auto* group = renderer->GetProceduralGroup(0);
    ASSERT_NE(group, nullptr);
    // Two meshes of six vertices each share this buffer. The second instance of the first mesh
    // adds no vertices.
    ASSERT_EQ(group->_vertexData.size(), 12U);
    EXPECT_EQ(renderer->MeshGroupDataList()[0].VerticesStartIndex, 0U);
    EXPECT_EQ(renderer->MeshGroupDataList()[1].VerticesStartIndex, 6U);
    EXPECT_EQ(renderer->MeshGroupDataList()[1].ProceduralGroupId, 0U);
    EXPECT_EQ(renderer->MeshGroupDataList()[2].ProceduralGroupId, 1U);
    EXPECT_EQ(group->_vertexData[5].Position, math::types::Vector3(0, 1, 1));  // second triangle's top
    // The normal is compared with a tolerance, so a stored form that loses some precision still
    // passes.
    EXPECT_NEAR(group->_vertexData[5].Normal.z, 1.0F, 0.02F);
    // The mesh's own bounds, centre and half sizes.
    EXPECT_EQ(renderer->MeshGroupDataList()[0].Bounds.Center, math::types::Vector3(0, 0.5F, 0.5F));
    EXPECT_EQ(renderer->MeshGroupDataList()[0].Bounds.Extents, math::types::Vector3(1, 0.5F, 0.5F));
}

TEST_F(ShapeRendererTest, RemovalFreesEntriesThatTheNextAdditionsReuseOldestFirst) {
    ShapeRenderer* renderer = Bookkeeping();
    const auto a = Triangles(1);
    const auto b = Triangles(2);
    // Slots are handed out in order, so these three take 0, 1 and 2. The first two share mesh
    // group 0, and the third opens mesh group 1 and procedural group 1.
    const auto first = renderer->AddMesh(a, MeshTransform::Identity, kRed, 0, 0);
    const auto second = renderer->AddMesh(a, MeshTransform::Identity, kRed, 0, 0);
    const auto third = renderer->AddMesh(b, MeshTransform::Identity, kRed, 0, 0);
    renderer->UpdateBuffers();

    // The third instance goes before the first on purpose: the order of freeing then differs from
    // the order of the slots, and the reuse checks below can tell which one counts.
    renderer->RemoveMesh(third);  // the last instance of b and of its procedural group
    EXPECT_EQ(renderer->MeshSlots()[2].MeshInstance.IsValid, 0);
    EXPECT_EQ(renderer->MeshSlots()[2].MeshInstance.GroupId, 1U);  // the rest of the slot stays
    EXPECT_EQ(renderer->MeshGroupDataList()[1].Bounds.Extents, math::types::Vector3());
    EXPECT_EQ(renderer->GetProceduralGroup(1), nullptr);
    // Words 14 to 27 are the arguments of procedural group 1. They are all cleared, index count
    // included, so the entry describes no draw.
    for (std::size_t i = 14; i < 28; ++i) {
        EXPECT_EQ(renderer->IndirectArguments()[i], 0U);
    }
    EXPECT_EQ(renderer->ProceduralGroupsCount(), 1);
    renderer->RemoveMesh(first);
    EXPECT_EQ(renderer->InstancesCount(), 1);
    EXPECT_EQ(renderer->MeshGroupsCount(), 1);
    EXPECT_EQ(renderer->TotalTriangles(), 1);
    EXPECT_EQ(renderer->MeshSlots().size(), 3U);  // tables never shrink

    // A removed or unknown identifier is refused before anything changes.
    EXPECT_THROW(renderer->RemoveMesh(first), base::InvalidOperationError);
    EXPECT_THROW(renderer->SetColor(third, kRed), base::InvalidOperationError);
    EXPECT_THROW(renderer->SetLod(third, 0, 1), base::InvalidOperationError);
    // An identifier that was never handed out gives a different error from one that was removed.
    EXPECT_THROW(renderer->RemoveMesh(ShapeRendererIdentifier(99)), base::ArgumentOutOfRangeError);
    EXPECT_EQ(renderer->InstancesCount(), 1);

    // Oldest freed identifier and slot first; the reused slot keeps its visible-list entry.
    const auto again = renderer->AddMesh(b, MeshTransform::Identity, kRed, 0, 0);
    EXPECT_EQ(again, third);
    EXPECT_EQ(renderer->Lookup(again)->MeshIdentifier, 2);
    const auto more = renderer->AddMesh(b, MeshTransform::Identity, kRed, 0, 0);
    EXPECT_EQ(more, first);
    EXPECT_EQ(renderer->Lookup(more)->MeshIdentifier, 0);
    EXPECT_EQ(renderer->Lookup(second)->MeshIdentifier, 1);
    EXPECT_EQ(renderer->ProceduralGroupsCount(), 2);
    EXPECT_EQ(renderer->GetProceduralGroup(1)->Identifier, 1);  // the freed procedural group comes back
}

TEST_F(ShapeRendererTest, UnchangedColoursAndBandsLeaveNothingToUploadAndEditsWaitForTheNextSecond) {
    // Created before the renderer, so the renderer's first second is measured on this clock.
    testing::TestClock clock;
    ShapeRenderer* renderer = Bookkeeping();
    const auto id = renderer->AddMesh(Triangles(1), MeshTransform::Identity, Color32(1, 2, 3, 4), 5, 6);
    EXPECT_THROW(renderer->AddMesh(streaming::MeshStorage::Mesh::Create(*storage), MeshTransform::Identity,
                                   kRed, 0, 0),
                 base::ArgumentError);  // no vertices, no bounds: kept out
    EXPECT_EQ(renderer->MeshGroupsCount(), 1);

    clock.Set(0.5);
    engine::Application::Frame(nullptr);
    EXPECT_TRUE(renderer->HasPendingChanges());  // not before a second has passed since start
    clock.Set(1.0);
    engine::Application::Frame(nullptr);
    EXPECT_FALSE(renderer->HasPendingChanges());

    // Setting the values the instance already has must not mark anything as changed, or callers
    // that repeat them would cause needless uploads.
    renderer->SetColor(id, Color32(1, 2, 3, 4));
    renderer->SetLod(id, 5, 6);
    EXPECT_FALSE(renderer->HasPendingChanges());

    clock.Set(1.3);
    renderer->SetColor(id, kRed);
    renderer->SetLod(id, 0, 100);
    engine::Application::Frame(nullptr);
    // The last upload was at 1.0, so 0.99 seconds have passed and the edits stay pending. At 2.0
    // they go out, though only 0.7 seconds after they were made: the wait doesn't start at the
    // edit.
    clock.Set(1.99);
    engine::Application::Frame(nullptr);
    EXPECT_TRUE(renderer->HasPendingChanges());
    clock.Set(2.0);
    engine::Application::Frame(nullptr);
    EXPECT_FALSE(renderer->HasPendingChanges());
    EXPECT_EQ(renderer->MeshSlots()[0].MeshInstance.CurrentColor(), kRed);
    EXPECT_EQ(renderer->MeshSlots()[0].MeshInstance.LodMaxDistanceExclusive, 100.0F);
}

TEST_F(ShapeRendererTest, TheFrameAStreamingPassEndsUploadsWhatThePassAddedWithoutWaitingForTheSecond) {
    testing::TestClock clock;
    ShapeRenderer* renderer = Bookkeeping();
    // The flag is set through a static function and not on the renderer, so the test must turn it
    // off again before it ends.
    streaming::ModelStats::SetMeshControllerWorking(true);
    clock.Set(0.2);
    renderer->AddMesh(Triangles(1), MeshTransform::Identity, kRed, 0, 0);
    engine::Application::Frame(nullptr);
    EXPECT_TRUE(renderer->HasPendingChanges()) << "while the pass streams, edits wait for the second";
    clock.Set(0.3);
    renderer->AddMesh(Triangles(2), MeshTransform::Identity, kRed, 0, 0);
    // The flag drops before the frame runs, so this frame is the first to find the pass ended. It
    // uploads at 0.3, well short of a full second.
    streaming::ModelStats::SetMeshControllerWorking(false);
    engine::Application::Frame(nullptr);
    EXPECT_FALSE(renderer->HasPendingChanges()) << "the pass has ended: nothing more comes to gather";
    EXPECT_EQ(renderer->MeshGroupsCount(), 2);

    clock.Set(0.4);
    renderer->SetColor(renderer->AddMesh(Triangles(1), MeshTransform::Identity, kRed, 0, 0),
                       Color32(1, 2, 3, 4));
    engine::Application::Frame(nullptr);
    EXPECT_TRUE(renderer->HasPendingChanges()) << "an edit with no pass ending waits for the second again";
    // One second after the upload at 0.3, which shows that the early upload also restarted the
    // wait.
    clock.Set(1.3);
    engine::Application::Frame(nullptr);
    EXPECT_FALSE(renderer->HasPendingChanges());
}

TEST(ShapeRendererRecordsTest, ColoursRoundHalvesToEvenAndGroupCountsRoundUp) {
    MeshInstanceData data;
    // Scaled by 255, the first two channels are 0.5 and 1.5, which go to the even neighbours 0 and
    // 2. The other two lie outside the range from 0 to 1 and are clamped to 255 and 0.
    data.Color = {0.5F / 255.0F, 1.5F / 255.0F, 2.0F, -1.0F};
    EXPECT_EQ(data.CurrentColor(), Color32(0, 2, 255, 0));
    EXPECT_EQ(ShapeRendererPasses::CalculateKernelGroupCount(0, 64), 0);
    EXPECT_EQ(ShapeRendererPasses::CalculateKernelGroupCount(64, 64), 1);
    // One item past a full group needs a second one: (65 + 63) / 64 = 2 in integer division, while
    // 64 items give 127 / 64 = 1.
    EXPECT_EQ(ShapeRendererPasses::CalculateKernelGroupCount(65, 64), 2);
    EXPECT_EQ(ShapeRendererPasses::CalculateKernelGroupCount(65, 0), 0);
}

}  // namespace
}  // namespace qzr::model::render
