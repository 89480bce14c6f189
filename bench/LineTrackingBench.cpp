// One line-tracking step on a plant of 1,000,000 objects in the running program (headless OpenGL, the
// start-up of `qzrviewer --offscreen`, streaming at rest): the step an arrow click takes, from the call until
// its search ends. It visits one piece of pipe: the octree around the piece's bounds, the rims of the
// procedural parts found there (read from the loaded shapes or requested from the mesh repository), the
// check of each rim pair and the arrows with their zoom positions (which look one piece further). The
// figure is the median over the pieces of one line, after the line was tracked once in full (as the toggle
// does before the user clicks an arrow), each piece stepped twice; the frames it took are printed beside.
// The package is the cached sample plant of 10^6 objects (written on first use, see CachedSamplePackage.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CachedSamplePackage.h"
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
#include "interaction/camera/MainCameraController.h"
#include "model/elements/MasterElementStorage.h"
#include "tools/ToolsInstaller.h"
#include "tools/analysis/LineTracking.h"

namespace {

using namespace qzr;
using bench::Clock;
using bench::Ms;

bool RunFrames(const std::function<bool()>& done, Clock::duration timeout = std::chrono::seconds(900)) {
    return bench::RunFrames(done, timeout);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

struct Step {
    double Ms = 0;
    int Frames = 0;
};

// One arrow-click step from `element`, to the end of its search.
Step Track(tools::LineTrackingController& tracking, const model::elements::ElementIdentifier& element,
           const math::types::Vector3& zoom) {
    Step step;
    const auto start = Clock::now();
    tracking.StartLineTracking(element, zoom, {0.0F, 0.0F}, 0.0F, false);
    RunFrames([&] {
        if (!tracking.IsSearching()) {
            return true;
        }
        ++step.Frames;
        return false;
    });
    step.Ms = Ms(Clock::now() - start);
    return step;
}

void BM_LineTrackingStepOnAMillionObjects(benchmark::State& state) {
    const std::filesystem::path folder = bench::CachedSamplePackage(1'000'000);
    const std::unique_ptr<engine::gl::EglHeadlessContext> context = bench::HeadlessContext();
    if (!context) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    interaction::MainCameraController* camera =
        bench::StartLoadedPlant(folder, 1280, 800, std::chrono::seconds(900));
    if (camera == nullptr) {
        state.SkipWithError("the plant did not load");
        return;
    }
    auto* tracking = core::InstanceLocator::Resolve<tools::LineTrackingController>();
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    if (tracking == nullptr || master == nullptr) {
        state.SkipWithError("no line tracking");
        return;
    }
    // A piece of pipe with a connection: the start of a line.
    std::optional<model::elements::ElementIdentifier> start;
    tools::ModelLineTrackingCircles circles(tools::ProgramLineTrackingModel());
    int looked = 0;
    for (const auto& element : master->AllThreeDElements()) {
        if (++looked > 5000) {
            break;
        }
        std::vector<math::Circle3D> own;
        tools::LineTrackingNeighbors neighbors;
        core::Routine routine = circles.GetCirclesToCheck(element, own, neighbors);
        RunFrames([&] { return !routine.Step(); });
        if (own.size() == 2 && !neighbors.empty()) {
            bool touching = false;
            for (const auto& [id, theirs] : neighbors) {
                for (const auto& a : own) {
                    for (const auto& b : theirs) {
                        touching = touching || (a.Translation - b.Translation).Magnitude() < 0.01;
                    }
                }
            }
            if (touching) {
                start = element;
                break;
            }
        }
    }
    if (!start) {
        state.SkipWithError("no connected pipe in the plant");
        return;
    }
    // The line from there, tracked once in full, gives the pieces to step through.
    tracking->StartLineTracking(*start, camera->Position(), {0.0F, 0.0F}, 0.0F, true);
    RunFrames([&] { return !tracking->IsSearching(); });
    std::vector<model::elements::ElementIdentifier> pieces(tracking->Affected.begin(),
                                                           tracking->Affected.end());
    std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.Id() < b.Id(); });
    if (pieces.size() > 40) {
        pieces.resize(40);
    }
    std::vector<double> cold;
    std::vector<double> warm;
    std::vector<int> frames;
    std::vector<int> warmFrames;
    for (auto _ : state) {
        for (const auto& piece : pieces) {
            const Step first = Track(*tracking, piece, camera->Position());
            const Step again = Track(*tracking, piece, camera->Position());
            cold.push_back(first.Ms);
            warm.push_back(again.Ms);
            frames.push_back(first.Frames);
            warmFrames.push_back(again.Frames);
        }
    }
    std::printf(
        "one line-tracking step (an arrow click: one piece, its rims, neighbours and arrows) on %zu objects: "
        "%.2f ms median, %d to %d frames (%zu pieces of a line of %zu; the first of the two %.2f ms median, "
        "%d to %d "
        "frames; slowest %.2f ms)\n",
        std::size_t{1'000'000}, Median(warm),
        warmFrames.empty() ? 0 : *std::min_element(warmFrames.begin(), warmFrames.end()),
        warmFrames.empty() ? 0 : *std::max_element(warmFrames.begin(), warmFrames.end()), pieces.size(),
        tracking->Affected.size(), Median(cold),
        frames.empty() ? 0 : *std::min_element(frames.begin(), frames.end()),
        frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end()),
        cold.empty() ? 0.0 : *std::max_element(cold.begin(), cold.end()));
    state.counters["step_ms"] = Median(warm);
    state.counters["first_step_ms"] = Median(cold);
}
BENCHMARK(BM_LineTrackingStepOnAMillionObjects)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
