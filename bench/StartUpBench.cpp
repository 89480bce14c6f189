// The program's start-up as its window meets it (headless OpenGL, a screen of the window's first size,
// 1280 × 800, a frame drawn when the view has a new picture, as the window draws), on the demo plant and on
// plants of 100,000 and 1,000,000 objects written by the sample writer: the time from the start scene to the
// first picture that shows the model (goal for 10^6: 2 s) and to the plant fully loaded, streaming at rest
// (goal for 10^6: 20 s), the longest main-thread frame on the way (goal: at most 100 ms in every plant), and
// how much the peak memory grew per object (goal for 10^6: at most 500 bytes). Each plant starts in a process
// of its own (this program, run again with --plant), so that one start-up's memory and services do not carry
// over into the next. The figures are printed after the benchmarks, with a picture of the loaded plant that
// draws it all again (the time from the request to the complete picture, which the resting view draws over
// several frames, and the longest of those frames); those of the largest plant are the medians of five
// start-ups.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProcessMemory.h"
#include "app/OnDemandFrameRenderer.h"
#include "app/Setup.h"
#include "app/StartScene.h"
#include "attributes/tree/AttributeTreeRepository.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "core/services/MemoryController.h"
#include "engine/Application.h"
#include "engine/gl/EglHeadlessContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture2D.h"
#include "engine/text/FontLibrary.h"
#include "model/render/RenderController.h"
#include "model/streaming/ModelStats.h"
#include "testing/base/RunCommand.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"
#include "trees/ObjectTypeRegistry.h"

