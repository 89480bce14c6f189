// Clipping on a plant of 1,000,000 objects in the running program (headless OpenGL, the start-up of
// `qzrviewer --offscreen`, streaming at rest): the frame time while the camera turns with a clipping box
// against without one (the median ms per frame each and their ratio; goal >= 0.8), and a move of the
// box's offset slider until the picture changes (ms; goal <= 50 ms; the median of several moves, printed
// beside one redraw of the same view, which bounds it from below). Turning frames spread widely (the
// load order follows the camera), so the figures are medians; the frames without a box are those before
// it is set, with the whole plant loaded. The frames after the box goes are printed beside them: the
// parts it hid come back over many frames, so those are no fair comparison. The package is
// QZR_CLIPPING_BENCH_PACKAGE, else /work/pkg/m1 when it is there, else a sample plant written for the run
// (QZR_BENCH_OBJECTS objects).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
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
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture2D.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/clipping/ClippingController.h"
#include "interaction/clipping/VolumeClippingManager.h"
#include "math/types/Quaternion.h"
#include "model/files/OctreeRepository.h"
#include "model/render/RenderController.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace {

using namespace qzr;
using bench::Clock;
using bench::Ms;

constexpr auto kTimeout = std::chrono::seconds(900);

std::filesystem::path Package(bool& written) {
    written = false;
    if (const char* named = std::getenv("QZR_CLIPPING_BENCH_PACKAGE"); named != nullptr && *named != '\0') {
        return named;
    }
    if (std::filesystem::exists("/work/pkg/m1/Data/octree.bytes")) {
        return "/work/pkg/m1";
    }
    const char* objects = std::getenv("QZR_BENCH_OBJECTS");
    const std::size_t count = objects != nullptr ? std::stoul(objects) : std::size_t{1'000'000};
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qzr-clipping-bench-" + std::to_string(count));
    if (!std::filesystem::exists(folder / "Data" / "written")) {
        std::filesystem::remove_all(folder);
        testing::SamplePackage::Write(testing::SamplePlant::Build(count), folder);
        std::ofstream(folder / "Data" / "written") << count;
    }
    written = true;
    return folder;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool RunFrames(const std::function<bool()>& done, Clock::duration timeout = kTimeout) {
    return bench::RunFrames(done, timeout);
}

std::vector<math::types::Color32> Picture() {
    return engine::ScreenCapture::CaptureScreenshotAsTexture()->GetPixels32();
}

struct Turning {
    interaction::IMainCameraInterface* camera = nullptr;
    float angle = 0.0F;
    // Turns the camera a little about its target and runs one frame that renders.
    void Frame() {
        angle += 0.5F;
        bench::TurnedFrame(*camera, angle);
    }
    // The median frame after ten to settle in, and the longest.
    std::pair<double, double> MedianFrameMs(int frames) {
        for (int i = 0; i < 10; ++i) {
            Frame();
        }
        std::vector<double> times;
        for (int i = 0; i < frames; ++i) {
            const auto start = Clock::now();
            Frame();
            times.push_back(Ms(Clock::now() - start));
        }
        std::sort(times.begin(), times.end());
        return {times[times.size() / 2], times.back()};
    }
};

void BM_ClippingOnAMillionObjects(benchmark::State& state) {
    bool written = false;
    const std::filesystem::path folder = Package(written);
    const std::unique_ptr<engine::gl::EglHeadlessContext> context = bench::HeadlessContext();
    if (!context) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    interaction::MainCameraController* mainCamera = bench::StartLoadedPlant(folder, 1280, 800, kTimeout);
    const app::Setup* setup = core::InstanceLocator::Resolve<app::Setup>();
    if (mainCamera == nullptr) {
        state.SkipWithError("the plant did not load");
        return;
    }
    auto& clipping = interaction::clipping::ClippingController::Instance();
    const math::types::Bounds model = core::InstanceLocator::Resolve<model::OctreeRepository>()->ViewBounds();
    // A box round the middle of the plant: half its width and depth, its whole height.
    math::types::Bounds box = model;
    box.extents = {model.extents.x * 0.5F, model.extents.y * 1.01F, model.extents.z * 0.5F};
    constexpr int Frames = 100;
    Turning turning;
    turning.camera = mainCamera;
    std::pair<double, double> without;
    std::pair<double, double> with;
    std::pair<double, double> after;
    constexpr int SliderMoves = 6;
    std::vector<double> sliderMs;
    std::vector<double> callMs;
    std::vector<double> redrawMs;
    std::vector<int> sliderFrames;
    std::vector<double> widenMs;
    std::vector<double> narrowMs;
    for (auto _ : state) {
        without = turning.MedianFrameMs(Frames);
        clipping.SetVolumeClipping(box, false);
        RunFrames([&] { return setup->IsSettled(); });
        with = turning.MedianFrameMs(Frames);
        // The offset slider: from the call the slider makes to the first rendered picture that differs,
        // moved back and forth between the box and the box widened by half the plant's width, each move
        // from a settled view. Beside it, one redraw of the settled view after the move: what a single
        // picture of that view costs on this device.
        auto* volume = interaction::clipping::VolumeClippingManager::Instance();
        for (int move = 0; move < SliderMoves; ++move) {
            RunFrames([&] { return setup->IsSettled(); });
            model::render::RenderController::ForceScreenUpdate(
                model::render::RenderController::UpdateType::Immediate);
            engine::Application::Frame(bench::RunJobs());
            const auto drawn = Clock::now();
            const auto before = Picture();
            // The slider is moved on a view at rest, whose last picture was drawn long before: the frames
            // run until the program's shortest time between two pictures has passed since the one above,
            // which it would otherwise wait out before it drew the move.
            const double interval =
                1000.0 * model::render::RenderController::MinTimeBetweenNormalCameraUpdates();
            RunFrames([&] { return Ms(Clock::now() - drawn) > interval; });
            const auto start = Clock::now();
            volume->SetClippingOffset(move % 2 == 0 ? model.extents.x * 0.5F : 0.0F);
            callMs.push_back(Ms(Clock::now() - start));
            // Each frame, then its picture against the one before the move.
            int frames = 0;
            do {
                engine::Application::Frame(bench::RunJobs());
                ++frames;
            } while (Picture() == before && Clock::now() - start < std::chrono::seconds(60));
            sliderMs.push_back(Ms(Clock::now() - start));
            (move % 2 == 0 ? widenMs : narrowMs).push_back(sliderMs.back());
            sliderFrames.push_back(frames);
            RunFrames([&] { return setup->IsSettled(); });
            const auto redraw = Clock::now();
            model::render::RenderController::ForceScreenUpdate(
                model::render::RenderController::UpdateType::Immediate);
            engine::Application::Frame(bench::RunJobs());
            redrawMs.push_back(Ms(Clock::now() - redraw));
        }
        clipping.DisableClipping();
        RunFrames([&] { return setup->IsSettled(); });
        after = turning.MedianFrameMs(Frames);
    }
    const double ratio = without.first / with.first;
    std::printf(
        "frame time (median of %d turning frames): %.2f ms with a clipping box, %.2f ms without; ratio %.2f "
        "(goal >= 0.8); longest %.1f and %.1f ms; after the box went, %.2f ms (longest %.1f ms)\n",
        Frames, with.first, without.first, ratio, with.second, without.second, after.first, after.second);
    const std::vector<double> moves = sliderMs;
    std::printf(
        "slider move until the picture changes (median of %d moves): %.1f ms (goal <= 50 ms); fastest %.1f, "
        "slowest %.1f ms; %.2f ms in the call; %d to %d frames; one redraw of the settled view after a move "
        "%.1f ms\n",
        SliderMoves, Median(sliderMs), *std::min_element(moves.begin(), moves.end()),
        *std::max_element(moves.begin(), moves.end()), Median(callMs),
        *std::min_element(sliderFrames.begin(), sliderFrames.end()),
        *std::max_element(sliderFrames.begin(), sliderFrames.end()), Median(redrawMs));
    std::printf(
        "slider moves that widen the box %.1f ms, that narrow it again %.1f ms (medians of %zu "
        "each)\n",
        Median(widenMs), Median(narrowMs), widenMs.size());
    state.counters["with_ms"] = with.first;
    state.counters["without_ms"] = without.first;
    state.counters["ratio"] = ratio;
    state.counters["slider_ms"] = Median(sliderMs);
    if (written) {
        if (const char* keep = std::getenv("QZR_BENCH_KEEP"); keep == nullptr || std::string(keep) != "1") {
            std::filesystem::remove_all(folder);
        }
    }
}
BENCHMARK(BM_ClippingOnAMillionObjects)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
