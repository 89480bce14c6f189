#include "model/render/ShapeRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "core/jobs/Routine.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/render/GraphicsClipping.h"
#include "model/render/IViewCamera.h"
#include "model/render/MeshWrapper.h"
#include "model/render/RenderController.h"
#include "model/streaming/MeshStorage.h"
#include "testing/core/CapturingLogger.h"
#include "testing/model/ShapeTestScene.h"

namespace qzr::model::render {
namespace {

using namespace shapes;  // NOLINT(google-build-using-namespace)
using math::types::Color32;
using math::types::Quaternion;
using math::types::Vector3;
using streaming::MeshTransform;
using streaming::NumberCompressor;

constexpr int kWidth = 96;
constexpr int kHeight = 64;

// A flat quad of two triangles (6 indices): another procedural group.
std::shared_ptr<streaming::MeshStorage::Mesh> Quad(streaming::MeshStorage& storage) {
    auto mesh = streaming::MeshStorage::Mesh::Create(storage);
    mesh->SetVertices(std::vector<Vector3>{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    const auto n = NumberCompressor::CompressedNormal::Create({0, 0, -1});
    mesh->SetNormals(std::vector<NumberCompressor::CompressedNormal>{n, n, n, n});
    mesh->SetIndices(std::vector<std::int32_t>{0, 1, 2, 0, 2, 3});
    return mesh;
}

struct Shape {
    std::shared_ptr<streaming::MeshStorage::Mesh> mesh;
    MeshTransform transform;
    Color32 color;
};

class ShapeRendererGpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        QZR_REQUIRE_GPU();
        eye = std::make_unique<testing::OffscreenMainCamera>(Vector3(0, 1, -8), 60.0F, target);
        camera = eye->camera;
        auto cube = testing::Cube(*storage);
        auto quad = Quad(*storage);
        const Quaternion turned = Quaternion::Euler(20, 35, 10);
        shapes = {
            {cube, MeshTransform({-2.5F, 0, 0}, Quaternion::identity, {1, 1, 1}), Color32(220, 40, 40, 255)},
            {cube, MeshTransform({0, 0.5F, 1}, turned, {1.5F, 1, 2}), Color32(40, 200, 60, 255)},
            {cube, MeshTransform({2.5F, -0.5F, 0}, Quaternion::identity, {0.5F, 2, 0.5F}),
             Color32(60, 80, 230, 255)},
            {quad, MeshTransform({0, 1, 4}, Quaternion::Euler(0, 0, 15), {5, 2, 1}),
             Color32(200, 200, 50, 255)},
            {quad, MeshTransform({1, 0, -2}, Quaternion::identity, {0.8F, 0.8F, 1}),
             Color32(250, 250, 250, 128)},
        };
    }
    void TearDown() override { eye.reset(); }

    std::vector<Color32> Render() {
        camera->Render();
        return engine::gputest::ReadTexture(*target);
    }

    // The shapes merged into one render mesh by the combiner's wrapper.
    std::vector<Color32> RenderThroughCombiner() {
        auto resources = std::make_shared<CombinerResources>();
        resources->Container = engine::SceneObject::Create("MeshWrapperContainer");
        resources->OpaqueMaterial = std::make_shared<engine::Material>("Custom/SpecularWithoutCulling");
        resources->TransparentMaterial =
            std::make_shared<engine::Material>("Custom/SpecularTransparentWithoutCulling");
        MeshWrapper wrapper(resources, std::nullopt);
        for (const Shape& shape : shapes) {
            ChangeRequest request;
            request.Type = ChangeRequest::RequestType::SetMeshData;
            request.MeshIdentifier = CombinedMeshIdentifier::Generate();
            request.MeshData = streaming::MeshWithTransform(shape.mesh, shape.transform);
            request.Color = shape.color;
            wrapper.AddMesh(request);
        }
        core::RunToCompletion(wrapper.PrepareCommitChanges());
        wrapper.CommitChanges();
        auto pixels = Render();
        resources->Container->SetActive(false);
        return pixels;
    }

    static void ExpectSamePicture(const std::vector<Color32>& drawn, const std::vector<Color32>& combined) {
        int lit = 0;
        int litHere = 0;
        int different = 0;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const Color32 a = drawn[i];
            const Color32 b = combined[i];
            lit += b.r + b.g + b.b > 30 ? 1 : 0;
            litHere += a.r + a.g + a.b > 30 ? 1 : 0;
            const int delta = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            different += delta > 6 ? 1 : 0;
        }
        EXPECT_GT(lit, kWidth * kHeight / 8);  // the shapes fill a good part of the picture
        EXPECT_NEAR(litHere, lit, kWidth * kHeight / 100);
        // Edges may rasterise a pixel apart: the two paths place vertices by different arithmetic.
        EXPECT_LE(different, static_cast<int>(drawn.size() / 100)) << "pixels that differ";
    }

