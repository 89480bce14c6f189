// A colour file of 100,000 lines applied to a plant of 1,000,000 objects in the running program (headless
// OpenGL, the start-up of `qzrviewer --offscreen`, pictures drawn on demand as the window draws them,
// streaming at rest): the time from queueing the colour
// loader to the first picture that shows the colours (goal: at most 1 s), beside the time it takes only to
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

#include "app/Setup.h"
#include "app/StartScene.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/Globals.h"
#include "engine/Application.h"
#include "engine/IFrameRenderer.h"
#include "engine/gl/EglHeadlessContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture2D.h"
#include "model/render/ColorLoader.h"
#include "model/render/RenderController.h"
#include "shared/colors/TextColorFileParser.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace {

using namespace qzr;
using Clock = std::chrono::steady_clock;

const std::size_t kObjects = [] {
    const char* objects = std::getenv("QZR_BENCH_OBJECTS");
    return objects != nullptr ? static_cast<std::size_t>(std::stoul(objects)) : std::size_t{1'000'000};
}();
constexpr std::size_t kLines = 100'000;
constexpr auto kTimeout = std::chrono::seconds(900);
// How long the picture may take to show the colours once the loader has applied them.
constexpr auto kPictureTimeout = std::chrono::seconds(120);

// The frames draw only when the 3D view has a new picture to make, as the program's window does: a view at
// rest costs no drawing, so the work of the colours does not share the processor with idle pictures.
class OnDemandFrames final : public engine::IFrameRenderer {
public:
    explicit OnDemandFrames(engine::IFrameRenderer& scene) : _scene(scene) {}
    bool NeedsRender() const override {
        using model::render::RenderController;
        return !RenderController::IsInitialized() ||
               RenderController::PendingUpdateType() != RenderController::UpdateType::None;
    }
    void Render() override { _scene.Render(); }

private:
    engine::IFrameRenderer& _scene;
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The pixels of the screen that are plainly red, the colour of the file.
long RedPixels() {
    const std::unique_ptr<engine::Texture2D> picture = engine::ScreenCapture::CaptureScreenshotAsTexture();
    long red = 0;
    for (const auto& p : picture->GetPixels32()) {
        red += p.r > 90 && p.g * 4 < p.r && p.b * 4 < p.r ? 1 : 0;
    }
    return red;
}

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
    const auto start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > timeout) {
            return false;
        }
        engine::Application::Frame();
        ++Result().frames;
    }
    return true;
}

void BM_ColourFileOnAMillionObjects(benchmark::State& state) {
    // The package is removed at the end unless QZR_BENCH_KEEP=1 keeps it for later runs.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qzr-colour-file-bench-" + std::to_string(kObjects));
    const testing::SamplePlant plant = testing::SamplePlant::Build(kObjects);
    if (!std::filesystem::exists(folder / "Data" / "written")) {
        std::filesystem::remove_all(folder);
        testing::SamplePackage::Write(plant, folder);
        std::ofstream(folder / "Data" / "written") << kObjects;
    }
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

    std::unique_ptr<engine::gl::EglHeadlessContext> context;
    try {
        context = std::make_unique<engine::gl::EglHeadlessContext>();
    } catch (const std::exception&) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    engine::Screen::setOffscreenTarget(std::make_shared<engine::RenderTexture>(1280, 800, 24, 1));
    static OnDemandFrames frames(engine::SceneRenderer::Install());
    engine::Application::setRenderer(&frames);
    core::Globals::LoadedProjectPath = folder.string() + "/";
    app::CreateStartScene();
    const app::Setup* setup = app::Setup::Instance();
    if (setup == nullptr || !RunFrames([&] {
            return setup->State() == app::Setup::LoadState::Failed ||
                   (setup->State() == app::Setup::LoadState::Loaded && setup->IsSettled());
        }) ||
        setup->State() != app::Setup::LoadState::Loaded) {
        state.SkipWithError("the plant did not load");
        return;
    }
    bool rendered = false;
    const auto renders = model::render::RenderController::OnRequiredFrameRendered().Subscribe(
        [&rendered] { rendered = true; });
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Immediate);
    RunFrames([&] { return rendered; });
    // The view comes to rest before the colours: the follow-up picture a screen update schedules a few
    // frames on would otherwise be drawn while the colours load, and be timed with them.
    std::int32_t restingFrames = 0;
    RunFrames([&] {
        const bool resting = model::render::RenderController::PendingUpdateType() ==
                             model::render::RenderController::UpdateType::None;
        restingFrames = resting ? restingFrames + 1 : 0;
        return restingFrames > 2 * model::render::RenderController::AutoUpdateFrames;
    });
    const long before = RedPixels();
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
            content, model::AttributeSource::Default, [&](model::render::ColorLoaderResult result) {
                finished = true;
                Result().succeeded = result.SucceededCount;
            });
        core::ExecutionController::Instance()->EnqueueJob(loader);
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
                const long red = RedPixels();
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
    if (const char* keep = std::getenv("QZR_BENCH_KEEP"); keep == nullptr || std::string(keep) != "1") {
        std::filesystem::remove_all(folder);
    }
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
    std::_Exit(0);
}
