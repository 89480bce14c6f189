// The snap query of a sheet with 10,000 sketch items (closed 20 x 20 outlines of five vertices each,
// spread over a 2000 x 1400 sheet): microseconds per query of the nearest vertex within 12 units at
// random points, as a routing end dragged across the sheet asks it each frame, and milliseconds to build
// the grid over all items' vertices.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "pid/sketch/SnapPoint.h"

namespace {

using qzr::pid::sketch::SnapPointIndex;
using qzr::pid::sketch::Vector2;

constexpr int kItems = 10'000;

std::vector<std::vector<Vector2>> Outlines() {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> x(0, 2000);
    std::uniform_real_distribution<float> y(0, 1400);
    std::vector<std::vector<Vector2>> outlines;
    for (int i = 0; i < kItems; ++i) {
        const Vector2 c{x(random), y(random)};
        outlines.push_back({c + Vector2{-10, 10}, c + Vector2{10, 10}, c + Vector2{10, -10},
                            c + Vector2{-10, -10}, c + Vector2{-10, 10}});
    }
    return outlines;
}

void Fill(SnapPointIndex& index, const std::vector<std::vector<Vector2>>& outlines) {
    index.Clear();
    for (const auto& outline : outlines) {
        index.Add(nullptr, outline);
    }
}

void BM_SnapQuery(benchmark::State& state) {
    const auto outlines = Outlines();
    SnapPointIndex index(12);
    Fill(index, outlines);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> x(0, 2000);
    std::uniform_real_distribution<float> y(0, 1400);
    std::vector<Vector2> points;
    for (int i = 0; i < 4096; ++i) {
        points.push_back({x(random), y(random)});
    }
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const auto hit = index.Query(points[i++ & 4095], 12);
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["items"] = kItems;
    state.counters["vertices"] = static_cast<double>(index.Size());
    state.counters["hit ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_SnapIndexBuild(benchmark::State& state) {
    const auto outlines = Outlines();
    SnapPointIndex index(12);
    for (auto _ : state) {
        Fill(index, outlines);
        benchmark::DoNotOptimize(index.Size());
    }
    state.counters["items"] = kItems;
}

}  // namespace

BENCHMARK(BM_SnapQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapIndexBuild)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
