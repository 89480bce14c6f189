#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "math/tracer/Tracer.h"

namespace {

using qzr::math::Tracer;

// A line drawing like those made from the 3D view after thickening: outlines of rectangles and
// circles a few pixels wide, most of the picture background.
std::vector<std::uint32_t> LineDrawing(int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0x00FFFFFFu);
    const auto set = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            pixels[x + static_cast<std::size_t>(y) * width] = 0xFF202020u;
        }
    };
    const int cell = 128;
    for (int cy = 0; cy + cell <= height; cy += cell) {
        for (int cx = 0; cx + cell <= width; cx += cell) {
            // A frame with a circle inside, three pixels wide.
            for (int t = 0; t < 3; ++t) {
                for (int i = 8; i < cell - 8; ++i) {
                    set(cx + i, cy + 8 + t);
                    set(cx + i, cy + cell - 9 - t);
                    set(cx + 8 + t, cy + i);
                    set(cx + cell - 9 - t, cy + i);
                }
            }
            const double r = 30.0 + (cx / cell + cy / cell) % 20;
            for (int y = cy; y < cy + cell; ++y) {
                for (int x = cx; x < cx + cell; ++x) {
                    const double d = std::hypot(x + 0.5 - (cx + cell / 2), y + 0.5 - (cy + cell / 2));
                    if (d >= r && d < r + 3) {
                        set(x, y);
                    }
                }
            }
        }
    }
    return pixels;
}

void BM_TraceLineDrawing(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    Tracer tracer(LineDrawing(width, height), width, height);
    tracer.SetColor();
    std::size_t segments = 0;
    for (auto _ : state) {
        tracer.Trace();
        segments = 0;
        for (const auto& curve : tracer.CurveList) {
            segments += curve.size();
        }
        benchmark::DoNotOptimize(segments);
    }
    state.counters["outlines"] = static_cast<double>(tracer.CurveList.size());
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(width) * height,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TraceLineDrawing)->Args({1024, 1024})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

// Choosing the foreground of one colour group before each trace.
void BM_SetColor(benchmark::State& state) {
    Tracer tracer(LineDrawing(1024, 1024), 1024, 1024);
    for (auto _ : state) {
        tracer.SetColor(0xFF202020u);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetColor)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