namespace {

using namespace qzr;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr auto kTimeout = std::chrono::seconds(600);

struct StartUp {
    double firstPictureSeconds = -1;
    double loadedSeconds = -1;
    double longestFrameMs = 0;
    double peakGrowthMegabytes = -1;
    long frames = 0;
    // A picture of the loaded plant that draws it all again, the camera at rest: the time from the request
    // to the complete picture and the longest frame on the way (medians of a few).
    double steadyPictureMs = -1;
    double steadyFrameMs = -1;
};

// Whether the screen shows anything besides the main camera's background.
bool ShowsTheModel() {
    const std::unique_ptr<engine::Texture2D> picture = engine::ScreenCapture::CaptureScreenshotAsTexture();
    const auto pixels = picture->GetPixels32();
    return std::any_of(pixels.begin(), pixels.end(), [](const auto& p) {
        return std::abs(p.r - 49) > 2 || std::abs(p.g - 77) > 2 || std::abs(p.b - 121) > 2;
    });
}

// The start-up in this process; prints its figures as one line for the process that asked.
int RunPlant(const std::string& folder) {
    std::unique_ptr<engine::gl::EglHeadlessContext> context;
    try {
        context = std::make_unique<engine::gl::EglHeadlessContext>();
    } catch (const std::exception&) {
        return 2;
    }
    engine::Screen::setOffscreenTarget(std::make_shared<engine::RenderTexture>(kWidth, kHeight, 24, 1));
    // The frames draw as the window's do: only when the view has a new picture to make. (Drawing every
    // frame would measure a program that no user runs: on a software rasteriser those pictures take
    // most of the cores that the streaming's workers need.)
    app::OnDemandFrameRenderer frameRenderer(engine::SceneRenderer::Install());
    engine::Application::setRenderer(&frameRenderer);
    core::Globals::LoadedProjectPath = folder;
    const bool peakReset = benchsupport::ResetPeak();
    const long before = benchsupport::StatusKilobytes("VmRSS");
    StartUp run;
    // The screen changes only when the render controller renders: the picture is read back after those
    // frames alone, so that the reading does not slow the frames that stream the model.
    bool rendered = false;
    const auto renders = model::render::RenderController::OnRequiredFrameRendered().Subscribe(
        [&rendered] { rendered = true; });
    // The job executor and the kinds of tree objects of the run, which outlive its start-up (the scene is
    // never freed).
    core::ExecutionController jobs;
    trees::ObjectTypeRegistry kinds;
    // The fonts of the run, which every text of its scene takes its faces from; they outlive the scene.
    engine::FontLibrary fonts;
    const auto start = Clock::now();
    // What the start scene made: its command table outlives the start-up, which sets its rows in it.
    const app::StartScene started = app::CreateStartScene(kinds, jobs, fonts);
    const app::Setup* setup = core::InstanceLocator::Resolve<app::Setup>();
    while (setup != nullptr && setup->State() != app::Setup::LoadState::Failed &&
           Clock::now() - start < kTimeout) {
        const auto frameStart = Clock::now();
        engine::Application::Frame(jobs);
        run.longestFrameMs = std::max(
            run.longestFrameMs, std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
        ++run.frames;
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // Reading the picture back costs a few milliseconds: only once triangles are on their way.
        if (run.firstPictureSeconds < 0 && rendered && model::streaming::ModelStats::TrianglesCount > 0) {
            rendered = false;
            if (ShowsTheModel()) {
                run.firstPictureSeconds = elapsed;
            }
        }
        // The hierarchy's sets read ahead belong to the start-up's memory as well, whenever they run.
        const auto* tree = core::InstanceLocator::Resolve<attributes::AttributeTreeRepository>();
        if (setup->State() == app::Setup::LoadState::Loaded && setup->IsSettled() &&
            run.firstPictureSeconds >= 0 && (tree == nullptr || !tree->IsReadingAhead())) {
            run.loadedSeconds = elapsed;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const long peak = benchsupport::StatusKilobytes("VmHWM");
    if (peakReset && before > 0 && peak > 0) {
        run.peakGrowthMegabytes = (peak - before) / 1024.0;
    }
    // Measured after the start-up's figures, so that they hold no frame of this loop.
    if (run.loadedSeconds >= 0) {
        std::vector<double> pictures;
        std::vector<double> longest;
        for (int i = 0; i < 7; ++i) {
            rendered = false;
            model::render::RenderController::ForceScreenUpdate(
                model::render::RenderController::UpdateType::Immediate);
            const auto pictureStart = Clock::now();
            double longestFrame = 0;
            for (int frame = 0; frame < 100 && !rendered; ++frame) {
                const auto frameStart = Clock::now();
                engine::Application::Frame(jobs);
                longestFrame =
                    std::max(longestFrame,
                             std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
            }
            if (rendered) {
                pictures.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - pictureStart).count());
                longest.push_back(longestFrame);
            }
        }
        const auto median = [](std::vector<double>& values) {
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        if (!pictures.empty()) {
            run.steadyPictureMs = median(pictures);
            run.steadyFrameMs = median(longest);
        }
    }
    model::render::RenderController::OnRequiredFrameRendered().Unsubscribe(renders);
    std::printf("startup %f %f %f %f %ld %f %f\n", run.firstPictureSeconds, run.loadedSeconds,
                run.longestFrameMs, run.peakGrowthMegabytes, run.frames, run.steadyPictureMs,
                run.steadyFrameMs);
    std::fflush(stdout);
    // The process ends here: what the start-up built goes with it.
    std::_Exit(run.loadedSeconds >= 0 ? 0 : 1);
}

std::string& Program() {
    static std::string path;
    return path;
}

struct Figures {
    std::size_t objects = 0;
    StartUp run;
    int runs = 1;  // the figures are the medians of that many start-ups
};

// Each figure's median over the runs, on its own.
StartUp Medians(std::vector<StartUp> runs) {
    const auto median = [&runs](auto member) {
        std::vector<double> values;
        for (const StartUp& run : runs) {
            values.push_back(static_cast<double>(run.*member));
        }
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    StartUp figures;
    figures.firstPictureSeconds = median(&StartUp::firstPictureSeconds);
    figures.loadedSeconds = median(&StartUp::loadedSeconds);
    figures.longestFrameMs = median(&StartUp::longestFrameMs);
    figures.peakGrowthMegabytes = median(&StartUp::peakGrowthMegabytes);
    figures.frames = static_cast<long>(median(&StartUp::frames));
    figures.steadyPictureMs = median(&StartUp::steadyPictureMs);
    figures.steadyFrameMs = median(&StartUp::steadyFrameMs);
    return figures;
}
std::vector<Figures>& AllFigures() {
    static std::vector<Figures> figures;
    return figures;
}

// Arg 0: the demo plant; otherwise a plant of that many objects.
void BM_StartUp(benchmark::State& state) {
    const auto objects = static_cast<std::size_t>(state.range(0));
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("qzr-startup-bench-" + std::to_string(::getpid()) + "-" + std::to_string(objects));
    const testing::SamplePlant plant =
        objects == 0 ? testing::SamplePlant::Build() : testing::SamplePlant::Build(objects);
    testing::SamplePackage::Write(plant, folder);
    Figures figures{plant.Objects.size(), {}};
    // Single start-ups of the large plant spread wider than the gap to its goals: its figures are medians.
    figures.runs = plant.Objects.size() >= 1'000'000 ? 5 : 1;
    for (auto _ : state) {
        std::vector<StartUp> runs;
        for (int i = 0; i < figures.runs; ++i) {
            const std::string command = "'" + Program() + "' --plant '" + folder.string() + "/' 2>/dev/null";
            int status = -1;
            const std::string line = qzr::testing::CommandOutput(command, &status);
            StartUp run;
            if (line.empty() || status != 0 ||
                std::sscanf(line.c_str(), "startup %lf %lf %lf %lf %ld %lf %lf", &run.firstPictureSeconds,
                            &run.loadedSeconds, &run.longestFrameMs, &run.peakGrowthMegabytes, &run.frames,
                            &run.steadyPictureMs, &run.steadyFrameMs) != 7) {
                break;
            }
            runs.push_back(run);
        }
        if (static_cast<int>(runs.size()) != figures.runs) {
            state.SkipWithError("the start-up did not load the plant");
            break;
        }
        figures.run = Medians(std::move(runs));
        state.SetIterationTime(figures.run.loadedSeconds);
    }
    std::filesystem::remove_all(folder);
    state.counters["objects"] = static_cast<double>(figures.objects);
    state.counters["first_picture_s"] = figures.run.firstPictureSeconds;
    state.counters["loaded_s"] = figures.run.loadedSeconds;
    state.counters["longest_frame_ms"] = figures.run.longestFrameMs;
    state.counters["steady_picture_ms"] = figures.run.steadyPictureMs;
    state.counters["steady_frame_ms"] = figures.run.steadyFrameMs;
    state.counters["peak_bytes_per_object"] = figures.run.peakGrowthMegabytes * 1048576.0 / figures.objects;
    AllFigures().push_back(figures);
}
BENCHMARK(BM_StartUp)
    ->Arg(0)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--plant") {
        // As the program's own start does, before any thread.
        core::MemoryController::ShareHeapsAmongThreads();
        return RunPlant(argv[2]);
    }
    Program() = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const Figures& f : AllFigures()) {
        const bool million = f.objects >= 1'000'000;
        if (f.runs > 1) {
            std::printf("medians of %d start-ups: ", f.runs);
        }
        std::printf(
            "plant of %zu objects: first picture %.2f s%s, fully loaded %.2f s%s (%ld frames, the longest "
            "%.0f "
            "ms; goal <= 100 ms; a loaded picture drawing it all %.0f ms, its longest frame %.0f ms), peak "
            "memory grew %.0f MB (%.0f bytes an object%s)\n",
            f.objects, f.run.firstPictureSeconds, million ? " (goal <= 2 s)" : "", f.run.loadedSeconds,
            million ? " (goal <= 20 s)" : "", f.run.frames, f.run.longestFrameMs, f.run.steadyPictureMs,
            f.run.steadyFrameMs, f.run.peakGrowthMegabytes, f.run.peakGrowthMegabytes * 1048576.0 / f.objects,
            million ? "; goal <= 500" : "");
    }
    return 0;
}
