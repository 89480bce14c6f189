// The centre of gravity of 10^6 elements: their weight and centre texts parsed into moments, then the total
// and approximated centre over them (each element inside its box, every tenth without a centre). The
// baseline reads the same texts with strtod and sums the weighted centres in one plain loop.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "FixedGeometryTranslation.h"
#include "math/conversions/CoordinateConversions.h"
#include "tools/cog/CenterOfGravity.h"

namespace {

using namespace qzr;
using tools::AttributeTexts;
using tools::ElementAttributeTexts;
using Clock = std::chrono::steady_clock;

// Int32 because the index goes straight into ElementIdentifier; main prints the same constant with
// %d.
constexpr std::int32_t kElements = 1000000;

// The static is filled on the first call and shared by both benchmarks. Each calls this ahead of
// its timed loop, so building a million entries is in no figure.
const ElementAttributeTexts& Elements() {
    static const ElementAttributeTexts elements = [] {
        ElementAttributeTexts all;
        for (std::int32_t i = 0; i < kElements; ++i) {
            AttributeTexts values;
            values.insert({"Uid", "P-" + std::to_string(i)});
            // Weights run from 100 to 999 kg and repeat every 900 elements: element 1234 gets 100
            // + 334, the text "434 kg".
            values.insert({"DryWeight", std::to_string(100 + i % 900) + " kg"});
            if (i % 10 != 0) {
                // X and Y are in metres but Z is in millimetres, so the parser has two length
                // units to deal with. Element 1234 gets X "117.000000 m", Y "133.500000 m" and Z
                // "340 mm".
                values.insert({"Dry CG X", std::to_string((i % 1000) * 0.5) + " m"});
                values.insert({"Dry CG Y", std::to_string((i % 700) * 0.25) + " m"});
                values.insert({"Dry CG Z", std::to_string((i % 300) * 10) + " mm"});
            }
            all.insert({model::elements::ElementIdentifier(i, model::elements::ElementSource::ThreeD),
                        std::move(values)});
        }
        return all;
    }();
    return elements;
}

// The same box serves every element, so it has to hold the whole range of centres written above.
// Widening those ranges means widening this box too.
math::types::Bounds Box(const model::elements::ElementIdentifier&) {
    return math::types::Bounds(math::types::Vector3(250, 10, 85), math::types::Vector3(600, 40, 200));
}

// Mean milliseconds per pass, left here by the two benchmarks for main to print. One that a filter
// leaves out keeps its 0.
double gParseMs = 0;
double gCalculateMs = 0;
double gBaselineMs = 0;

void BM_CenterOfGravity(benchmark::State& state) {
    const bench::ScopedGeometryTranslation translation;
    const ElementAttributeTexts& elements = Elements();
    double parse = 0;
    double calculate = 0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        tools::COGAttributeParserManager manager({tools::COGAttributeConfig::Default()});
        const auto begin = Clock::now();
        const tools::COGItems items = manager.Parse(elements);
        const auto parsed = Clock::now();
        // These are raw pointers taken from the items, so items has to stay in scope until the
        // calculation is over.
        std::vector<tools::MomentOfForce*> moments;
        moments.reserve(items.size());
        for (const auto& item : items) {
            moments.push_back(item->Current());
        }
        // Built anew in each pass, so no total carries over from the one before. Its construction
        // and the gathering of the pointers count towards the calculating time.
        tools::CenterOfGravityService service([](const auto& element) { return std::optional(Box(element)); },
                                              std::nullopt, "");
        service.CalculateCOG(moments);
        benchmark::DoNotOptimize(service.Total.Force);
        parse += std::chrono::duration<double, std::milli>(parsed - begin).count();
        calculate += std::chrono::duration<double, std::milli>(Clock::now() - parsed).count();
        ++runs;
    }
    gParseMs = parse / static_cast<double>(runs);
    gCalculateMs = calculate / static_cast<double>(runs);
}
// The fixed count of three passes also keeps the divisor runs above zero.
BENCHMARK(BM_CenterOfGravity)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Baseline(benchmark::State& state) {
    const ElementAttributeTexts& elements = Elements();
    double total = 0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        double weight = 0;
        double x = 0;
        for (const auto& [element, values] : elements) {
            const auto w = values.find("DryWeight");
            const auto cx = values.find("Dry CG X");
            // An element without a centre adds neither weight nor moment, so the divisor covers
            // only the 900,000 that have one.
            if (w == values.end() || cx == values.end()) {
                continue;
            }
            // strtod stops at the blank before the unit, so "434 kg" reads as 434 and no unit is
            // converted.
            const double kg = std::strtod(w->second->c_str(), nullptr);
            weight += kg;
            x += kg * std::strtod(cx->second->c_str(), nullptr);
        }
        // Using the quotient keeps the compiler from dropping the loop as dead code.
        benchmark::DoNotOptimize(x / weight);
        total += std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        ++runs;
    }
    gBaselineMs = total / static_cast<double>(runs);
}
BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

// Written out in place of BENCHMARK_MAIN because the summary line can only be printed once both
// benchmarks have stored their means.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "centre of gravity of %d elements: %.0f ms (parsing the attribute texts %.0f ms, the total and "
        "approximated centre %.0f ms); baseline (strtod of the weight and X, one weighted sum) %.0f ms\n",
        kElements, gParseMs + gCalculateMs, gParseMs, gCalculateMs, gBaselineMs);
    return 0;
}
