// Pictures and sheets of the demo plant in the running program (headless OpenGL, the start-up of
// `qzrviewer --offscreen`, streaming at rest): a screenshot at full detail at 4K, every visible part loaded
// at level 0 batch by batch under the view's triangle budget (s, beside a simple capture of the same view at
// the same size), and a two-sided isometric batch of 100 sheets, the demo plant's sheets in turn, each
// prepared, pictured and added with its drawing's pages (s, and bytes of the PDF a sheet).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QuietLogger.h"
#include "app/Setup.h"
#include "app/StartScene.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/gl/EglHeadlessContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"
#include "engine/text/FontLibrary.h"
#include "interaction/camera/MainCameraController.h"
#include "model/render/ColorControllers.h"
#include "model/render/IScreenshotService.h"
#include "output/screenshots/TwoSidedISOBuilder.h"
#include "pid/repositories/DrawingRepository.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"
#include "trees/ObjectTypeRegistry.h"

namespace {

using namespace qzr;
using Clock = std::chrono::steady_clock;

// The limit holds for one wait, not for the whole run: RunFrames starts its clock anew on every
// call, so a batch of 100 sheets gets this much time for each sheet.
constexpr auto kTimeout = std::chrono::seconds(1800);

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Drives the program's frame loop until `done` holds. The condition is asked before the first
// frame, so a wait whose condition is already met runs no frame and returns true at once. The
// clock is read only between frames, so a long frame is finished before the limit takes effect;
// false means that the time ran out first.
bool RunFrames(core::ExecutionController& jobs, const std::function<bool()>& done) {
    const auto start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > kTimeout) {
            return false;
        }
        engine::Application::Frame(jobs);
    }
    return true;
}

// The order of the members is the order of lifetimes. They are destroyed from the last to the
// first, so the scene goes before the fonts, the kinds and the executor it was created with, and
// the OpenGL context goes after all of them. A new member that the scene uses belongs above
// `scene`.
struct Program {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "qzr-printing-bench";
    std::unique_ptr<engine::gl::EglHeadlessContext> context;
    // The job executor and the kinds of tree objects of the run, which outlive its scene.
    core::ExecutionController jobs;
    trees::ObjectTypeRegistry kinds;
    // The fonts of the run, which every text of its scene takes its faces from; they outlive the scene.
    engine::FontLibrary fonts;
    app::StartScene scene;
    // Borrowed from the instance locator, not owned; null until Start has created the scene and
    // looked it up.
    const app::Setup* setup = nullptr;

    // The demo plant loaded and at rest; false (with the reason) when it cannot be.
    bool Start(std::string& error) {
        // Only a failure to create the context is turned into a reason here; an exception from a
        // later step leaves Start.
        try {
            context = std::make_unique<engine::gl::EglHeadlessContext>();
        } catch (const std::exception&) {
            error = "no headless OpenGL";
            return false;
        }
        // The folder has a fixed name, so files left by a run that ended without the destructor
        // are cleared before the package is written. A folder that does not exist is no error for
        // remove_all.
        std::filesystem::remove_all(folder);
        testing::SamplePackage::Write(testing::SamplePlant::Build(), folder);
        // The offscreen target and the scene renderer are set up, and the project path is stored,
        // before the start scene is created. The 1280 x 800 here is the size of the view's target;
        // the screenshots state their own size in their parameters.
        engine::Screen::setOffscreenTarget(std::make_shared<engine::RenderTexture>(1280, 800, 24, 1));
        engine::SceneRenderer::Install();
        core::Globals::LoadedProjectPath = folder.string() + "/";
        scene = app::CreateStartScene(kinds, jobs, fonts);
        setup = core::InstanceLocator::Resolve<app::Setup>();
        // The wait ends on a failed load as well, so that a failure does not use up the whole time
        // limit. RunFrames then returns true too, which is why the state is asked once more after
        // it. Loaded alone does not end the wait: the setup must also be settled, so that
        // streaming still under way does not count towards the first measurement.
        if (setup == nullptr ||
            !RunFrames(jobs,
                       [&] {
                           return setup->State() == app::Setup::LoadState::Failed ||
                                  (setup->State() == app::Setup::LoadState::Loaded && setup->IsSettled());
                       }) ||
            setup->State() != app::Setup::LoadState::Loaded) {
            error = "the plant did not load";
            return false;
        }
        return true;
    }
    // This body runs before the members are destroyed, so the folder is removed while the scene
    // still exists.
    ~Program() { std::filesystem::remove_all(folder); }