    ShapeRenderer* CreateRenderer() {
        return engine::SceneObject::Create("Shape Renderer")
            ->AddComponent<ShapeRenderer>(&eye->View(), clipping);
    }

    engine::Scene scene;
    // The clipping boxes the renderers draw with; the shader-wide values they set are the program's.
    GraphicsClipping clipping;
    std::shared_ptr<engine::RenderTexture> target =
        std::make_shared<engine::RenderTexture>(kWidth, kHeight, 24);
    std::unique_ptr<testing::OffscreenMainCamera> eye;
    engine::Camera* camera = nullptr;
    std::shared_ptr<streaming::MeshStorage> storage = std::make_shared<streaming::MeshStorage>();
    std::vector<Shape> shapes;
};

TEST_F(ShapeRendererGpuTest, TheDevicePassesTheSupportTestAndTheTestLeavesNothingBehind) {
    testing::ScopedLogCapture log;
    ShapeRenderer* renderer = CreateRenderer();
    EXPECT_TRUE(renderer->IsSupported());
    EXPECT_TRUE(log->Contains("ShapeRender supported: True"));
    EXPECT_TRUE(log->Contains("Driver supported: True"));
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Invalid"), 0);
    EXPECT_EQ(renderer->InstancesCount(), 0);
    EXPECT_EQ(renderer->MeshGroupsCount(), 0);
    EXPECT_EQ(renderer->ProceduralGroupsCount(), 0);
    EXPECT_EQ(core::InstanceLocator::Resolve<ShapeRenderer>(), renderer);

    // With every instance removed the passes still run over the freed slots, and nothing is drawn.
    renderer->UpdateBuffers();
    EXPECT_TRUE(renderer->ExecuteComputeShaders(false, {}));
    EXPECT_EQ(renderer->ReadNextMeshIndex(), 0U);
    const auto pixels = Render();
    EXPECT_EQ(pixels[kWidth * kHeight / 2 + kWidth / 2], Color32(0, 0, 0, 255));
}

TEST_F(ShapeRendererGpuTest, ShapesLookTheSameAsTheCombinersMergedMeshes) {
    const std::vector<Color32> combined = RenderThroughCombiner();
    ShapeRenderer* renderer = CreateRenderer();
    ASSERT_TRUE(renderer->IsSupported());
    for (const Shape& shape : shapes) {
        renderer->AddMesh(shape.mesh, shape.transform, shape.color, 0.0F, 1000.0F);
    }
    renderer->UpdateBuffers();

    for (const auto mode :
         {ShapeRenderer::DrawCountsReadBack::OnRequest, ShapeRenderer::DrawCountsReadBack::EveryFrame}) {
        renderer->setDrawCountsReadBack(mode);
        ExpectSamePicture(Render(), combined);
    }
    const std::vector<std::uint32_t>& counts = renderer->IndirectArgumentsReadback();
    EXPECT_EQ(counts[1], 3U);   // cubes, opaque
    EXPECT_EQ(counts[8], 0U);   // cubes, transparent
    EXPECT_EQ(counts[15], 1U);  // quads, opaque
    EXPECT_EQ(counts[22], 1U);  // quads, transparent
}

// Each picture's draws read the instances the culling passes copied for them: shapes added one at a time
// between pictures grow the slot buffer well past the support test's, and a shape removed between them
// leaves a freed slot behind.
TEST_F(ShapeRendererGpuTest, ShapesAddedAndRemovedBetweenPicturesLookTheSameAsTheCombinersMergedMeshes) {
    for (int i = 0; i < 64; ++i) {
        const float x = -4.0F + 0.5F * static_cast<float>(i % 16);
        const float y = -2.6F + 0.5F * static_cast<float>(i / 16);
        shapes.push_back({shapes[i % 2 == 0 ? 0 : 3].mesh,
                          MeshTransform({x, y, 2}, Quaternion::Euler(0, 10.0F * static_cast<float>(i), 0),
                                        {0.2F, 0.2F, 0.2F}),
                          Color32(static_cast<std::uint8_t>(60 + 3 * i), 120,
                                  static_cast<std::uint8_t>(250 - 3 * i), 255)});
    }
    const std::vector<Color32> combined = RenderThroughCombiner();
    ShapeRenderer* renderer = CreateRenderer();
    ASSERT_TRUE(renderer->IsSupported());
    const ShapeRendererIdentifier stray =
        renderer->AddMesh(shapes[0].mesh, MeshTransform({0, 0, 0}, Quaternion::identity, {3, 3, 3}),
                          Color32(255, 0, 255, 255), 0.0F, 1000.0F);
    for (const Shape& shape : shapes) {
        renderer->AddMesh(shape.mesh, shape.transform, shape.color, 0.0F, 1000.0F);
        renderer->UpdateBuffers();
        Render();
    }
    renderer->RemoveMesh(stray);
    renderer->UpdateBuffers();
    ExpectSamePicture(Render(), combined);
}

// A procedural group's drawing mesh names each corner's first index that stands for the same vertex in all
// of the group's meshes, so that a vertex the meshes share is shaded once an instance. Meshes of one index
// count that share their vertices in other ways (another diagonal, none shared, an index outside the
// vertices) narrow that down, the group's last other mesh going widens it again, and every mesh keeps
// looking as the combiner merges it.
TEST_F(ShapeRendererGpuTest, MeshesOfOneIndexCountThatShareVerticesDifferentlyEachDrawTheirOwnTriangles) {
    auto mesh = [this](std::vector<Vector3> vertices, std::vector<std::int32_t> indices) {
        auto made = streaming::MeshStorage::Mesh::Create(*storage);
        const auto n = NumberCompressor::CompressedNormal::Create({0, 0, -1});
        made->SetNormals(std::vector<NumberCompressor::CompressedNormal>(vertices.size(), n));
        made->SetVertices(std::move(vertices));
        made->SetIndices(std::move(indices));
        return made;
    };
    // Its first corner again at 3 only: the second triangle's far corner (vertex 3) lies where the
    // quad's third corner would put it wrongly.
    const auto firstCornerShared =
        mesh({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {-1, 0.5F, 0}, {-0.2F, 1.6F, 0}}, {0, 1, 2, 0, 3, 4});
    const auto noneShared =
        mesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 3, 4, 5});
    // Indices 7 and 9 lie outside the vertices: corners at the origin, as before, one vertex for both; the
    // combiner, which is never handed such a mesh, draws the same with the origin as a vertex of its own.
    const auto outside = mesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {7, 1, 2, 7, 2, 9});
    const auto outsideAsMerged =
        mesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 0}}, {4, 1, 2, 4, 2, 4});
    const auto quad = shapes[3].mesh;
    ShapeRenderer* renderer = CreateRenderer();
    ASSERT_TRUE(renderer->IsSupported());
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<streaming::MeshStorage::Mesh>> meshes;
        std::vector<std::int32_t> drawing;
        // What the combiner draws in place of the last mesh; none: the same.
        std::shared_ptr<streaming::MeshStorage::Mesh> lastAsMerged = nullptr;
    };
    const std::vector<Case> cases{
        {"the quad alone", {quad}, {0, 1, 2, 0, 2, 5}},
        {"with its first corner shared only", {quad, firstCornerShared}, {0, 1, 2, 0, 4, 5}},
        {"with nothing shared", {quad, firstCornerShared, noneShared}, {0, 1, 2, 3, 4, 5}},
        {"the mesh that shares nothing gone", {quad, firstCornerShared}, {0, 1, 2, 0, 4, 5}},
        {"with indices outside the vertices", {quad, outside}, {0, 1, 2, 0, 2, 5}, outsideAsMerged},
        {"the quad alone again", {quad}, {0, 1, 2, 0, 2, 5}},
    };
    std::vector<ShapeRendererIdentifier> added;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const ShapeRendererIdentifier id : added) {
            renderer->RemoveMesh(id);
        }
        added.clear();
        shapes.clear();
        for (std::size_t i = 0; i < c.meshes.size(); ++i) {
            const MeshTransform placed(
                {-3.6F + 3.6F * static_cast<float>(i), 0, 0.3F * static_cast<float>(i)}, Quaternion::identity,
                {2.3F, 2.3F, 1});
            const Color32 color(static_cast<std::uint8_t>(200 - 60 * i), 90,
                                static_cast<std::uint8_t>(60 * i), 255);
            const bool replaced = c.lastAsMerged && i + 1 == c.meshes.size();
            shapes.push_back({replaced ? c.lastAsMerged : c.meshes[i], placed, color});
            added.push_back(renderer->AddMesh(c.meshes[i], placed, color, 0.0F, 1000.0F));
        }
        renderer->UpdateBuffers();
        const ShapeRenderer::ProceduralGroup* group = nullptr;
        // The support test's groups were freed: the identifier is one of theirs.
        for (std::int32_t id = 0; id < 256 && group == nullptr; ++id) {
            const ShapeRenderer::ProceduralGroup* candidate = renderer->GetProceduralGroup(id);
            group = candidate != nullptr && candidate->_indicesCount == 6 ? candidate : nullptr;
        }
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->DrawingIndices(), c.drawing);
        const std::vector<Color32> drawn = Render();
        renderer->sceneObject().SetActive(false);
        ExpectSamePicture(drawn, RenderThroughCombiner());
        renderer->sceneObject().SetActive(true);
    }
}

