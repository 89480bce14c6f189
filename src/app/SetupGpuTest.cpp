#include "app/Setup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/StartScene.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/Scene.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "model/render/IMainCameraInterface.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"
#include "model/streaming/ModelStats.h"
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

TEST(SetupGpuTest, TheDemoPlantIsDrawnInItsColoursWhereItsPartsProject) {
    QZR_REQUIRE_GPU();
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qzr-setup-gpu-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    testing::SamplePackage::Write(testing::SamplePlant::Build(), root);

    engine::Scene scene;
    constexpr int kWidth = 320;
    constexpr int kHeight = 240;
    auto screen = std::make_shared<engine::RenderTexture>(kWidth, kHeight, 24, 1);
    engine::Screen::setOffscreenTarget(screen);
    engine::SceneRenderer::Install();
    core::Globals::LoadedProjectPath = root.string();
    CreateStartScene();
    app::Setup* setup = app::Setup::Instance();
    ASSERT_NE(setup, nullptr);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    auto runUntil = [&](auto condition) {
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            engine::Application::Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    };
    ASSERT_TRUE(runUntil([&] { return setup->State() != app::Setup::LoadState::Loading; }));
    ASSERT_EQ(setup->State(), app::Setup::LoadState::Loaded) << setup->Failure();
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

    engine::Application::setRenderer(nullptr);
    engine::Screen::setOffscreenTarget(nullptr);
    core::Globals::LoadedProjectPath.clear();
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace qzr::app
