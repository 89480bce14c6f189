#include "app/Setup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/StartScene.h"
#include "core/services/Globals.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/input/InputProviders.h"
#include "engine/input/ScriptedInputProvider.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/Scene.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/MainCameraController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "model/render/IMainCameraInterface.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"
#include "model/streaming/ModelStats.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/repositories/SorviPidRepository.h"
#include "testing/sample/SamplePackage.h"

namespace qzr::app {
namespace {

using math::types::Color32;
using math::types::Vector3;

// Every part at its coarsest level: the whole plant, whatever the budget of the load order.
class AllPartsCoarsest final : public model::streaming::IMeshLoadOrderCalculator {
public:
    AllPartsCoarsest(const model::OctreeRepository& octree, model::elements::ElementStorage& elements) {
        for (const auto& part : octree.Octree()->Items()) {
            const auto info = elements.GetElementProperties(part.ElementIdentifier).GetPartInfo(part.PartId);
            _ids.emplace_back(part, static_cast<std::int32_t>(info.MaxLod()));
        }
    }
    base::Generator<model::streaming::MeshIdentifier> GetMeshesToLoad(
        Vector3, model::streaming::FrustumPlanes) override {
        for (const auto& id : _ids) {
            co_yield id;
        }
    }

private:
    std::vector<model::streaming::MeshIdentifier> _ids;
};

// Red, green and blue as a direction, so that lighting (which scales them) does not matter.
float ColourAgreement(const Color32& a, const Color32& b) {
    const Vector3 x(a.r, a.g, a.b);
    const Vector3 y(b.r, b.g, b.b);
    if (x.magnitude() < 1.0F || y.magnitude() < 1.0F) {
        return x.magnitude() < 1.0F && y.magnitude() < 1.0F ? 1.0F : 0.0F;
    }
    return Vector3::Dot(x, y) / (x.magnitude() * y.magnitude());
}

bool IsBackground(const Color32& pixel) {
    return std::abs(pixel.r - 49) <= 2 && std::abs(pixel.g - 77) <= 2 && std::abs(pixel.b - 121) <= 2;
}

// The start scene on the demo plant, drawn into an offscreen screen of 320 x 240, frames run by real time.
class SetupGpuTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void SetUp() override {
        QZR_REQUIRE_GPU();
        std::filesystem::remove_all(root);
        testing::SamplePackage::Write(testing::SamplePlant::Build(), root);
        engine::Screen::setOffscreenTarget(screen);
        engine::SceneRenderer::Install();
        core::Globals::LoadedProjectPath = root.string();
        CreateStartScene();
        setup = app::Setup::Instance();
        ASSERT_NE(setup, nullptr);
        ASSERT_TRUE(RunUntil([&] { return setup->State() != app::Setup::LoadState::Loading; }));
        ASSERT_EQ(setup->State(), app::Setup::LoadState::Loaded) << setup->Failure();
    }
    void TearDown() override {
        scene.reset();
        core::InstanceLocator::ClearAll();
        core::InitializationObserver::Clear();
        engine::Application::setRenderer(nullptr);
        engine::Screen::setOffscreenTarget(nullptr);
        core::Globals::LoadedProjectPath.clear();
        std::filesystem::remove_all(root);
    }

    template <class Condition>
    bool RunUntil(Condition condition) {
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            engine::Application::Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }

    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qzr-setup-gpu-test-" + std::to_string(::getpid()));
    const std::chrono::steady_clock::time_point deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::optional<engine::Scene> scene{std::in_place};
    std::shared_ptr<engine::RenderTexture> screen =
        std::make_shared<engine::RenderTexture>(kWidth, kHeight, 24, 1);
    app::Setup* setup = nullptr;
};

TEST_F(SetupGpuTest, TheDemoPlantIsDrawnInItsColoursWhereItsPartsProject) {
    auto runUntil = [&](auto condition) { return RunUntil(condition); };
    const auto* octree = core::InstanceLocator::Resolve<model::OctreeRepository>();
    auto& elements =
        core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()->GetThreeDElementStorage();
    model::render::MeshController::SetActiveMeshLoadOrderCalculator(
        std::make_shared<AllPartsCoarsest>(*octree, elements));
    for (int i = 0; i < 5; ++i) {
        engine::Application::Frame();
    }
    ASSERT_TRUE(runUntil([&] { return setup->IsSettled(); }));
    EXPECT_EQ(model::streaming::ModelStats::SceneObjectCount,
              static_cast<std::int32_t>(octree->Octree()->Items().size()));
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Immediate);
    engine::Application::Frame();

