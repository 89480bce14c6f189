#include "model/render/RenderController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/Errors.h"
#include "engine/Application.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/render/ICommonViewsController.h"
#include "model/render/IViewCamera.h"
#include "model/render/PostProcessLayer.h"
#include "model/render/QualityController.h"
#include "testing/core/TestClock.h"

namespace qzr::model::render {
namespace {

using Update = RenderController::UpdateType;

class FakeCamera final : public IViewCamera {
public:
    engine::Camera* CameraComponent() const override { return scene; }
    engine::Camera* SceneUiCamera() const override { return sceneUi; }
    engine::Camera* SorviPidCamera() const override { return sorviPid; }
    bool CameraIsIdle() const override { return idle; }
    bool CameraMoved() const override { return false; }
    math::types::Vector3 Position() const override { return {}; }

    engine::Camera* scene = nullptr;
    engine::Camera* sceneUi = nullptr;
    engine::Camera* sorviPid = nullptr;
    bool idle = true;
};

class FakeViewCube final : public ICommonViewsController {
public:
    engine::Camera* ViewCubeCamera() const override { return camera; }
    engine::Camera* camera = nullptr;
};

class RenderControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GraphicsDevice::setCurrent(device);
        engine::Screen::setOffscreenTarget(std::make_shared<engine::RenderTexture>(64, 48, 24));
        engine::SceneRenderer::Install();
        quality = engine::SceneObject::Create("Quality")->AddComponent<QualityController>();
        engine::SceneObject* main = engine::SceneObject::Create("Main Camera");
        main->setTag("MainCamera");
        main->AddComponent<engine::Camera>()->setCullingMask(0);
        cameras.scene = engine::SceneObject::Create("Scene Camera")->AddComponent<engine::Camera>();
        renders = RenderController::OnRequiredFrameRendered().Subscribe([this] { ++rendered; });
    }
    void TearDown() override {
        RenderController::OnRequiredFrameRendered().Unsubscribe(renders);
        engine::DestroyImmediate(&controller->sceneObject());
        engine::Application::setRenderer(nullptr);
        engine::Screen::setOffscreenTarget(nullptr);
        engine::GraphicsDevice::setCurrent(nullptr);
    }

    // Which of the cameras the controller rendered, in order, while `action` ran.
    template <typename Action>
    std::vector<engine::Camera*> RenderedCameras(Action action) {
        std::vector<engine::Camera*> cameraList;
        const auto token = RenderController::OnCameraPreCull().Subscribe(
            [&](engine::Camera& c) { cameraList.push_back(&c); });
        action();
        RenderController::OnCameraPreCull().Unsubscribe(token);
        return cameraList;
    }
    engine::Camera* AddCamera(const char* name) {
        return engine::SceneObject::Create(name)->AddComponent<engine::Camera>();
    }

    void StartController() {
        controller = engine::SceneObject::Create("Render")->AddComponent<RenderController>(
            &cameras, RenderController::Collaborators{quality, {}, [this] { return views; }});
        // Starts it: the first frame makes the textures, the multisampled one as the first picture asks for
        // it, and that picture follows in the next frame; its repeat five frames later is drawn too.
        for (int i = 0; i < 8; ++i) {
            Frame();
        }
        rendered = 0;
    }
    void Frame(double seconds = 0.001) {
        clock.Advance(seconds);
        engine::Application::Frame(nullptr);
    }

    testing::TestClock clock;
    std::shared_ptr<engine::NullGraphicsDevice> device = std::make_shared<engine::NullGraphicsDevice>();
    engine::Scene scene;
    FakeCamera cameras;
    QualityController* quality = nullptr;
    // The views whose view cube the controller made by StartController draws (none).
    const ICommonViewsController* views = nullptr;
    RenderController* controller = nullptr;
    core::Event<>::Token renders = 0;
    int rendered = 0;
};

