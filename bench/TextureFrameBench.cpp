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

#include "StartSceneBench.h"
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
using bench::Clock;
using bench::Ms;

void BM_DemoPlantFrameTimeWithTextures(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qzr-texture-frame-bench";
    // Clears what an earlier run may have left, since the early returns below skip the removal at
    // the end.
    std::filesystem::remove_all(folder);
    testing::SamplePackage::Write(testing::SamplePlant::Build(), folder);
    // The context is made before the plant starts and is held until the function returns, so it
    // outlives every frame drawn here.
    const std::unique_ptr<engine::gl::EglHeadlessContext> context = bench::HeadlessContext();
    if (!context) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    interaction::MainCameraController* camera = bench::StartLoadedPlant(folder);
    if (camera == nullptr) {
        state.SkipWithError("the plant did not load");
        return;
    }
    // Used only for the wording of the printed line; a null pointer is reported there as no
    // texture source.
    const auto* textures = core::InstanceLocator::Resolve<model::render::ModelTextureController>();
    std::vector<double> times;
    float angle = 0.0F;
    // The angle keeps growing by 0.5 a call and is not reset between the untimed and timed frames,
    // so each frame shows a new view. One iteration makes 10 + 200 = 210 turns and ends at 105.
    auto turn = [&] {
        angle += 0.5F;
        bench::TurnedFrame(*camera, angle);
    };
    for (auto _ : state) {
        // Ten untimed frames first, so the cost of starting to turn stays out of the figures.
        for (int i = 0; i < 10; ++i) {
            turn();
        }
        // Only the samples of the latest iteration are kept.
        times.clear();
        for (int i = 0; i < 200; ++i) {
            const auto start = Clock::now();
            turn();
            times.push_back(Ms(Clock::now() - start));
        }
    }
    // Sorting puts the longest frame last and the median in the middle; for 200 samples that is
    // index 100, the upper of the two middle values.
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

// One iteration already holds 200 timed frames. The benchmark's own time covers the whole batch,
// so the per-frame results are in the counters.
BENCHMARK(BM_DemoPlantFrameTimeWithTextures)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
