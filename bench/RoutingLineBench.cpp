// A routing line's redraw while its end is dragged across a sheet that holds 10,000 sketch items: one
// frame of the sheet per pointer step, the line rebuilt to the new end (milliseconds per frame; the goal
// is at most 16 ms). Beside it, the nearest-segment query the line's drawing runs for the pointer over a
// line of 10,000 segments (microseconds).
#include <benchmark/benchmark.h>

#include <vector>

#include "pid/sketch/RoutingItem.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchTestSupport.h"

namespace {

using namespace qzr;
using namespace qzr::pid::sketch;

constexpr int kItems = 10'000;

void BM_RoutingLineEndDrag(benchmark::State& state) {
    testsupport::OpenSheet sheet;
    SketchController* controller = SketchController::GetController(sheet.view);
    for (int i = 0; i < kItems; ++i) {
        const SketchItemType type = i % 2 == 0 ? SketchItemType::Rectangle : SketchItemType::Circle;
        controller->MakeSketchItem(type, {static_cast<float>(i % 100) * 2.0F, static_cast<float>(i / 100)});
    }
    auto descriptor = SketchItemFactory::CreateStandardDescriptor<RoutingDescriptor>(SketchItemType::Routing);
    descriptor->Position = {5, 5};
    descriptor->Vertices = std::vector<Vector2>{{0, 0}, {10, 0}};
    auto* line = SketchItemFactory::CreateSketchItem<RoutingItem>(*descriptor);
    sheet.Frames(2);
    int step = 0;
    for (auto _ : state) {
        const float x = 10.0F + static_cast<float>(step++ % 180);
        line->Resize(std::vector<Vector2>{{0, 0}, {x, 0}, {x, 40.0F}}, false);
        sheet.Frames(1);
    }
    state.counters["items"] = kItems;
}

void BM_NearestSegmentQuery(benchmark::State& state) {
    std::vector<Vector2> run;
    for (int i = 0; i <= kItems; ++i) {
        run.push_back({static_cast<float>(i / 2 + (i % 2)) * 3.0F, static_cast<float>(i / 2) * 3.0F});
    }
    float y = 0.0F;
    for (auto _ : state) {
        y += 0.37F;
        benchmark::DoNotOptimize(RoutingItem::FindPlaceSegment({y, y + 1.0F}, run));
    }
    state.counters["segments"] = kItems;
}

}  // namespace

BENCHMARK(BM_RoutingLineEndDrag)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_NearestSegmentQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
