#include "model/render/RenderController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/render/GraphicsClipping.h"
#include "model/render/IViewCamera.h"
#include "model/render/QualityController.h"
#include "model/render/ShapeRenderer.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/ModelStats.h"
#include "testing/core/TestClock.h"
#include "testing/model/ShapeTestScene.h"

namespace qzr::model::render {
namespace {

using math::types::Color32;
using math::types::Quaternion;
using math::types::Vector3;
using streaming::MeshTransform;
using Update = RenderController::UpdateType;

constexpr int kWidth = 80;
constexpr int kHeight = 60;

class RestingCamera final : public IViewCamera {
public:
    engine::Camera* CameraComponent() const override { return scene; }
    bool CameraIsIdle() const override { return idle; }
    bool CameraMoved() const override { return false; }
    Vector3 Position() const override { return {}; }

    engine::Camera* scene = nullptr;
    bool idle = true;
};

// The render controller on the device, drawing a view of instanced shapes and plain meshes, opaque and
// transparent, into its multisampled texture: at rest its pictures are drawn in parts, one draw a frame.
class RenderControllerGpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        QZR_REQUIRE_GPU();
        engine::Screen::setOffscreenTarget(std::make_shared<engine::RenderTexture>(kWidth, kHeight, 24));
        engine::SceneRenderer::Install();
        auto* quality = engine::SceneObject::Create("Quality")->AddComponent<QualityController>();
        engine::SceneObject* main = engine::SceneObject::Create("Main Camera");
        main->setTag("MainCamera");
        main->AddComponent<engine::Camera>()->setCullingMask(0);
        engine::SceneObject* eye = engine::SceneObject::Create("Scene Camera");
        eye->transform().setPosition({0.5F, 1, -9});
        cameras.scene = eye->AddComponent<engine::Camera>();

        shapes =
            engine::SceneObject::Create("Shape Renderer")->AddComponent<ShapeRenderer>(&cameras, clipping);
        ASSERT_TRUE(shapes->IsSupported());
        const auto cube = testing::Cube(*storage);
        const Quaternion turned = Quaternion::Euler(20, 35, 10);
        shapes->AddMesh(cube, MeshTransform({-2.5F, 0, 0}, Quaternion::identity, {1, 1, 1}),
                        Color32(220, 40, 40, 255), 0.0F, 1000.0F);
        shapes->AddMesh(cube, MeshTransform({0, 0.5F, 1}, turned, {1.5F, 1, 2}), Color32(40, 200, 60, 255),
                        0.0F, 1000.0F);
        shapes->AddMesh(cube, MeshTransform({1, 0, -3}, turned, {2, 0.4F, 0.4F}), Color32(250, 250, 250, 120),
                        0.0F, 1000.0F);
        shapes->UpdateBuffers();
        wall = AddQuad(-4, -3, 4, 3, Color32(90, 90, 200, 255), 3, "Unlit/Color");
        AddQuad(-1, -2, 3, 1, Color32(255, 255, 255, 100), -4, "Custom/SpecularTransparentWithoutCulling");

        RenderController::SetSceneSliceBudget(std::chrono::nanoseconds::zero());
        RenderController::SetSceneSliceMinimumTriangles(0);
        // The view shows a model's triangles.
        streaming::ModelStats::TrianglesCount = 24;
        renders = RenderController::OnRequiredFrameRendered().Subscribe([this] { ++rendered; });
        controller = engine::SceneObject::Create("Render")->AddComponent<RenderController>(
            &cameras, RenderController::Collaborators{quality, {}, {}});
    }
    void TearDown() override {
        RenderController::SetSceneSliceBudget(RenderController::DefaultSceneSliceBudget);
        RenderController::SetSceneSliceMinimumTriangles(RenderController::DefaultSceneSliceMinimumTriangles);
        streaming::ModelStats::TrianglesCount = 0;
        RenderController::OnRequiredFrameRendered().Unsubscribe(renders);
        if (controller != nullptr) {
            engine::DestroyImmediate(&controller->sceneObject());
        }
        engine::Application::setRenderer(nullptr);
        engine::Screen::setOffscreenTarget(nullptr);
    }