TEST_F(ShapeRendererGpuTest, CullingDropsInstancesOutsideTheFrustumAndOutsideTheirDistanceBand) {
    ShapeRenderer* renderer = CreateRenderer();
    ASSERT_TRUE(renderer->IsSupported());
    auto cube = testing::Cube(*storage);
    const Color32 solid(200, 200, 200, 255);
    auto at = [](float x, float y, float z) {
        return MeshTransform({x, y, z}, Quaternion::identity, {1, 1, 1});
    };
    renderer->AddMesh(cube, at(0, 1, 0), solid, 0, 100);      // in view, 8 away: drawn
    renderer->AddMesh(cube, at(0, 1, -20), solid, 0, 100);    // behind the camera
    renderer->AddMesh(cube, at(40, 1, 0), solid, 0, 100);     // far to the right of the view
    renderer->AddMesh(cube, at(1, 1, 0), solid, 0, 8);        // in view but beyond its band
    renderer->AddMesh(cube, at(-1, 1, 0), solid, 8.1F, 100);  // in view but nearer than its band
    const auto glass =
        renderer->AddMesh(cube, at(0, 1, 4), Color32(90, 90, 250, 100), 8, 100);  // drawn, transparent
    renderer->UpdateBuffers();

    const auto planes = [&] {
        std::array<math::types::Vector4, 6> result;
        const auto frustum = camera->CalculateFrustumPlanes();
        for (std::size_t i = 0; i < 6; ++i) {
            result[i] = {frustum[i].normal().x, frustum[i].normal().y, frustum[i].normal().z,
                         frustum[i].distance()};
        }
        return result;
    }();
    renderer->FrustumPlanes().UpdatePlaneData(planes, 0);
    ASSERT_TRUE(renderer->ExecuteComputeShaders(false, camera->transform().position()));
    std::vector<std::uint32_t> counts = renderer->IndirectArgumentsReadback();
    EXPECT_EQ(counts[1], 1U);
    EXPECT_EQ(counts[8], 1U);
    EXPECT_EQ(counts[6], 1U);  // every visible instance found its place in the run
    EXPECT_EQ(renderer->ReadNextMeshIndex(), 2U);
    const auto slots = renderer->ReadMeshSlots();
    const std::uint32_t opaqueStart = counts[5];
    const std::uint32_t glassStart = counts[12];
    EXPECT_EQ(slots[opaqueStart].MeshUsage.MeshIndex, 0U);
    EXPECT_EQ(slots[glassStart].MeshUsage.MeshIndex, 5U);

    // With shadows the shadow planes count too: a box around everything brings back the three outside
    // the view, but not those outside their bands.
    const std::array<math::types::Vector4, 6> box{
        {{1, 0, 0, 100}, {-1, 0, 0, 100}, {0, 1, 0, 100}, {0, -1, 0, 100}, {0, 0, 1, 100}, {0, 0, -1, 100}}};
    renderer->FrustumPlanes().UpdatePlaneData(box, 6);
    ASSERT_TRUE(renderer->ExecuteComputeShaders(true, camera->transform().position()));
    counts = renderer->IndirectArgumentsReadback();
    EXPECT_EQ(counts[1], 3U);
    EXPECT_EQ(renderer->ReadNextMeshIndex(), 4U);

    // A band change reaches the GPU with the next upload.
    renderer->SetLod(glass, 0, 5);
    renderer->UpdateBuffers();
    ASSERT_TRUE(renderer->ExecuteComputeShaders(false, camera->transform().position()));
    EXPECT_EQ(renderer->IndirectArgumentsReadback()[8], 0U);
}

