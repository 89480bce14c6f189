// A P&ID sheet of 10,000 elements in a sheet view on the headless OpenGL context, drawn by its orthographic
// camera into a 1280 × 720 render texture as the sheet's tab shows it: the time from the sheet's bytes to
// the first finished picture (reading, building the view's elements and drawing), and the frame time of a
// pan over the whole sheet fitted to the view once the view's start-up routines have ended (the camera
// moves a little each frame, the elements stay), and the same pan over a sheet with crossings whose line
// gaps are open against closed. The sheet's elements draw in combined meshes; the pan is measured once more
// with them drawn one by one. Zoom steps that halve or double the view's scale draw the curves with other
// samples: their frame is measured too.
// The figures are printed after the benchmarks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "HeadlessContext.h"
#include "SheetSample.h"
#include "core/jobs/ExecutionController.h"
#include "engine/Application.h"
#include "engine/gl/EglHeadlessContext.h"
#include "engine/gl/GlGraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/CombinedDraws.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontLibrary.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "pid/repositories/SorviPidElementStorage.h"
#include "pid/repositories/SorviPidSketchElementStorage.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidGapHandler.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidReader.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"
#include "testing/core/TestClock.h"

namespace {

using namespace qzr;
using Clock = std::chrono::steady_clock;

constexpr int kElements = 10'000;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A sheet's camera and view on an empty 3D model, as the P&ID viewer makes them for a tab.
class SheetScene {
public:
    SheetScene() {
        engine::Screen::SetSize(kWidth, kHeight);
        model::elements::MasterElementStorage::OwnStorages own;
        own.SorviPidSketch = std::make_shared<pid::SorviPidSketchElementStorage>();
        _threeD = pid::testsupport::MakeMaster({});
        _registry.Register(std::make_shared<model::elements::MasterElementStorage>(
            std::shared_ptr<model::elements::ElementStorage>(_threeD, &_threeD->GetThreeDElementStorage()),
            std::make_shared<pid::SorviPidElementStorage>(), own));
        Camera = engine::SceneObject::Create("SorviPidCamera")->AddComponent<engine::Camera>();
        Camera->setTargetTexture(std::make_shared<engine::RenderTexture>(kWidth, kHeight, 24, 1));
        Camera->setClearFlags(engine::CameraClearFlags::SolidColor);
        Camera->setBackgroundColor(math::types::Color::white);
        Camera->setCullingMask(1 << pid::SorviPidElementHighlighter::SorviPidLayer);
        engine::SceneRenderer::Install();
    }
    ~SheetScene() {
        engine::Application::setRenderer(nullptr);
        _registry.Withdraw();
    }

    // Reads the sheet into a new view, fits it to the picture and draws it until the picture is finished.
    pid::SorviPidView* Open(const std::string& svg) {
        auto drawing = std::make_shared<pid::DrawingElement>();
        drawing->FileName = "PID-BENCH";
        pid::SorviPidView* view = pid::SorviPidView::Instantiate(
            nullptr, drawing, Camera, pid::SheetViewServices(pid::SorviPidStores(_registry.Master()), Fonts));
        view->Reader->LoadSorviPid(std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()));
        view->ZoomHandler->ZoomToFit();
        Frame();
        return view;
    }
    void Frame() {
        engine::Application::Frame(Executor);
        qzr::benchsupport::HeadlessContext()->device()->Finish();
    }

    core::ExecutionController Executor;
    // The faces of the sheet's texts, which outlive them.
    engine::FontLibrary Fonts;
    engine::Scene Scene;
    engine::Camera* Camera = nullptr;

private:
    std::shared_ptr<model::elements::MasterElementStorage> _threeD;
    pid::testsupport::ScopedRegistry _registry;
};

double gOpenMilliseconds = 0;
double gLongestPanFrameMilliseconds = 0;
int gSettleFrames = 0;
double gSettleMilliseconds = 0;
std::size_t gCombinedMeshes = 0;

void BM_SheetLoadAndFirstDraw(benchmark::State& state) {
    if (!qzr::benchsupport::HeadlessContext()) {
        state.SkipWithError("no EGL device");
        return;
    }
    const std::string& svg = benchsupport::Sheet(kElements);
    testing::TestClock clock;
    for (auto _ : state) {
        SheetScene scene;
        const auto start = Clock::now();
        benchmark::DoNotOptimize(scene.Open(svg));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        gOpenMilliseconds = seconds * 1e3;
    }
    state.counters["elements"] = kElements;
}
BENCHMARK(BM_SheetLoadAndFirstDraw)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Pans over the sheet once its routines have ended; `gaps` closes the sheet's line gaps first. Gives the
// mean frame time.
double PanFrames(benchmark::State& state, const std::string& svg, bool gaps, bool settleFigures) {
    testing::TestClock clock;
    SheetScene scene;
    pid::SorviPidView* view = scene.Open(svg);
    // The view builds its elements' colliders in routines over the first frames; the pan comes after.
    const auto settling = Clock::now();
    int settleFrames = 0;
    while (scene.Executor.RoutineCount() > 0 && settleFrames < 100'000) {
        scene.Frame();
        ++settleFrames;
    }
    if (settleFigures) {
        gSettleFrames = settleFrames;
        gSettleMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - settling).count();
    }
    if (gaps) {
        view->GapHandler->FillLineGaps();
        state.counters["closers"] = static_cast<double>(view->ElementContainer->AllGapCloser().size());
        scene.Frame();
    }
    engine::Transform& eye = scene.Camera->transform();
    const math::types::Vector3 start = eye.position();
    // Across a tenth of the fitted view's height each way, a pixel or two a frame.
    const float reach = scene.Camera->orthographicSize() * 0.1F;
    const std::uint64_t builtBefore = engine::CombinedDraws::builtCount();
    std::int64_t frames = 0;
    double longest = 0;
    double total = 0;
    for (auto _ : state) {
        const float t = static_cast<float>(frames % 200) / 100.0F - 1.0F;
        eye.setPosition(start + math::types::Vector3(reach * t, reach * 0.5F * t, 0.0F));
        const auto begin = Clock::now();
        scene.Frame();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        longest = std::max(longest, ms);
        total += ms;
        ++frames;
    }
    if (settleFigures) {
        gLongestPanFrameMilliseconds = longest;
        gCombinedMeshes = engine::CombinedDraws::keptCount();
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["combined_meshes"] = static_cast<double>(engine::CombinedDraws::keptCount());
    state.counters["combined_rebuilds"] =
        static_cast<double>(engine::CombinedDraws::builtCount() - builtBefore);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    return frames > 0 ? total / static_cast<double>(frames) : 0.0;
}