    engine::SceneObject* AddQuad(float x0, float y0, float x1, float y1, Color32 color, float z,
                                 const char* shader) {
        auto mesh = std::make_shared<engine::Mesh>("Quad");
        mesh->SetVertices({{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}});
        mesh->SetColors32({color, color, color, color});
        const std::int32_t indices[] = {0, 1, 2, 0, 2, 3};
        mesh->SetTriangles(indices);
        engine::SceneObject* object = engine::SceneObject::Create("Quad");
        object->transform().setPosition({0, 0, z});
        object->AddComponent<engine::MeshFilter>()->setSharedMesh(std::move(mesh));
        object->AddComponent<engine::MeshRenderer>()->setSharedMaterial(
            std::make_shared<engine::Material>(shader));
        return object;
    }

    void Frame() {
        clock.Advance(0.05);
        engine::Application::Frame(nullptr);
    }
    // The first pictures, until the start's requests and their repeats are drawn.
    void Settle() {
        for (int i = 0; i < 30; ++i) {
            Frame();
        }
        ASSERT_GT(rendered, 0);
        ASSERT_FALSE(RenderController::IsSlicingScenePicture());
        ASSERT_EQ(RenderController::PendingUpdateType(), Update::None);
    }
    // Frames until the next picture is shown (at most 50).
    int FramesToPicture() {
        const int before = rendered;
        int frames = 0;
        while (rendered == before && frames < 50) {
            Frame();
            ++frames;
        }
        return frames;
    }
    static std::vector<Color32> Screen() {
        return engine::gputest::ReadTexture(*engine::Screen::offscreenTarget());
    }
    // The picture that one render of the view draws.
    static std::vector<Color32> PictureOfOneRender() {
        const auto shown = RenderController::SceneRenderTexture();
        auto target = std::make_shared<engine::RenderTexture>(shown->width(), shown->height(), 32,
                                                              shown->antiAliasing());
        RenderController::RenderOptions options;
        options.TargetTexture = target;
        options.RenderMode = RenderController::RenderMode::ThreeD;
        RenderController::Render(options);
        return engine::gputest::ReadTexture(*target);
    }

    testing::TestClock clock;
    engine::Scene scene;
    GraphicsClipping clipping;
    RestingCamera cameras;
    std::shared_ptr<streaming::MeshStorage> storage = std::make_shared<streaming::MeshStorage>();
    ShapeRenderer* shapes = nullptr;
    engine::SceneObject* wall = nullptr;
    RenderController* controller = nullptr;
    core::Event<>::Token renders = 0;
    int rendered = 0;
};

// Entries of the view: the two shape draws of the cube group (opaque and transparent), the wall, the pane.
constexpr int kParts = 4;

TEST_F(RenderControllerGpuTest, APictureDrawnInPartsIsThePictureOfOneRenderAndShowsOnlyOnceComplete) {
    Settle();
    ASSERT_GT(RenderController::SceneRenderTexture()->antiAliasing(), 1);
    const std::vector<Color32> first = Screen();
    EXPECT_EQ(engine::gputest::ReadTexture(*RenderController::SceneRenderTexture()), PictureOfOneRender());

    // A part a frame, shown the frame after the last; until then the screen keeps the last picture.
    wall->transform().setPosition({1.5F, -0.5F, 2});
    RenderController::ForceScreenUpdate(Update::Responsive, false);
    for (int part = 0; part < kParts; ++part) {
        Frame();
        EXPECT_TRUE(RenderController::IsSlicingScenePicture());
        EXPECT_EQ(Screen(), first) << "after part " << part;
    }
    const int before = rendered;
    Frame();
    EXPECT_EQ(rendered, before + 1);
    EXPECT_FALSE(RenderController::IsSlicingScenePicture());
    const std::vector<Color32> second = Screen();
    EXPECT_NE(second, first);
    EXPECT_EQ(engine::gputest::ReadTexture(*RenderController::SceneRenderTexture()), PictureOfOneRender());

    // A model of fewer triangles than the minimum is drawn in one go, and so is the view of a moving
    // camera: each picture follows in the frame of its request.
    RenderController::SetSceneSliceMinimumTriangles(RenderController::DefaultSceneSliceMinimumTriangles);
    wall->transform().setPosition({-1, 0, 2});
    RenderController::ForceScreenUpdate(Update::Responsive, false);
    EXPECT_EQ(FramesToPicture(), 1);
    EXPECT_EQ(engine::gputest::ReadTexture(*RenderController::SceneRenderTexture()), PictureOfOneRender());
    RenderController::SetSceneSliceMinimumTriangles(0);
    // The single-sampled texture of a moving camera's pictures is made for the first of them.
    cameras.idle = false;
    wall->transform().setPosition({0, 0, 3});
    RenderController::ForceScreenUpdate(Update::Immediate, false);
    EXPECT_EQ(FramesToPicture(), 1);
    EXPECT_EQ(RenderController::SceneRenderTexture()->antiAliasing(), 1);
    EXPECT_EQ(engine::gputest::ReadTexture(*RenderController::SceneRenderTexture()), PictureOfOneRender());
}