TEST_F(RenderControllerTest, RequestsNeverLowerThePendingOneAndRepeatOnceFiveFramesLater) {
    StartController();
    // Everything at rest: nothing is drawn, the last picture stays.
    Frame();
    Frame();
    EXPECT_EQ(rendered, 0);
    EXPECT_THROW(RenderController::ForceScreenUpdate(static_cast<Update>(4)), base::ArgumentOutOfRangeError);

    RenderController::ForceScreenUpdate(Update::Responsive);
    RenderController::ForceScreenUpdate(Update::Idle);
    EXPECT_EQ(RenderController::PendingUpdateType(), Update::Responsive);
    Frame(0.1);
    EXPECT_EQ(rendered, 1);
    for (int i = 0; i < 3; ++i) {
        Frame(0.1);
    }
    EXPECT_EQ(rendered, 1);
    Frame(0.1);  // the fifth frame after the request repeats it
    EXPECT_EQ(rendered, 2);
    for (int i = 0; i < 10; ++i) {
        Frame(0.1);
    }
    EXPECT_EQ(rendered, 2);  // once, not again and again

    // Without the auto request nothing is repeated.
    RenderController::ForceScreenUpdate(Update::Immediate, false);
    for (int i = 0; i < 8; ++i) {
        Frame(0.1);
    }
    EXPECT_EQ(rendered, 3);
}

TEST_F(RenderControllerTest, ResponsiveAndIdleRequestsKeepTheirMinimumSpacing) {
    StartController();
    EXPECT_FLOAT_EQ(RenderController::MinTimeBetweenNormalCameraUpdates(), 1.0F / 32.0F);
    Frame(1.0);
    RenderController::ForceScreenUpdate(Update::Responsive, false);
    Frame(0.001);
    EXPECT_EQ(rendered, 1);
    RenderController::ForceScreenUpdate(Update::Responsive, false);
    Frame(0.010);
    Frame(0.010);
    EXPECT_EQ(rendered, 1);  // 20 ms after the first
    Frame(0.012);
    EXPECT_EQ(rendered, 2);  // 32 ms after the first

    RenderController::ForceScreenUpdate(Update::Idle, false);
    Frame(0.1);
    EXPECT_EQ(rendered, 2);
    Frame(0.11);
    EXPECT_EQ(rendered, 3);

    quality->SetQualityMode(QualityController::QualityLevel::High);
    EXPECT_FLOAT_EQ(RenderController::MinTimeBetweenNormalCameraUpdates(), 1.0F / 62.0F);
}

TEST_F(RenderControllerTest, TheLoadingScreenAndTheDisabledModeDrawNothing) {
    StartController();
    RenderController::SetLoadingScreenEnabled(true);
    RenderController::ForceScreenUpdate(Update::Immediate, false);
    Frame();
    EXPECT_EQ(rendered, 0);
    RenderController::SetLoadingScreenEnabled(false);
    Frame();
    EXPECT_EQ(rendered, 1);

    RenderController::SetCurrentRenderMode(RenderController::RenderMode::Disabled);
    Frame();
    EXPECT_EQ(rendered, 2);  // the mode change itself asks for a picture, which stays empty
    RenderController::SetCurrentRenderMode(RenderController::RenderMode::ThreeD);
}

// The multisampled texture is made for the first picture that needs it, not while a loading screen shows
// and no picture is drawn; that picture follows one frame later, and a new size makes it wait again.
TEST_F(RenderControllerTest, TheMultisampledTextureIsMadeOnlyForTheFirstPictureThatNeedsIt) {
    ASSERT_GE(engine::QualitySettings::antiAliasing(), 2);
    cameras.idle = true;
    RenderController::SetLoadingScreenEnabled(true);
    controller = engine::SceneObject::Create("Render")->AddComponent<RenderController>(
        &cameras, RenderController::Collaborators{quality, {}, {}});
    Frame();  // the textures wait for the pictures that need them
    const auto before = device->liveObjectCount();
    for (int i = 0; i < 4; ++i) {
        Frame();
    }
    EXPECT_EQ(rendered, 0);
    EXPECT_EQ(device->liveObjectCount(), before) << "nothing drawn, nothing more made";
    RenderController::SetLoadingScreenEnabled(false);
    Frame();
    EXPECT_EQ(rendered, 0);
    EXPECT_GT(device->liveObjectCount(), before);
    Frame();
    EXPECT_EQ(rendered, 1);
    ASSERT_TRUE(RenderController::SceneRenderTexture());

    engine::Screen::setOffscreenTarget(std::make_shared<engine::RenderTexture>(80, 60, 24));
    Frame();
    EXPECT_EQ(rendered, 1);
    Frame();
    EXPECT_EQ(rendered, 2);
    EXPECT_EQ(RenderController::SceneRenderTexture()->width(), 80);
}