double gGapsOffMilliseconds = 0;
double gGapsOnMilliseconds = 0;
double gZoomStepMilliseconds = 0;
double gPanVertices = 0;
double gZoomedInVertices = 0;

// The vertices the sheet's strokes draw now.
double StrokeVertices(const pid::SorviPidView& view) {
    double vertices = 0;
    for (pid::SorviPidLinePath* path : view.ElementContainer->AllPaths()) {
        vertices += path->GetMesh().vertexCount();
    }
    return vertices;
}

void BM_SheetPanFrame(benchmark::State& state) {
    if (!qzr::benchsupport::HeadlessContext()) {
        state.SkipWithError("no EGL device");
        return;
    }
    PanFrames(state, benchsupport::Sheet(kElements), false, true);
}
BENCHMARK(BM_SheetPanFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames that each halve or double the fitted view's scale, so that every one draws the sheet's curves
// with other samples: the cost of a zoom step past a power of two (most zoom steps cost a pan frame).
void BM_SheetZoomStepFrame(benchmark::State& state) {
    if (!qzr::benchsupport::HeadlessContext()) {
        state.SkipWithError("no EGL device");
        return;
    }
    testing::TestClock clock;
    SheetScene scene;
    pid::SorviPidView* view = scene.Open(benchsupport::Sheet(kElements));
    const float fitted = scene.Camera->orthographicSize();
    gPanVertices = StrokeVertices(*view);
    scene.Camera->setOrthographicSize(fitted / 64.0F);
    scene.Frame();
    gZoomedInVertices = StrokeVertices(*view);
    std::int64_t frames = 0;
    double total = 0;
    for (auto _ : state) {
        scene.Camera->setOrthographicSize(frames % 2 == 0 ? fitted / 2.0F : fitted);
        const auto begin = Clock::now();
        scene.Frame();
        total += std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        ++frames;
    }
    gZoomStepMilliseconds = frames > 0 ? total / static_cast<double>(frames) : 0.0;
    state.counters["stroke_vertices_fitted"] = gPanVertices;
}
BENCHMARK(BM_SheetZoomStepFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

double gOneByOneMilliseconds = 0;

// The same pan with the sheet's elements drawn one by one (no combined meshes), for comparison.
void BM_SheetPanFrameOneByOne(benchmark::State& state) {
    if (!qzr::benchsupport::HeadlessContext()) {
        state.SkipWithError("no EGL device");
        return;
    }
    engine::CombinedDraws::setEnabled(false);
    gOneByOneMilliseconds = PanFrames(state, benchsupport::Sheet(kElements), false, false);
    engine::CombinedDraws::setEnabled(true);
}
BENCHMARK(BM_SheetPanFrameOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same pan over a sheet with a crossing for every tenth element, its gaps open and then closed.
void BM_SheetPanFrameLineGaps(benchmark::State& state) {
    if (!qzr::benchsupport::HeadlessContext()) {
        state.SkipWithError("no EGL device");
        return;
    }
    const bool on = state.range(0) != 0;
    (on ? gGapsOnMilliseconds : gGapsOffMilliseconds) =
        PanFrames(state, benchsupport::SheetWithCrossings(kElements), on, false);
}
BENCHMARK(BM_SheetPanFrameLineGaps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gOpenMilliseconds > 0) {
        std::printf(
            "sheet of %d elements at %d x %d: load and first draw %.0f ms; its routines end %d frames (%.0f "
            "ms) "
            "later; pan frames of at most %.1f ms, its elements drawn in %zu combined meshes\n",
            kElements, kWidth, kHeight, gOpenMilliseconds, gSettleFrames, gSettleMilliseconds,
            gLongestPanFrameMilliseconds, gCombinedMeshes);
    }
    if (gZoomStepMilliseconds > 0) {
        std::printf(
            "its strokes draw %.0f vertices fitted to the view (%.0f with every curve sample, zoomed in); a "
            "zoom step that halves or doubles the scale: frame %.1f ms\n",
            gPanVertices, gZoomedInVertices, gZoomStepMilliseconds);
    }
    if (gOneByOneMilliseconds > 0) {
        std::printf("the same pan with the elements drawn one by one: pan frame %.1f ms\n",
                    gOneByOneMilliseconds);
    }
    if (gGapsOffMilliseconds > 0 && gGapsOnMilliseconds > 0) {
        std::printf(
            "sheet of %d elements with crossings: pan frame %.1f ms with line gaps open, %.1f ms closed; "
            "ratio open/closed %.2f (goal >= 0.8); closed against the 100 ms frame: %.1f ms (goal <= 33 "
            "ms)\n",
            kElements, gGapsOffMilliseconds, gGapsOnMilliseconds, gGapsOffMilliseconds / gGapsOnMilliseconds,
            gGapsOnMilliseconds);
    }
    return 0;
}