TEST_F(RenderControllerGpuTest, ARequestDuringThePartsStartsThemAgainAndALoadingOneWaitsForThem) {
    Settle();
    RenderController::ForceScreenUpdate(Update::Responsive, false);
    Frame();
    Frame();
    RenderController::ForceScreenUpdate(Update::Responsive, false);
    EXPECT_EQ(FramesToPicture(), kParts + 1);  // from the first part again
    EXPECT_EQ(engine::gputest::ReadTexture(*RenderController::SceneRenderTexture()), PictureOfOneRender());

    // A loading request is drawn after the parts under way, which it does not interrupt.
    RenderController::ForceScreenUpdate(Update::Responsive, false);
    Frame();
    Frame();
    RenderController::ForceScreenUpdate(Update::Idle, false);
    EXPECT_EQ(FramesToPicture(), kParts + 1 - 2);
    EXPECT_EQ(RenderController::PendingUpdateType(), Update::Idle);
    EXPECT_EQ(FramesToPicture(), kParts + 1);  // begun the frame after the one that showed the last picture
    EXPECT_EQ(RenderController::PendingUpdateType(), Update::None);

    // A scene that changes under the parts (a mesh comes) has them drawn again from the first.
    RenderController::ForceScreenUpdate(Update::Responsive, false);
    Frame();
    Frame();
    AddQuad(-3, 2, -2, 3, Color32(250, 200, 0, 255), 0, "Unlit/Color");
    EXPECT_EQ(FramesToPicture(), kParts + 1 + 1);
    EXPECT_EQ(engine::gputest::ReadTexture(*RenderController::SceneRenderTexture()), PictureOfOneRender());

    // Parts left unfinished when another tab comes to the front are never seen: the multisampled texture
    // keeps the last complete picture.
    const std::shared_ptr<engine::RenderTexture> multisampled = RenderController::SceneRenderTexture();
    const std::vector<Color32> last = engine::gputest::ReadTexture(*multisampled);
    wall->transform().setPosition({2, 1, 2});
    RenderController::ForceScreenUpdate(Update::Responsive, false);
    Frame();
    RenderController::SetCurrentRenderMode(RenderController::RenderMode::Disabled);
    Frame();
    EXPECT_FALSE(RenderController::IsSlicingScenePicture());
    EXPECT_EQ(engine::gputest::ReadTexture(*multisampled), last);
}

TEST_F(RenderControllerGpuTest, TheFirstPictureIsNotHeldBackByAPlantStillStreamingIn) {
    // The start: the textures are made and the first picture begins in parts.
    for (int frame = 0; frame < 10 && !RenderController::IsSlicingScenePicture(); ++frame) {
        Frame();
    }
    ASSERT_TRUE(RenderController::IsSlicingScenePicture());
    ASSERT_EQ(rendered, 0);
    // A mesh comes in every frame, as while the plant streams: with nothing on the screen yet, a picture
    // that has to begin anew is drawn to its end, and shown in the next frame.
    int frames = 0;
    for (; frames < 10 && rendered == 0; ++frames) {
        const float x = -3.5F + 0.5F * static_cast<float>(frames);
        AddQuad(x, 2, x + 0.4F, 2.8F, Color32(250, 200, 0, 255), 0, "Unlit/Color");
        Frame();
    }
    EXPECT_EQ(rendered, 1);
    EXPECT_LE(frames, 2);
    const std::vector<Color32> shown = Screen();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const Color32& p) {
        return p.r > 200 && p.g > 150 && p.b < 80;
    })) << "the meshes that came in are not in the picture";

    // Once a picture is on the screen, a scene that changes under the parts has them begun again in parts.
    RenderController::ForceScreenUpdate(Update::Responsive, false);
    Frame();
    AddQuad(3, 2, 3.5F, 2.8F, Color32(250, 200, 0, 255), 0, "Unlit/Color");
    Frame();
    EXPECT_TRUE(RenderController::IsSlicingScenePicture());
}

}  // namespace
}  // namespace qzr::model::render
