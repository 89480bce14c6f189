// The PDF export of a P&ID sheet of 10,000 elements: the sheet read into its view on the headless OpenGL
// context (as its tab shows it), then drawn as it is shown into a one-page PDF on cairo's PDF surface,
// all tiles at once, without and with a legend of 20 rows on it. Gives the export's time and the PDF's size
// per element.
// The figures are printed after the benchmarks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "HeadlessContext.h"
#include "SheetSample.h"
#include "core/jobs/ExecutionController.h"
#include "engine/Application.h"
#include "engine/gl/EglHeadlessContext.h"
#include "engine/gl/GlGraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontLibrary.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/annotate/LegendItem.h"
#include "pid/annotate/LegendManager.h"
#include "pid/export/SheetPdfWriter.h"
#include "pid/export/SorviPidToPdfExecuter.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "pid/repositories/SorviPidElementStorage.h"
#include "pid/repositories/SorviPidSketchElementStorage.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidReader.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"
#include "testing/core/TestClock.h"

namespace {

using namespace qzr;
using Clock = std::chrono::steady_clock;

constexpr int kElements = 10'000;

constexpr int kLegendRows = 20;

// Per variant (0: the sheet alone, 1: with its legend).
double gExportMilliseconds[2] = {0, 0};
// Stays zero for a variant that did not run, which main takes as the sign to leave out its line.
double gBytes[2] = {0, 0};
int gTiles = 0;

// The argument selects the variant and also indexes the result arrays, so it must be 0 or 1.
// Sheet, view and legend are set up once before the loop; only the writing of the PDF is timed.
void BM_SheetPdfExport(benchmark::State& state) {
    if (!qzr::benchsupport::HeadlessContext()) {
        state.SkipWithError("no EGL device");
        return;
    }
    testing::TestClock clock;
    core::ExecutionController executor;
    engine::FontLibrary fonts;
    engine::Scene scene;
    // The same 1280 by 720 as the camera's render target below, so that screen and target agree
    // when the sheet is zoomed to fit.
    engine::Screen::SetSize(1280, 720);
    model::elements::MasterElementStorage::OwnStorages own;
    // The sheet's sketch elements get a store of their own here; the legend variant initializes it
    // for the drawing before it adds a legend.
    own.SorviPidSketch = std::make_shared<pid::SorviPidSketchElementStorage>();
    auto threeD = pid::testsupport::MakeMaster({});
    pid::testsupport::ScopedRegistry registry(std::make_shared<model::elements::MasterElementStorage>(
        std::shared_ptr<model::elements::ElementStorage>(threeD, &threeD->GetThreeDElementStorage()),
        std::make_shared<pid::SorviPidElementStorage>(), own));
    // New legend rows go on the benchmark's sheet.
    std::optional<pid::sketch::ScopedSketchItemServices> services;
    auto* camera = engine::SceneObject::Create("SorviPidCamera")->AddComponent<engine::Camera>();
    camera->setTargetTexture(std::make_shared<engine::RenderTexture>(1280, 720, 24, 1));
    // A mask with a single bit set: the camera draws the layer of the P&ID sheet and no other.
    camera->setCullingMask(1 << pid::SorviPidElementHighlighter::SorviPidLayer);
    engine::SceneRenderer::Install();
    auto drawing = std::make_shared<pid::DrawingElement>();
    drawing->FileName = "PID-BENCH";
    const pid::SorviPidStores stores(registry.Master());
    pid::SorviPidView* view =
        pid::SorviPidView::Instantiate(nullptr, drawing, camera, pid::SheetViewServices(stores, fonts));
    const std::string& svg = benchsupport::Sheet(kElements);
    // The span looks at the string's own bytes without copying them; svg is a reference to the
    // sample sheet, and its text must stay in place during the call.
    view->Reader->LoadSorviPid(std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()));
    const int withLegend = static_cast<int>(state.range(0));
    if (withLegend != 0) {
        // The legend needs its preparation in this order: the factory registered, the sketch store
        // initialized for this drawing, and the services pointed at the stores and the view. Only
        // then are the rows created.
        pid::annotate::LegendFactory::Register();
        stores.SketchElements()->InitializeDrawings({drawing});
        services.emplace();
        (*services)->Stores = stores;
        (*services)->CurrentView = [view] { return view; };
        std::vector<pid::annotate::LegendEntry> entries;
        for (int i = 0; i < kLegendRows; ++i) {
            // Each row gets its own text and colour: row 0 is "DIAMETER=100" with a first colour
            // component of 0, row 19 is "DIAMETER=119" with 0.95.
            entries.push_back(
                {"DIAMETER=" + std::to_string(100 + i), math::types::Color(i / 20.0F, 0.5F, 1, 1), true});
        }
        auto& legends = pid::annotate::SorviPidLegendManager::Instance();
        legends.CreateLegendItems(*view, pid::annotate::LegendType::DisplayStyle, entries,
                                  legends.GetDefaultPosition(*view), true);
    }
    // The PDF shows the sheet as the view does, so the zoom is set and one frame run before the
    // export parameters are worked out.
    view->ZoomHandler->ZoomToFit();
    engine::Application::Frame(executor);
    // Called ahead of the loop, so that finishing the frame's drawing is not part of the first
    // export's time.
    qzr::benchsupport::HeadlessContext()->device()->Finish();
    const auto parameters = pid::SorviPidToPdfExecuter::CalculatePdfExportParameters(*view);
    // No parameters means there is nothing to export; the benchmark ends before the loop and its
    // results stay zero.
    if (!parameters) {
        state.SkipWithError("the sheet has no size");
        return;
    }
    // Blocks across times blocks down: a grid of 3 by 2 gives 6 tiles.
    gTiles = parameters->AmountOfBlocksX * parameters->AmountOfBlocksY;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The PDF comes back as bytes in memory, so no file is written within the measured time.
        // Its size is taken after the clock has stopped.
        const std::vector<std::uint8_t> pdf = pid::SheetPdfWriter::Write(*view, *parameters);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        // Overwritten on each pass, so main prints the figure of the last iteration, while the
        // benchmark's own table reports the mean of the three.
        gExportMilliseconds[withLegend] = seconds * 1e3;
        gBytes[withLegend] = static_cast<double>(pdf.size());
    }
    state.counters["elements"] = kElements;
    // For instance, a PDF of 1,500,000 bytes over 10,000 elements gives 150 bytes per element.
    state.counters["bytes_per_element"] = gBytes[withLegend] / kElements;
    // Taken down in reverse: first the services, whose callback holds the view and whose stores
    // come from the registry, then the renderer, and last the registry. The second variant then
    // sets up its own.
    services.reset();
    engine::Application::setRenderer(nullptr);
    registry.Withdraw();
}
// Registers the sheet alone first and then the sheet with its legend, three timed exports each.
BENCHMARK(BM_SheetPdfExport)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int withLegend : {0, 1}) {
        // A variant left out by a filter, or skipped for want of an EGL device, has no bytes and
        // gets no line.
        if (gBytes[withLegend] > 0) {
            std::printf(
                "PDF export of a %d-element sheet%s (%d tiles): %.1f ms, %.0f bytes, %.1f bytes per "
                "element\n",
                kElements, withLegend != 0 ? " with a 20-row legend" : "", gTiles,
                gExportMilliseconds[withLegend], gBytes[withLegend], gBytes[withLegend] / kElements);
        }
    }
    return 0;
}
