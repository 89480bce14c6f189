// Automatic labels in the open main window over a plant of 10^3 objects: the mean frame time while the
// camera moves and the streaming settles, with automatic labels on against off (ratio off / on, goal
// >= 0.8), and the time of one relabelling (the nearest objects found, the labels made and spread). The
// 3D view needs OpenGL: without a display the program runs itself again on a virtual X display of its
// own.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "MainWindowBench.h"
#include "WindowBenchMain.h"
#include "annotations/comments/AutomaticLabelingController.h"
#include "app/Setup.h"
#include "app/StartScene.h"
#include "app/ui/MainWindow.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/MainCameraController.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace {

using namespace qzr;
using Clock = std::chrono::steady_clock;
using math::types::Vector3;

struct OpenWindow : bench::MainWindowBench {
    OpenWindow() : MainWindowBench("bench_labels") {
        OpenWrittenPlant("qzr_labels_bench_", testing::SamplePlant::Build(1000));
        if (auto* labels = annotations::AutomaticLabelingController::Instance()) {
            labels->SetSelectedAttributes({"Tag"});
        }
    }
    void SetLabels(bool on) {
        core::GuiStateHandler::Instance()->Set(core::ConfigKey::AutomaticLabeling, on);
        Frames(10);
    }

    // The mean time of a frame while the camera steps along and back: every step redraws the view, and
    // each time the streaming comes to rest the labels are made again.
    double MovingFrameMs(int frames) {
        return MainWindowBench::MovingFrameMs(
            frames, [](int i) { return Vector3(0.0F, 0.0F, 0.05F * static_cast<float>(i % 20)); });
    }
};

OpenWindow& Window() {
    static OpenWindow* open = new OpenWindow();
    return *open;
}

void BM_FrameWithAutomaticLabels(benchmark::State& state) {
    OpenWindow& open = Window();
    double none = 0;
    double labelled = 0;
    std::size_t count = 0;
    for (auto _ : state) {
        open.SetLabels(false);
        none = open.MovingFrameMs(120);
        open.SetLabels(true);
        labelled = open.MovingFrameMs(120);
        count = annotations::AutomaticLabelingController::Instance()->CreatedComments().size();
        open.SetLabels(false);
    }
    const double ratio = none / labelled;
    std::printf(
        "frame with automatic labels on 1000 objects (%zu labels): %.2f ms, without: %.2f ms, ratio %.2f "
        "(goal >= 0.8)\n",
        count, labelled, none, ratio);
    state.counters["none_ms"] = none;
    state.counters["labels_ms"] = labelled;
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_FrameWithAutomaticLabels)->Iterations(1)->Unit(benchmark::kMillisecond);

// One relabelling as the end of the streaming work starts it, the attribute values at hand.
void BM_Relabel(benchmark::State& state) {
    OpenWindow& open = Window();
    open.SetLabels(true);
    auto* labels = annotations::AutomaticLabelingController::Instance();
    attributes::FilteredAttributes values;
    for (const auto id : labels->CalculateNearestObjectsForScreen()) {
        values[id].insert({"Tag", "T" + std::to_string(id.Id())});
    }
    for (auto _ : state) {
        labels->UpdateLabels(values);
    }
    state.counters["objects_in_view"] = static_cast<double>(values.size());
    open.SetLabels(false);
}
BENCHMARK(BM_Relabel)->Unit(benchmark::kMillisecond);

}  // namespace

QZR_WINDOW_BENCHMARK_MAIN();