TEST_F(RenderControllerTest, MovingCameraUsesTheTextureWithoutMultisamplingAndRestingOneTheOther) {
    // At the Low level with multisampling both textures are used (96 dpi gives 8 samples), each made for
    // the first picture that goes to it: a view at rest from the start makes only the multisampled one.
    ASSERT_EQ(engine::QualitySettings::antiAliasing(), 8);
    cameras.idle = true;
    StartController();
    const auto resting = RenderController::SceneRenderTexture();
    ASSERT_TRUE(resting);
    const auto before = device->liveObjectCount();

    cameras.idle = false;
    Frame();  // starting to move asks for a picture without multisampling by itself
    const auto moving = RenderController::SceneRenderTexture();
    ASSERT_TRUE(moving);
    EXPECT_NE(moving, resting);
    EXPECT_EQ(moving->antiAliasing(), 1);
    EXPECT_GT(device->liveObjectCount(), before);
    cameras.idle = true;
    Frame();
    EXPECT_EQ(RenderController::SceneRenderTexture(), resting);
    EXPECT_EQ(rendered, 2);
}

TEST_F(RenderControllerTest, TheTabInFrontChoosesWhatIsRendered) {
    cameras.sceneUi = AddCamera("Scene UI Camera");
    cameras.sorviPid = AddCamera("P&ID Camera");
    StartController();
    EXPECT_EQ(RenderController::CurrentTab(), RenderController::RootTab);
    auto afterSwitchTo = [&](RenderController::TabViewType tab) {
        return RenderedCameras([&] {
            RenderController::OnTabChanged(tab);
            Frame();
        });
    };
    constexpr RenderController::TabViewType settingsTab = 1;
    struct Case {
        RenderController::TabViewType tab;
        RenderController::RenderMode mode;
        std::vector<engine::Camera*> cameras;
    } cases[] = {
        {settingsTab, RenderController::RenderMode::Disabled, {}},
        {RenderController::SorviPidTab,
         RenderController::RenderMode::SorviPid,
         {cameras.sorviPid, cameras.sceneUi}},
        {RenderController::SketchTab, RenderController::RenderMode::ThreeD, {cameras.scene, cameras.sceneUi}},
        {RenderController::RootTab, RenderController::RenderMode::ThreeD, {cameras.scene, cameras.sceneUi}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        EXPECT_EQ(afterSwitchTo(c.tab), c.cameras);
        EXPECT_EQ(RenderController::CurrentTab(), c.tab);
        EXPECT_EQ(RenderController::CurrentRenderMode(), c.mode);
    }
    // Behind a tab without the model the last picture stays and nothing is drawn, however often asked.
    afterSwitchTo(settingsTab);
    const auto shown = RenderController::SceneRenderTexture();
    EXPECT_TRUE(RenderedCameras([&] {
                    RenderController::ForceScreenUpdate(Update::Immediate);
                    Frame();
                }).empty());
    EXPECT_EQ(RenderController::SceneRenderTexture(), shown);
    afterSwitchTo(RenderController::RootTab);
}

TEST_F(RenderControllerTest, TheViewCubeIsDrawnWithTheSceneOverlaysUnlessTheyAreHidden) {
    cameras.sceneUi = AddCamera("Scene UI Camera");
    FakeViewCube cube;
    views = &cube;
    StartController();
    RenderController::RenderOptions options;
    options.TargetTexture = std::make_shared<engine::RenderTexture>(8, 8, 24);
    options.RenderMode = RenderController::RenderMode::ThreeD;
    // A cube without its camera yet draws nothing of its own.
    EXPECT_EQ(RenderedCameras([&] { RenderController::Render(options); }),
              (std::vector<engine::Camera*>{cameras.scene, cameras.sceneUi}));
    cube.camera = AddCamera("View Cube Camera");
    EXPECT_EQ(RenderedCameras([&] { RenderController::Render(options); }),
              (std::vector<engine::Camera*>{cameras.scene, cube.camera, cameras.sceneUi}));
    options.HideUi = true;
    EXPECT_EQ(RenderedCameras([&] { RenderController::Render(options); }),
              (std::vector<engine::Camera*>{cameras.scene}));
    views = nullptr;
}

TEST_F(RenderControllerTest, PostProcessingRunsAboveTheLowestLevelAndNotForPlainPictures) {
    auto* post = cameras.scene->sceneObject().AddComponent<PostProcessLayer>();
    post->Effects.push_back(std::make_shared<engine::Material>("Hidden/BlitCopy"));
    StartController();
    EXPECT_FALSE(post->enabled());  // Low
    quality->SetQualityMode(QualityController::QualityLevel::Medium);
    EXPECT_TRUE(post->enabled());
    quality->SetQualityMode(QualityController::QualityLevel::High);
    EXPECT_TRUE(post->enabled());

    RenderController::RenderOptions options;
    options.TargetTexture = std::make_shared<engine::RenderTexture>(8, 8, 24);
    options.RenderMode = RenderController::RenderMode::ThreeD;
    options.DisablePostprocessing = true;
    bool onDuringRender = true;
    const auto token = RenderController::OnCameraPreCull().Subscribe(
        [&](engine::Camera& c) { onDuringRender = &c == cameras.scene ? post->enabled() : onDuringRender; });
    RenderController::Render(options);
    RenderController::OnCameraPreCull().Unsubscribe(token);
    EXPECT_FALSE(onDuringRender);
    EXPECT_TRUE(post->enabled());  // restored after the render

    // The effect is one pass over the picture and one copy back, and leaves no scratch target behind.
    auto drawsOfARender = [&](bool plain) {
        options.DisablePostprocessing = plain;
        const auto before = device->drawCount();
        RenderController::Render(options);
        return device->drawCount() - before;
    };
    // (The first pass makes what every later pass shares: its program and the quad it draws.)
    drawsOfARender(false);
    const auto live = device->liveObjectCount();
    EXPECT_EQ(drawsOfARender(false) - drawsOfARender(true), 2);
    EXPECT_EQ(device->liveObjectCount(), live);

    quality->SetQualityMode(QualityController::QualityLevel::Low);
    EXPECT_FALSE(post->enabled());
}

TEST(RenderControllerDensity, UnknownDensityCountsAs96AndSizesAreAtLeastTwo) {
    engine::Screen::setDpi(0.0F);
    EXPECT_FLOAT_EQ(RenderController::ScreenDpi(), 96.0F);
    EXPECT_FLOAT_EQ(RenderController::DpiFactor(), 1.0F);
    EXPECT_FLOAT_EQ(RenderController::MillimeterToPixel(25.6F), 96.0F);
    engine::Screen::setDpi(192.0F);
    EXPECT_FLOAT_EQ(RenderController::DpiFactor(), 2.0F);
    engine::Screen::setDpi(0.0F);
    engine::Screen::setOffscreenTarget(std::make_shared<engine::RenderTexture>(1, 30, 0));
    EXPECT_EQ(RenderController::CurrentRenderResolution(), (std::pair<std::int32_t, std::int32_t>{2, 30}));
    engine::Screen::setOffscreenTarget(nullptr);
}

}  // namespace
}  // namespace qzr::model::render
