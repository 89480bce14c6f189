// The PDF export of a P&ID sheet of 10,000 elements: the sheet read into its view on the headless OpenGL
// context (as its tab shows it), then drawn as it is shown into a one-page PDF on cairo's PDF surface,
// all tiles at once. Gives the export's time and the PDF's size per element.
// The figures are printed after the benchmarks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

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
#include "model/elements/MasterElementStorage.h"
#include "pid/export/SheetPdfWriter.h"
#include "pid/export/SorviPidToPdfExecuter.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "pid/repositories/SorviPidElementStorage.h"
#include "pid/repositories/SorviPidSketchElementStorage.h"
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

std::unique_ptr<engine::gl::EglHeadlessContext>& Context() {
    static std::unique_ptr<engine::gl::EglHeadlessContext> context =
        []() -> std::unique_ptr<engine::gl::EglHeadlessContext> {
        try {
            return std::make_unique<engine::gl::EglHeadlessContext>();
        } catch (const std::exception&) {
            return nullptr;
        }
    }();
    return context;
}

double gExportMilliseconds = 0;
double gBytes = 0;
int gTiles = 0;

void BM_SheetPdfExport(benchmark::State& state) {
    if (!Context()) {
        state.SkipWithError("no EGL device");
        return;
    }
    testing::TestClock clock;
    core::ExecutionController executor;
    engine::Scene scene;
    engine::Screen::SetSize(1280, 720);
    model::elements::MasterElementStorage::OwnStorages own;
    own.SorviPidSketch = std::make_shared<pid::SorviPidSketchElementStorage>();
    auto threeD = pid::testsupport::MakeMaster({});
    pid::SorviPidStores::Master() = std::make_shared<model::elements::MasterElementStorage>(
        std::shared_ptr<model::elements::ElementStorage>(threeD, &threeD->GetThreeDElementStorage()),
        std::make_shared<pid::SorviPidElementStorage>(), own);
    auto* camera = engine::SceneObject::Create("SorviPidCamera")->AddComponent<engine::Camera>();
    camera->setTargetTexture(std::make_shared<engine::RenderTexture>(1280, 720, 24, 1));
    camera->setCullingMask(1 << pid::SorviPidElementHighlighter::SorviPidLayer);
    engine::SceneRenderer::Install();
    auto drawing = std::make_shared<pid::DrawingElement>();
    drawing->FileName = "PID-BENCH";
    pid::SorviPidView* view = pid::SorviPidView::Instantiate(nullptr, drawing, camera);
    const std::string& svg = benchsupport::Sheet(kElements);
    view->Reader->LoadSorviPid(std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()));
    view->ZoomHandler->ZoomToFit();
    engine::Application::Frame();
    Context()->device()->Finish();
    const auto parameters = pid::SorviPidToPdfExecuter::CalculatePdfExportParameters(*view->ZoomHandler);
    if (!parameters) {
        state.SkipWithError("the sheet has no size");
        return;
    }
    gTiles = parameters->AmountOfBlocksX * parameters->AmountOfBlocksY;
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::vector<std::uint8_t> pdf = pid::SheetPdfWriter::Write(*view, *parameters);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        gExportMilliseconds = seconds * 1e3;
        gBytes = static_cast<double>(pdf.size());
    }
    state.counters["elements"] = kElements;
    state.counters["bytes_per_element"] = gBytes / kElements;
    engine::Application::setRenderer(nullptr);
    pid::SorviPidStores::Master().reset();
}
BENCHMARK(BM_SheetPdfExport)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gBytes > 0) {
        std::printf(
            "PDF export of a %d-element sheet (%d tiles): %.1f ms, %.0f bytes, %.1f bytes per element\n",
            kElements, gTiles, gExportMilliseconds, gBytes, gBytes / kElements);
    }
    return 0;
}
