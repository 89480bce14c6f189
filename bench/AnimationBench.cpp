// One frame of an animation of 10^4 objects: each object's colour element is evaluated (its begin,
// duration, colours, key times and target id were read once, before the first frame) and its blended
// colour handed to the object. The baseline blends the same colour texts of the same objects in one
// plain loop with strtoul.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/animation/AnimationPersistenceManager.h"

namespace {

using namespace qzr;
using namespace qzr::tools::animation;

constexpr int kObjects = 10000;

class CountingObjects final : public IObjectColorTarget {
public:
    std::optional<std::int64_t> Find(const core::Guid&) const override { return 1; }
    void SetFillColor(std::int64_t, const std::optional<math::types::Color32>& color) override {
        sum += color ? color->r : 0;
    }
    std::int64_t sum = 0;
};

struct Sample {
    AnimationMap animations;
    std::vector<std::string> values;
};

const Sample& Objects() {
    static const Sample sample = [] {
        Sample s;
        for (int i = 0; i < kObjects; ++i) {
            auto colour =
                std::make_unique<AnimateColor>("0s", std::to_string(5 + i % 20) + "s", 0, Fill::Freeze, 0);
            char text[40];
            std::snprintf(text, sizeof text, "%02X0000FF;0000%02XFF", i % 256, (i * 7) % 256);
            colour->Values = text;
            colour->KeyTimes = "0;1";
            s.values.emplace_back(text);
            Animates list;
            list.Append(std::move(colour));
            s.animations[core::Guid::NewGuid().ToString()] = std::move(list);
        }
        return s;
    }();
    return sample;
}

void AnimationFrame(benchmark::State& state) {
    const auto& sample = Objects();
    CountingObjects objects;
    for (auto _ : state) {
        ObjectAnimationsPlayer::ApplyFrame(core::TimeSpan::FromSeconds(2.5), sample.animations, objects);
    }
    benchmark::DoNotOptimize(objects.sum);
    state.counters["objects"] = kObjects;
}
BENCHMARK(AnimationFrame)->Unit(benchmark::kMillisecond);

void AnimationFrameBaseline(benchmark::State& state) {
    const auto& sample = Objects();
    std::int64_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            const std::string& text = sample.values[static_cast<std::size_t>(i)];
            const unsigned long from = std::strtoul(text.substr(0, 8).c_str(), nullptr, 16);
            const unsigned long to = std::strtoul(text.substr(9, 8).c_str(), nullptr, 16);
            const double w = 2.5 / (5 + i % 20);
            sum += static_cast<std::int64_t>(((from >> 24) & 255) * (1 - w) + ((to >> 24) & 255) * w);
        }
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(AnimationFrameBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