    const std::vector<Color32> pixels = engine::gputest::ReadTexture(*screen);
    if (const char* picture = std::getenv("QZR_SETUP_TEST_PICTURE")) {
        engine::ScreenCapture::CaptureScreenshot(picture);  // for a look by eye
    }
    auto pixel = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * kWidth + x]; };
    int plant = 0;
    for (const Color32& p : pixels) {
        plant += IsBackground(p) ? 0 : 1;
    }
    EXPECT_GT(plant, kWidth * kHeight / 20) << "the plant covers at least 5% of the picture";

    // Where the parts' centres project, the picture shows the plant in the colour of a part.
    const engine::Camera* camera =
        core::InstanceLocator::Resolve<model::render::IMainCameraInterface>()->CameraComponent();
    std::vector<Color32> colours;
    for (const auto& part : octree->Octree()->Items()) {
        colours.push_back(
            elements.GetElementProperties(part.ElementIdentifier).GetDefaultPartColor(part.PartId));
    }
    int inside = 0;
    int hit = 0;
    int coloured = 0;
    float minX = kWidth, minY = kHeight, maxX = 0, maxY = 0;
    for (const auto& part : octree->Octree()->Items()) {
        const auto bounds = elements.GetElementProperties(part.ElementIdentifier).GetPartBounds(part.PartId);
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 c =
                bounds.center + Vector3::Scale(Vector3(corner & 1 ? 1.0F : -1.0F, corner & 2 ? 1.0F : -1.0F,
                                                       corner & 4 ? 1.0F : -1.0F),
                                               bounds.extents);
            const Vector3 s = camera->WorldToScreenPoint(c);
            minX = std::min(minX, s.x);
            maxX = std::max(maxX, s.x);
            minY = std::min(minY, s.y);
            maxY = std::max(maxY, s.y);
        }
        const Vector3 s = camera->WorldToScreenPoint(bounds.center);
        const int x = static_cast<int>(s.x);
        const int y = static_cast<int>(s.y);
        if (s.z <= 0 || x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
            continue;
        }
        ++inside;
        const Color32 p = pixel(x, y);
        if (IsBackground(p)) {
            continue;
        }
        ++hit;
        for (const Color32& c : colours) {
            if (ColourAgreement(p, c) > 0.97F) {
                ++coloured;
                break;
            }
        }
    }
    ASSERT_GT(inside, 10);
    EXPECT_GT(hit, inside * 6 / 10) << hit << " of " << inside;
    EXPECT_GT(coloured, hit * 6 / 10) << coloured << " of " << hit;
    // Outside the screen box of all parts there is only background.
    int outside = 0;
    for (int y = 0; y < kHeight; y += 4) {
        for (int x = 0; x < kWidth; x += 4) {
            if (x < minX - 2 || x > maxX + 2 || y < minY - 2 || y > maxY + 2) {
                ++outside;
                EXPECT_TRUE(IsBackground(pixel(x, y))) << x << "," << y;
            }
        }
    }
    EXPECT_GT(outside, 0);

    // A colour change of every element reaches the screen through the combiner: all of the plant turns red.
    model::render::MeshController::SetBackgroundColor(Color32(255, 0, 0, 255));
    model::render::MeshController::SetUseBackgroundColor(true);
    core::InstanceLocator::Resolve<model::render::MeshController>()->UpdateColors();
    for (int i = 0; i < 3; ++i) {
        engine::Application::Frame();
    }
    ASSERT_TRUE(runUntil([&] { return setup->IsSettled(); }));
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Immediate);
    engine::Application::Frame();
    const std::vector<Color32> red = engine::gputest::ReadTexture(*screen);
    if (const char* picture = std::getenv("QZR_SETUP_TEST_RED_PICTURE")) {
        engine::ScreenCapture::CaptureScreenshot(picture);  // for a look by eye
    }
    int redPixels = 0;
    int plantPixels = 0;
    for (std::size_t i = 0; i < red.size(); ++i) {
        if (!IsBackground(pixels[i])) {
            ++plantPixels;
            redPixels += red[i].r > red[i].g + 20 && red[i].r > red[i].b + 20 ? 1 : 0;
        }
    }
    // Edges blend with the background where the picture was multisampled.
    EXPECT_GT(redPixels, plantPixels * 3 / 4) << redPixels << " of " << plantPixels;
    model::render::MeshController::SetUseBackgroundColor(false);
}