// A picture from the same view draws from the culling of the one before; any move of the camera, and any
// upload, has the instances culled again.
TEST_F(ShapeRendererGpuTest, APictureFromAMovedViewOrAfterAnUploadIsCulledAgain) {
    ShapeRenderer* renderer = CreateRenderer();
    ASSERT_TRUE(renderer->IsSupported());
    auto cube = testing::Cube(*storage);
    renderer->AddMesh(cube, MeshTransform({0, 1, 0}, Quaternion::identity, {1, 1, 1}),
                      Color32(200, 200, 200, 255), 0, 100);
    renderer->UpdateBuffers();
    const auto lit = [](const std::vector<Color32>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [](const Color32& p) { return p.r > 30; });
    };
    const auto first = Render();
    ASSERT_GT(lit(first), 50);
    EXPECT_EQ(Render(), first);
    camera->transform().setPosition({30, 1, -8});  // the cube leaves the view
    EXPECT_EQ(lit(Render()), 0);
    camera->transform().setPosition({0, 1, -8});
    EXPECT_EQ(Render(), first);
    const auto second = renderer->AddMesh(cube, MeshTransform({-2, 1, 0}, Quaternion::identity, {1, 1, 1}),
                                          Color32(200, 200, 200, 255), 0, 100);
    renderer->UpdateBuffers();
    EXPECT_GT(lit(Render()), lit(first) * 3 / 2);
    renderer->RemoveMesh(second);
    renderer->UpdateBuffers();
    EXPECT_EQ(Render(), first);
}

