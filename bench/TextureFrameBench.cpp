// The demo plant with its textures in the running program (headless OpenGL, the start-up of
// `qzrviewer --offscreen`): the median and the longest frame while the camera turns about the plant, the
// tank's textured band in view, once the plant and its textures have loaded.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Setup.h"
#include "app/StartScene.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/gl/EglHeadlessContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/MainCameraController.h"
#include "math/types/Quaternion.h"
#include "model/render/RenderController.h"
#include "model/render/TextureSources.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace {

using namespace qzr;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

bool RunFrames(const std::function<bool()>& done) {
    const auto start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > std::chrono::minutes(5)) {
            return false;
        }
        engine::Application::Frame();
    }
    return true;
}

void BM_DemoPlantFrameTimeWithTextures(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qzr-texture-frame-bench";
    std::filesystem::remove_all(folder);
    testing::SamplePackage::Write(testing::SamplePlant::Build(), folder);
    std::unique_ptr<engine::gl::EglHeadlessContext> context;
    try {
        context = std::make_unique<engine::gl::EglHeadlessContext>();
    } catch (const std::exception&) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    engine::Screen::setOffscreenTarget(std::make_shared<engine::RenderTexture>(1280, 800, 24, 1));
    engine::SceneRenderer::Install();
    core::Globals::LoadedProjectPath = folder.string() + "/";
    interaction::MainCameraController* camera = app::CreateStartScene().MainCamera;
    const app::Setup* setup = core::InstanceLocator::Resolve<app::Setup>();
    if (setup == nullptr || !RunFrames([&] {
            return setup->State() == app::Setup::LoadState::Failed ||
                   (setup->State() == app::Setup::LoadState::Loaded && setup->IsSettled());
        }) ||
        setup->State() != app::Setup::LoadState::Loaded) {
        state.SkipWithError("the plant did not load");
        return;
    }
    const auto* textures = core::InstanceLocator::Resolve<model::render::ModelTextureController>();
    std::vector<double> times;
    float angle = 0.0F;
    auto turn = [&] {
        const math::types::Vector3 target = camera->Target();
        const float distance = math::types::Vector3::Distance(camera->Position(), target);
        angle += 0.5F;
        camera->SetRotation(math::types::Quaternion::Euler(30.0F, angle, 0.0F));
        camera->SetPosition(target - camera->Forward() * distance);
        camera->SetTarget(target);
        model::render::RenderController::ForceScreenUpdate(
            model::render::RenderController::UpdateType::Immediate);
        engine::Application::Frame();
    };
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            turn();
        }
        times.clear();
        for (int i = 0; i < 200; ++i) {
            const auto start = Clock::now();
            turn();
            times.push_back(Ms(Clock::now() - start));
        }
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf(
        "demo plant with textures (%s): median frame %.2f ms, longest %.2f ms over %zu turning frames\n",
        textures != nullptr && textures->IsInitialized() ? "texture source ready" : "no texture source",
        median, times.back(), times.size());
    state.counters["median_frame_ms"] = median;
    state.counters["longest_frame_ms"] = times.back();
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_DemoPlantFrameTimeWithTextures)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
