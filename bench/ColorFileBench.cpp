// A colour file of 100,000 lines applied to a plant of 1,000,000 objects in the running program (headless
// OpenGL, the start-up of `qzrviewer --offscreen`, pictures drawn on demand as the window draws them,
// streaming at rest, see StartSceneBench.h): the time from queueing the colour loader to the first picture
// that shows the colours (goal: at most 1 s), beside the time it takes only to
// read and parse the same file, measured in the same run (their ratio is printed). Each line colours one
// object by its tag, as colour files of a plant's status do. QZR_BENCH_PICTURES=<folder> keeps the pictures
// before and after.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "StartSceneBench.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/ScreenCapture.h"
#include "model/LinkServicesInstaller.h"
#include "model/render/ColorLoader.h"
#include "model/render/RenderController.h"
#include "shared/colors/TextColorFileParser.h"

namespace {

using namespace qzr;
using bench::Clock;
using bench::Ms;

const std::size_t kObjects = bench::PlantSize();
constexpr std::size_t kLines = 100'000;
constexpr auto kTimeout = std::chrono::seconds(900);
// How long the picture may take to show the colours once the loader has applied them.
constexpr auto kPictureTimeout = std::chrono::seconds(120);

struct Figures {
    double readMs = -1;
    double applyMs = -1;
    double loaderMs = -1;
    int succeeded = 0;
    long frames = 0;
    std::size_t lines = 0;
};
Figures& Result() {
    static Figures figures;
    return figures;
}

bool RunFrames(const std::function<bool()>& done, Clock::duration timeout = kTimeout) {
    return bench::RunFrames(done, timeout, Result().frames);
}

void BM_ColourFileOnAMillionObjects(benchmark::State& state) {
    // The package is removed at the end unless QZR_BENCH_KEEP=1 keeps it for later runs.
    const testing::SamplePlant plant = testing::SamplePlant::Build(kObjects);
    const std::filesystem::path folder = bench::PackageOf(plant, "qzr-colour-file-bench");
    std::ostringstream text;
    std::size_t lines = 0;
    // The lines name the objects the home view shows: the plant's last areas, in the corner the camera
    // looks from. The first areas lie at the far corner behind hundreds of others, where no colour can
    // reach the picture.
    for (std::size_t i = 0; i < plant.Objects.size(); ++i) {
        const auto& object = plant.Objects[plant.Objects.size() - 1 - i];
        for (const auto& attribute : object.Attributes) {
            if (attribute.Key == "Tag" && lines < kLines) {
                text << "#FF0000|Tag=" << attribute.Value << "\n";
                ++lines;
            }
        }
    }
    Result().lines = lines;
    const std::filesystem::path file = folder / "status.txt";
    std::ofstream(file) << text.str();

    const auto context = bench::HeadlessContext();
    if (!context) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    if (!bench::StartProgram(folder.string(), kTimeout, Result().frames)) {
        state.SkipWithError("the plant did not load");
        return;
    }
    bool rendered = false;
    const auto renders = model::render::RenderController::OnRequiredFrameRendered().Subscribe(
        [&rendered] { rendered = true; });
    const long before = bench::RedPixels();
    // QZR_BENCH_PICTURES=<folder> keeps the pictures before and after the colours, to look at.
    const char* pictures = std::getenv("QZR_BENCH_PICTURES");
    const auto keepPicture = [pictures](const char* name) {
        if (pictures != nullptr) {
            engine::ScreenCapture::CaptureScreenshot((std::filesystem::path(pictures) / name).string());
        }
    };
    keepPicture("before.png");

    for (auto _ : state) {
        // The file read alone: from the disk and through its parser.
        const auto readStart = Clock::now();
        std::ifstream in(file);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto parsed = shared::TextColorFileParser(content).Parse();
        benchmark::DoNotOptimize(parsed.ColorDefinitions.data());
        Result().readMs = Ms(Clock::now() - readStart);

        const auto start = Clock::now();
        Result().frames = 0;
        bool finished = false;
        auto loader = std::make_shared<model::render::ColorLoader>(
            model::RegisteredColorLoaderServices(), content, model::AttributeSource::Default,
            [&](model::render::ColorLoaderResult result) {
                finished = true;
                Result().succeeded = result.SucceededCount;
            });
        core::InstanceLocator::Resolve<core::ExecutionController>()->EnqueueJob(loader);
        if (!RunFrames([&] { return finished; })) {
            state.SkipWithError("the colour loader did not finish");
            break;
        }
        Result().loaderMs = Ms(Clock::now() - start);
        std::fprintf(stderr, "colour loader: %d lines searched in %.0f ms, %ld frames\n", Result().succeeded,
                     Result().loaderMs, Result().frames);
        // The picture is read back each time a new one has been drawn (a large recolouring reaches the
        // screen over several pictures), so the time is that of the first picture with the colours.
        const auto checkPicture = [&] {
            if (!rendered) {
                return false;
            }
            rendered = false;
            return true;
        };
        rendered = true;
        const bool shown = RunFrames(
            [&] {
                if (!checkPicture()) {
                    return false;
                }
                const long red = bench::RedPixels();
                std::fprintf(stderr, "red pixels %ld (before %ld) after %.0f ms, %ld frames\n", red, before,
                             Ms(Clock::now() - start), Result().frames);
                return red > before + 100;
            },
            kPictureTimeout);
        keepPicture("after.png");
        if (!shown) {
            state.SkipWithError("the picture did not show the colours within two minutes");
            break;
        }
        Result().applyMs = Ms(Clock::now() - start);
        state.SetIterationTime(Result().applyMs / 1000.0);
    }
    model::render::RenderController::OnRequiredFrameRendered().Unsubscribe(renders);
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["succeeded"] = Result().succeeded;
    state.counters["apply_ms"] = Result().applyMs;
    state.counters["read_ms"] = Result().readMs;
    state.counters["frames"] = static_cast<double>(Result().frames);
    bench::RemoveUnlessKept(folder);
}
BENCHMARK(BM_ColourFileOnAMillionObjects)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Figures& f = Result();
    if (f.applyMs < 0) {
        std::printf(
            "colour file of %zu lines on %zu objects: the loader applied it in %.0f ms (%ld frames), but "
            "the picture did not show it within two minutes (goal <= 1000 ms); the file read alone %.0f ms\n",
            f.lines, kObjects, f.loaderMs, f.frames, f.readMs);
        std::fflush(stdout);
        qzr::bench::RemoveFolders();
        std::_Exit(1);
    }
    std::printf(
        "colour file of %zu lines on %zu objects: applied until the picture shows it %.0f ms (goal <= 1000 "
        "ms; "
        "loader alone %.0f ms, %ld frames), the file read alone %.0f ms, ratio %.1f\n",
        f.lines, kObjects, f.applyMs, f.loaderMs, f.frames, f.readMs,
        f.readMs > 0 ? f.applyMs / f.readMs : 0.0);
    // The program's scene goes with the process.
    std::fflush(stdout);
    qzr::bench::RemoveFolders();
    std::_Exit(0);
}
