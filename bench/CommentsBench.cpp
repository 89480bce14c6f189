// Comment labels in the open main window over the demo plant: the mean frame time while the camera moves,
// with 10^3 labels in view against none (ratio none / labels, goal >= 0.8), and the overlap pass that
// pushes 10^3 crowded labels apart and into the screen (ms). The 3D view needs OpenGL: without a display
// the program runs itself again on a virtual X display of its own.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MainWindowBench.h"
#include "WindowBenchMain.h"
#include "annotations/comments/CommentBehaviour.h"
#include "annotations/comments/CommentManager.h"
#include "annotations/comments/CommentOverlappingPrevention.h"
#include "app/Setup.h"
#include "app/StartScene.h"
#include "app/ui/MainWindow.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/MainCameraController.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace {

using namespace qzr;
using Clock = std::chrono::steady_clock;
using math::types::Vector3;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct OpenWindow : bench::MainWindowBench {
    OpenWindow() : MainWindowBench("bench_comments") {
        OpenWrittenPlant("qzr_comments_bench_", testing::SamplePlant::Build());
    }
    annotations::CommentManager& Comments() {
        return *core::InstanceLocator::Resolve<annotations::CommentManager>();
    }

    // `count` comments at random points of the screen, 10 to 60 units in front of the camera.
    std::vector<annotations::Comments::CommentPtr> Place(int count) {
        const engine::Camera* camera = annotations::CommentBehaviour::ViewCamera(Comments().MainCamera());
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(0.1F, 0.9F), y(0.1F, 0.9F), depth(10.0F, 60.0F);
        std::vector<annotations::Comments::CommentPtr> placed;
        for (int i = 0; i < count; ++i) {
            const float d = depth(random);
            const Vector3 at = camera->ViewportToWorldPoint({x(random), y(random), d});
            annotations::CommentCreation creation;
            creation.Position = at;
            creation.Origin = camera->ViewportToWorldPoint({0.5F, 0.2F, d});
            placed.push_back(
                Comments().CreateComment(core::Guid::NewGuid(), "Label " + std::to_string(i), creation));
        }
        return placed;
    }

    // The mean time of a frame in which the camera moved (the view and every label are drawn again).
    double MovingFrameMs(int frames) {
        return MainWindowBench::MovingFrameMs(
            frames, [](int i) { return Vector3(0.0F, (i % 2 == 0) ? 0.02F : 0.0F, 0.0F); });
    }
};

OpenWindow& Window() {
    static OpenWindow* open = new OpenWindow();
    return *open;
}

void BM_FrameWithCommentLabels(benchmark::State& state) {
    OpenWindow& open = Window();
    double none = 0;
    double labels = 0;
    for (auto _ : state) {
        open.Comments().ResetComments(false);
        none = open.MovingFrameMs(60);
        open.Place(1000);
        labels = open.MovingFrameMs(60);
        open.Comments().ResetComments(false);
    }
    const double ratio = none / labels;
    std::printf("frame with 1000 comment labels: %.2f ms, without: %.2f ms, ratio %.2f (goal >= 0.8)\n",
                labels, none, ratio);
    state.counters["none_ms"] = none;
    state.counters["labels_ms"] = labels;
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_FrameWithCommentLabels)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OverlapPassOverCommentLabels(benchmark::State& state) {
    OpenWindow& open = Window();
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        open.Comments().ResetComments(false);
        const auto placed = open.Place(1000);
        open.Frames(1);
        state.ResumeTiming();
        const auto start = Clock::now();
        annotations::CommentOverlappingPrevention().UpdateCommentPosition(placed,
                                                                          open.Comments().MainCamera());
        ms = Since(start);
    }
    std::printf("overlap pass over 1000 labels: %.0f ms\n", ms);
    state.counters["pass_ms"] = ms;
    open.Comments().ResetComments(false);
}
BENCHMARK(BM_OverlapPassOverCommentLabels)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

QZR_WINDOW_BENCHMARK_MAIN()