TEST_F(ShapeRendererGpuTest, CullingDropsInstancesTheClippingBoxesCutAwayWhole) {
    ShapeRenderer* renderer = CreateRenderer();
    ASSERT_TRUE(renderer->IsSupported());
    struct Off {
        GraphicsClipping& boxes;
        ~Off() {
            boxes.DisableVolumeClipping();
            boxes.DisableInvertedVolumeClipping();
        }
    } off{clipping};
    // Three unit cubes in view along x: wholly west of x = -0.2, across it, and wholly east of it.
    auto cube = testing::Cube(*storage);
    const Color32 solid(200, 200, 200, 255);
    std::vector<ShapeRendererIdentifier> cubes;
    for (const float x : {-1.0F, 0.0F, 1.0F}) {
        cubes.push_back(renderer->AddMesh(cube, MeshTransform({x, 1, 0}, Quaternion::identity, {1, 1, 1}),
                                          solid, 0, 100));
    }
    renderer->UpdateBuffers();
    const auto frustum = camera->CalculateFrustumPlanes();
    std::array<math::types::Vector4, 6> planes;
    for (std::size_t i = 0; i < 6; ++i) {
        planes[i] = {frustum[i].normal().x, frustum[i].normal().y, frustum[i].normal().z,
                     frustum[i].distance()};
    }
    renderer->FrustumPlanes().UpdatePlaneData(planes, 0);
    const auto drawn = [&] {
        EXPECT_TRUE(renderer->ExecuteComputeShaders(false, camera->transform().position()));
        return renderer->IndirectArgumentsReadback()[1];
    };
    ASSERT_EQ(drawn(), 3U);
    math::types::Bounds west;
    west.SetMinMax({-50, -50, -50}, {-0.2F, 50, 50});
    math::types::Bounds westAndEast;
    westAndEast.SetMinMax({-50, -50, -50}, {0.6F, 50, 50});
    math::types::Bounds middle;
    middle.SetMinMax({-0.6F, -50, -50}, {0.6F, 50, 50});
    struct Case {
        const char* Name;
        std::optional<math::types::Bounds> Box;
        std::optional<math::types::Bounds> Inverted;
        std::uint32_t Drawn;
    };
    for (const Case& c : {
             Case{"the box keeps the cubes it holds or crosses", west, std::nullopt, 2U},
             Case{"the inverted box drops only the cube it holds whole", std::nullopt, west, 2U},
             Case{"a larger inverted box holds two", std::nullopt, westAndEast, 1U},
             Case{"both at once", west, middle, 1U},
             Case{"both off", std::nullopt, std::nullopt, 3U},
         }) {
        c.Box ? clipping.ClipVolume(*c.Box) : clipping.DisableVolumeClipping();
        c.Inverted ? clipping.ClipInvertedVolume(*c.Inverted) : clipping.DisableInvertedVolumeClipping();
        EXPECT_EQ(drawn(), c.Drawn) << c.Name;
    }
    // The support test checks its own known set whole, also while the program clips it all away.
    for (const ShapeRendererIdentifier id : cubes) {
        renderer->RemoveMesh(id);
    }
    renderer->UpdateBuffers();
    clipping.ClipVolume(math::types::Bounds({500, 500, 500}, {1, 1, 1}));
    EXPECT_TRUE(renderer->ValidateDriver());
}

}  // namespace
}  // namespace qzr::model::render

