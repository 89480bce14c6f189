// The demo plant in the running program (headless OpenGL, the start-up of `qzrviewer --offscreen`) drawn
// as the side-by-side stereo pair of the VR display and, after leaving VR (the camera stays where the head
// looked), as the 3D view's mono picture: the median frame of each with a new picture every frame into the
// same 1280 x 800 target, and their ratio (the stereo pair draws the plant twice, each eye into half).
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
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/gl/EglHeadlessContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"
#include "interaction/camera/IVrController.h"
#include "model/render/RenderController.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace {

using namespace qzr;
using bench::Clock;
using bench::Ms;
using bench::RunFrames;
using model::render::RenderController;

// The median of `count` frames that each draw a new picture.
double MedianFrame(int count) {
    std::vector<double> times;
    for (int i = 0; i < count + 10; ++i) {
        const auto start = Clock::now();
        RenderController::ForceScreenUpdate(RenderController::UpdateType::Immediate);
        engine::Application::Frame(bench::RunJobs());
        if (i >= 10) {
            times.push_back(Ms(Clock::now() - start));
        }
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_DemoPlantStereoFrameAgainstMono(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qzr-vr-frame-bench";
    std::filesystem::remove_all(folder);
    testing::SamplePackage::Write(testing::SamplePlant::Build(), folder);
    const std::unique_ptr<engine::gl::EglHeadlessContext> context = bench::HeadlessContext();
    if (!context) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    if (bench::StartLoadedPlant(folder) == nullptr) {
        state.SkipWithError("the plant did not load");
        return;
    }
    auto* vr = core::InstanceLocator::Resolve<interaction::IVrController>();
    core::GuiStateHandler* gui = core::GuiStateHandler::Instance();
    if (vr == nullptr || gui == nullptr) {
        state.SkipWithError("no VR mode switch");
        return;
    }
    double mono = 0.0;
    double stereo = 0.0;
    for (auto _ : state) {
        gui->Set(core::ConfigKey::FlightMode, std::string("vr"));
        if (!RunFrames([&] { return vr->DisplayActive(); })) {
            state.SkipWithError("VR did not come on");
            return;
        }
        stereo = MedianFrame(200);
        // Leaving VR keeps the camera where the head looked, so the mono picture shows the same view.
        vr->Disable();
        engine::Application::Frame(bench::RunJobs());
        mono = MedianFrame(200);
    }
    std::printf(
        "demo plant: stereo frame %.2f ms, mono frame %.2f ms, ratio %.2f (two eyes, each half the target)\n",
        stereo, mono, stereo / mono);
    state.counters["stereo_frame_ms"] = stereo;
    state.counters["mono_frame_ms"] = mono;
    state.counters["stereo_over_mono"] = stereo / mono;
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_DemoPlantStereoFrameAgainstMono)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