    // Seconds until the screenshot's bytes arrive; `bytes` gets their number.
    double Screenshot(model::render::ScreenshotParameters parameters, std::size_t& bytes) {
        auto* screenshots = core::InstanceLocator::Resolve<model::render::IScreenshotService>();
        // The callback writes into this local by reference, so the function has to stay in its
        // wait until the result has arrived.
        std::vector<std::uint8_t> picture;
        const auto start = Clock::now();
        core::ExecutionController::StartRoutine(screenshots->TakeScreenshot(
            [&picture](std::vector<std::uint8_t> result) { picture = std::move(result); },
            std::move(parameters)));
        // The routine advances only while frames run, so the time returned includes the frames
        // drawn meanwhile. An empty picture counts as not yet arrived; `bytes` is therefore 0 only
        // if the wait ran out.
        RunFrames(jobs, [&] { return !picture.empty(); });
        bytes = picture.size();
        return Seconds(Clock::now() - start);
    }
};

// Starts the program on the first call and hands the same one to later benchmarks. The three
// statics are initialised in this order, and `error` has to exist before Start writes to it. The
// outcome is kept: a failed start is not tried again, and each caller is skipped with the same
// reason, so callers check error_occurred() before they use the program.
Program& TheProgram(benchmark::State& state) {
    static Program program;
    static std::string error;
    static const bool started = program.Start(error);
    if (!started) {
        state.SkipWithError(error.c_str());
    }
    return program;
}