// Start-up opens the view fitted to the whole plant and serves the package's drawings and P&ID sheets; an
// orbit with the mouse is drawn as it goes, and once the camera rests a streaming pass follows.
TEST_F(SetupGpuTest, TheCameraFitsThePlantAndItsRestStartsAStreamingPass) {
    ASSERT_TRUE(RunUntil([&] { return setup->IsSettled(); }));
    const auto* octree = core::InstanceLocator::Resolve<model::OctreeRepository>();
    interaction::IMainCameraInterface* main = interaction::MainCameraController::Instance();
    ASSERT_NE(main, nullptr);
    const math::types::Rect box =
        interaction::WorldToScreenBounds(*main->CameraComponent(), octree->ViewBounds());
    EXPECT_GE(box.xMin(), -1.0F);
    EXPECT_GE(box.yMin(), -1.0F);
    EXPECT_LE(box.xMax(), kWidth + 1.0F);
    EXPECT_LE(box.yMax(), kHeight + 1.0F);
    EXPECT_TRUE(box.width > kWidth * 0.95F || box.height > kHeight * 0.95F)
        << box.width << " x " << box.height << ": the plant fills the view";

    auto* drawings = core::InstanceLocator::Resolve<pid::DrawingRepository>();
    auto* sheets = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
    ASSERT_NE(drawings, nullptr);
    ASSERT_NE(sheets, nullptr);
    ASSERT_TRUE(RunUntil([&] { return drawings->IsReady() && sheets->IsReady(); }));
    EXPECT_FALSE(drawings->GetDrawings().empty());
    EXPECT_FALSE(sheets->GetAllDrawings().empty());

    int pictures = 0;
    const auto token =
        model::render::RenderController::OnRequiredFrameRendered().Subscribe([&] { ++pictures; });
    engine::InputProviderFactory::EnableLegacyInputProvider();
    engine::ScriptedInputProvider input;
    input.setMousePresent(true);
    const Vector3 before = main->Position();
    input.MoveMouse({160, 120});
    engine::Application::Frame();
    input.PressMouseButton(0);
    for (int i = 1; i <= 10; ++i) {
        input.MoveMouse({160.0F + 8.0F * static_cast<float>(i), 120});
        engine::Application::Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    input.ReleaseMouseButton(0);
    engine::Application::Frame();
    EXPECT_GT(Vector3::Distance(before, main->Position()), 0.1F) << "the drag orbits the camera";
    EXPECT_FALSE(main->CameraIsIdle());
    EXPECT_GE(pictures, 2) << "the moving camera is drawn as it goes";

    // No pass while the camera moves; the first one starts after it has rested.
    bool passWhileMoving = false;
    ASSERT_TRUE(RunUntil([&] {
        passWhileMoving = passWhileMoving ||
                          (model::streaming::ModelStats::MeshControllerWorking() && !main->CameraIsIdle());
        return model::streaming::ModelStats::MeshControllerWorking();
    }));
    EXPECT_FALSE(passWhileMoving);
    EXPECT_TRUE(main->CameraIsIdle());
    ASSERT_TRUE(RunUntil([&] { return setup->IsSettled(); }));
    model::render::RenderController::OnRequiredFrameRendered().Unsubscribe(token);
}

}  // namespace
}  // namespace qzr::app