namespace qzr::model::render {
namespace {

// Pixels of the red cube (west) and of the blue cube (east), lit dimly from the side.
std::pair<int, int> RedAndBlue(const std::vector<Color32>& pixels) {
    int red = 0;
    int blue = 0;
    for (const Color32& p : pixels) {
        red += p.r > 25 && p.r > 2 * p.g && p.r > 2 * p.b ? 1 : 0;
        blue += p.b > 25 && p.b > 2 * p.r && p.b > p.g + 20 ? 1 : 0;
    }
    return {red, blue};
}

TEST_F(ShapeRendererGpuTest, BothDrawPathsCutWhatLiesOutsideTheClippingBoxAndInsideTheInvertedOne) {
    // Clipping is program-wide: a failed step must not leave it on for the tests after this one.
    struct Off {
        GraphicsClipping& boxes;
        ~Off() {
            boxes.DisableVolumeClipping();
            boxes.DisableInvertedVolumeClipping();
        }
    } off{clipping};
    // The box keeps the world west of x = 0: the red cube stays, the blue one goes.
    math::types::Bounds west;
    west.SetMinMax({-50, -50, -50}, {0, 50, 50});
    math::types::Bounds east;
    east.SetMinMax({0, -50, -50}, {50, 50, 50});

    const auto [redCombined, blueCombined] = RedAndBlue(RenderThroughCombiner());
    ASSERT_GT(redCombined, 20);
    ASSERT_GT(blueCombined, 20);
    clipping.ClipVolume(west);
    const auto [redCut, blueCut] = RedAndBlue(RenderThroughCombiner());
    EXPECT_GT(redCut, redCombined * 9 / 10) << "the combiner's meshes inside the box";
    EXPECT_EQ(blueCut, 0) << "the combiner's meshes outside the box";
    clipping.DisableVolumeClipping();
    // The inverted box hides what lies inside it: here the east, so the same cube goes.
    clipping.ClipInvertedVolume(east);
    EXPECT_EQ(RedAndBlue(RenderThroughCombiner()).second, 0);
    clipping.DisableInvertedVolumeClipping();

    ShapeRenderer* renderer = CreateRenderer();
    ASSERT_TRUE(renderer->IsSupported());
    for (const Shape& shape : shapes) {
        renderer->AddMesh(shape.mesh, shape.transform, shape.color, 0.0F, 1000.0F);
    }
    renderer->UpdateBuffers();
    const auto [redDrawn, blueDrawn] = RedAndBlue(Render());
    ASSERT_GT(blueDrawn, 20);
    clipping.ClipVolume(west);
    const auto [redShapes, blueShapes] = RedAndBlue(Render());
    EXPECT_GT(redShapes, redDrawn * 9 / 10) << "the shape renderer's instances inside the box";
    EXPECT_EQ(blueShapes, 0) << "the shape renderer's instances outside the box";
    clipping.DisableVolumeClipping();
    clipping.ClipInvertedVolume(east);
    EXPECT_EQ(RedAndBlue(Render()).second, 0);
    clipping.DisableInvertedVolumeClipping();
    EXPECT_GT(RedAndBlue(Render()).second, blueDrawn * 9 / 10) << "both off: the whole picture again";
}

}  // namespace
// Once the counts of a culling are read back, records of many triangles are drawn as runs of consecutive
// instances: the picture is the one of whole records, opaque and transparent, for runs of any length.
TEST_F(ShapeRendererGpuTest, RecordsDrawnInRunsOfInstancesGiveThePictureOfWholeRecords) {
    ShapeRenderer* renderer = CreateRenderer();
    ASSERT_TRUE(renderer->IsSupported());
    for (int i = 0; i < 60; ++i) {
        const float x = -4.0F + 0.55F * static_cast<float>(i % 15);
        const float y = -2.0F + 0.9F * static_cast<float>(i / 15);
        const bool transparent = i % 4 == 3;
        renderer->AddMesh(
            shapes[i % 2 == 0 ? 0 : 3].mesh,
            MeshTransform({x, y, static_cast<float>(i % 3)},
                          Quaternion::Euler(0, 12.0F * static_cast<float>(i), 5), {0.4F, 0.4F, 0.4F}),
            Color32(static_cast<std::uint8_t>(40 + 3 * i), 140, static_cast<std::uint8_t>(230 - 3 * i),
                    transparent ? 120 : 255),
            0.0F, 1000.0F);
    }
    renderer->UpdateBuffers();
    renderer->setChunkTriangles(1'000'000);
    const auto whole = Render();  // culls: the counts are not known yet
    EXPECT_EQ(renderer->lastChunkedDraws(), 0U);
    EXPECT_EQ(Render(), whole);  // the culling is reused and read back, every record below the budget
    EXPECT_EQ(renderer->lastChunkedDraws(), 0U);
    // A cube has 12 triangles, a quad 2: runs of one instance, of a few, and of a length that leaves a
    // shorter last run.
    for (const std::int64_t triangles : {1, 12, 36, 50}) {
        SCOPED_TRACE(triangles);
        renderer->setChunkTriangles(triangles);
        EXPECT_EQ(Render(), whole);
        EXPECT_GT(renderer->lastChunkedDraws(), 2U);
    }
    // A moved view culls again and draws whole records until its counts are read back.
    camera->transform().setPosition({0.5F, 1, -8});
    const auto moved = Render();
    EXPECT_EQ(renderer->lastChunkedDraws(), 0U);
    EXPECT_EQ(Render(), moved);
    EXPECT_GT(renderer->lastChunkedDraws(), 2U);
}

}  // namespace qzr::model::render