// The benchmark's own time covers both captures and the settling after them, so the two durations
// are measured separately and reported as counters.
void BM_HighDetailScreenshotAt4K(benchmark::State& state) {
    Program& program = TheProgram(state);
    if (state.error_occurred()) {
        return;
    }
    model::render::ScreenshotParameters parameters;
    parameters.Width = 3840;
    parameters.Height = 2160;
    double detailed = 0;
    double simple = 0;
    std::size_t detailedBytes = 0;
    std::size_t simpleBytes = 0;
    for (auto _ : state) {
        simple = program.Screenshot(parameters, simpleBytes);
        // A copy, so that `parameters` stays a plain capture for the simple picture of a further
        // iteration.
        model::render::ScreenshotParameters best = parameters;
        best.ModelInBestQuality = true;
        detailed = program.Screenshot(best, detailedBytes);
        // Loading every part at level 0 disturbs the streaming; waiting here lets whatever is
        // measured next begin from a scene at rest.
        RunFrames(program.jobs, [&] { return program.setup->IsSettled(); });
    }
    std::printf(
        "screenshot of the demo plant at 3840 x 2160: %.2f s at full detail (%zu bytes of JPEG); "
        "a simple capture of the same view %.2f s (%zu bytes)\n",
        detailed, detailedBytes, simple, simpleBytes);
    state.counters["full_detail_s"] = detailed;
    state.counters["simple_s"] = simple;
}
BENCHMARK(BM_HighDetailScreenshotAt4K)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IsometricBatchOf100Sheets(benchmark::State& state) {
    Program& program = TheProgram(state);
    if (state.error_occurred()) {
        return;
    }
    auto* drawings = core::InstanceLocator::Resolve<pid::DrawingRepository>();
    // The null check comes first because the condition of the wait dereferences the repository.
    if (drawings == nullptr || !RunFrames(program.jobs, [&] { return drawings->IsReady(); })) {
        state.SkipWithError("the drawings did not load");
        return;
    }
    std::vector<pid::DrawingSheetData> sheets;
    for (const auto& drawing : drawings->GetDrawings()) {
        // The file name is tested before anything else because the path of the PDF below is built
        // from it. Drawings without objects are left out, and so are those whose PDF is not on
        // disk.
        if (drawing->FileName && !drawings->GetObjectIds(*drawing).empty()) {
            pid::DrawingSheetData data(drawing, drawing->OriginalOrCurrentFileName());
            data.SelectionIds = drawings->GetObjectIds(*drawing);
            data.PdfFilePath =
                (program.folder / "Data" / "drawings" / (*drawing->FileName + ".pdf")).string();
            if (std::filesystem::exists(data.PdfFilePath)) {
                sheets.push_back(std::move(data));
            }
        }
    }
    if (sheets.empty()) {
        state.SkipWithError("the demo plant has no sheets with objects");
        return;
    }
    // The batch goes round the sheets found until it has this many. With 8 different sheets,
    // number 8 takes index 0 again, and 100 sheets are 12 full rounds and 4 more.
    constexpr int Sheets = 100;
    const std::filesystem::path pdf = program.folder / "iso-batch.pdf";
    double seconds = 0;
    std::uintmax_t bytes = 0;
    // Each sheet logs its fitting and its page.
    const bench::ScopedQuietLogger quiet;
    for (auto _ : state) {
        // The services are moved into the builder, so each iteration fills a new set. The scene's
        // three entries are given by position and must follow the order of the struct's members.
        output::TwoSidedISOServices services{program.scene.MainCamera,
                                             program.scene.Selection,
                                             program.scene.Fitting,
                                             {},
                                             {},
                                             nullptr,
                                             {},
                                             {}};
        services.GuiState = core::GuiStateHandler::Instance();
        // The lookup runs when the builder calls the function, not when the services are filled
        // in.
        services.Highlights = [] {
            return core::InstanceLocator::Resolve<model::render::BackgroundColorController>();
        };
        services.Screenshots = [] {
            return core::InstanceLocator::Resolve<model::render::IScreenshotService>();
        };
        output::TwoSidedISOBuilder builder(std::move(services));
        const auto start = Clock::now();
        builder.StartPdf(pdf.string());
        for (int i = 0; i < Sheets; ++i) {
            bool done = false;
            // Wraps AddSheet so that `done` is set after its last step. The captures live in the
            // lambda object and not in the coroutine's frame, so `run` and `done` must outlive the
            // routine; the wait at the end of the loop body keeps them in scope. The sheet is a
            // parameter by value and lives in the frame.
            auto run = [&builder, &done](pid::DrawingSheetData sheet) -> core::Routine {
                core::Routine add = builder.AddSheet(std::move(sheet), {});
                // Yielding after each step gives control back to the executor, so frames run
                // between the steps of a sheet.
                while (add.Step()) {
                    co_yield nullptr;
                }
                done = true;
            };
            // The sheet is copied out of the list, since a later round needs it again.
            core::ExecutionController::StartRoutine(run(sheets[static_cast<std::size_t>(i) % sheets.size()]));
            // One sheet is finished before the next is started, so the pages are added in turn.
            RunFrames(program.jobs, [&] { return done; });
        }
        builder.FinishPDF({});
        seconds = Seconds(Clock::now() - start);
        bytes = std::filesystem::file_size(pdf);
    }
    std::printf(
        "two-sided isometric batch of %d sheets (%zu different ones): %.1f s, %.2f s a sheet; "
        "%ju bytes, %ju bytes a sheet\n",
        Sheets, sheets.size(), seconds, seconds / Sheets, bytes, bytes / Sheets);
    state.counters["batch_s"] = seconds;
    state.counters["bytes_per_sheet"] = static_cast<double>(bytes / Sheets);
}
BENCHMARK(BM_IsometricBatchOf100Sheets)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
