// One frame of the 3D view's interaction while the user orbits and zooms: the input back-end's frame, the
// event system's pointer events, the gesture and the camera controller's move and idleness check. Nanoseconds
// per frame with 10^3 and 10^6 model elements loaded (registered as the model's element storage); the
// frame does not touch the elements, so the two figures should match.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "QuietLogger.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/time/Time.h"
#include "engine/Application.h"
#include "engine/input/ScriptedInputProvider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/InteractionRig.h"
#include "interaction/camera/MainCameraController.h"
#include "model/elements/ElementStorage.h"

namespace {

using namespace qzr;

class StepClock final : public core::IClock {
public:
    double Now() const override { return now; }
    double now = 0.0;
};

std::shared_ptr<model::elements::ElementStorage> MakeElements(int count) {
    auto parts =
        std::make_shared<std::vector<model::streaming::PartInfoData>>(static_cast<std::size_t>(count));
    std::vector<model::elements::ElementData> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const core::Guid guid =
            core::Guid::FromHalves(static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ULL, 7);
        (*parts)[static_cast<std::size_t>(i)].Bounds =
            math::types::Bounds({float(i % 100), 0, float(i / 100)}, {1, 1, 1});
        rows.emplace_back(guid, i, 1, u'/');
    }
    return std::make_shared<model::elements::ElementStorage>(
        std::move(rows), parts, std::make_shared<const std::vector<model::streaming::PartLodInfo>>(),
        std::nullopt, std::nullopt);
}

void BM_InteractionFrame(benchmark::State& state) {
    StepClock clock;
    core::Time::SetClock(&clock);
    {
        core::ExecutionController executor;
        core::GuiStateHandler guiState;
        const auto elements = MakeElements(static_cast<int>(state.range(0)));
        core::InstanceLocator::RegisterInstance<model::elements::ElementStorage>(elements, true);
        interaction::InteractionRig rig;
        engine::Scene scene;
        engine::Screen::SetSize(1280, 720);
        engine::SceneObject* eye = engine::SceneObject::Create("Main Camera");
        auto* camera = eye->AddComponent<engine::Camera>();
        rig = interaction::AddInteraction(*camera);
        engine::ScriptedInputProvider input;
        {
            // The camera's set-up is logged, once for each of the benchmark's runs.
            const bench::ScopedQuietLogger quiet;
            rig.Camera->SetupCamera(math::types::Bounds({50, 0, 5000}, {100, 10, 10000}));
        }
        input.MoveMouse({640, 360});
        clock.now += 1.0;
        engine::Application::Frame(executor);
        input.PressMouseButton(0);
        float x = 640;
        for (auto _ : state) {
            x = x > 900 ? 400 : x + 3;
            input.MoveMouse({x, 360});
            input.Scroll({0, 0.1F});
            clock.now += 1.0 / 60.0;
            engine::Application::Frame(executor);
        }
        benchmark::DoNotOptimize(rig.Camera->Position());
    }
    core::InstanceLocator::ClearAll();
    core::InitializationObserver::Clear();
    core::Time::SetClock(nullptr);
    state.SetLabel(std::to_string(state.range(0)) + " elements");
}
BENCHMARK(BM_InteractionFrame)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
