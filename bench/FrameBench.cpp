// Cost of the engine's frame loop: an empty frame, and a frame whose scene holds 10,000 objects that each
// carry a component with an Update.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/Application.h"
#include "engine/scene/Scene.h"
#include "testing/core/TestClock.h"

namespace {

using qzr::engine::Application;
using qzr::engine::Component;
using qzr::engine::Scene;
using qzr::engine::SceneObject;

class Counter final : public Component {
public:
    std::int64_t updates = 0;

protected:
    void Update() override { ++updates; }
};

void BM_EmptyFrame(benchmark::State& state) {
    qzr::testing::TestClock clock;
    Scene scene;
    for (auto _ : state) {
        clock.Advance(1.0 / 60.0);
        Application::Frame(nullptr);
    }
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWithUpdatingObjects(benchmark::State& state) {
    qzr::testing::TestClock clock;
    Scene scene;
    const auto count = static_cast<int>(state.range(0));
    Counter* last = nullptr;
    for (int i = 0; i < count; ++i) {
        last = SceneObject::Create("Object " + std::to_string(i))->AddComponent<Counter>();
    }
    Application::Frame(nullptr);  // the Start calls
    for (auto _ : state) {
        clock.Advance(1.0 / 60.0);
        Application::Frame(nullptr);
    }
    benchmark::DoNotOptimize(last->updates);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithUpdatingObjects)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
