// Reading P&ID sheets of 10,000 and 100,000 elements (sheets read per second), against pugixml parsing the
// same bytes into its document tree, which the reader does first; and the flattening of the sheet's paths
// into line segments (segments per second). After the benchmarks, the read times and their ratio to the
// parse alone are printed.

#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "SheetSample.h"
#include "pid/vector/SvgReader.h"

namespace {

namespace Lintava = qzr::pid::Lintava;

using qzr::benchsupport::Sheet;

void BM_ReadSheet(benchmark::State& state) {
    const std::string& sheet = Sheet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const Lintava::SvgReader reader(sheet, 96.0);
        benchmark::DoNotOptimize(reader.Graphic->Children.size());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(sheet.size()));
    state.counters["sheets/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadSheet)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ParseSheetXmlOnly(benchmark::State& state) {
    const std::string& sheet = Sheet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(sheet.data(), sheet.size()));
    }
    state.counters["sheets/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseSheetXmlOnly)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_FlattenSheetPaths(benchmark::State& state) {
    const Lintava::SvgReader reader(Sheet(10'000), 96.0);
    std::int64_t segments = 0;
    for (auto _ : state) {
        for (const auto& element : reader.Graphic->Children) {
            for (const auto& samples : element->GetEdgeSamples(0.25, 2, 64)) {
                segments += samples.Points.empty() ? 0 : static_cast<std::int64_t>(samples.Points.size()) - 1;
            }
        }
    }
    state.counters["segments/s"] =
        benchmark::Counter(static_cast<double>(segments), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlattenSheetPaths)->Unit(benchmark::kMillisecond);

double SecondsOf(const auto& work, int runs) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        work();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const int elements : {10'000, 100'000}) {
        const std::string& sheet = Sheet(elements);
        // Read and parse alternate, so that each ratio compares runs made under the same load; the
        // medians of them. One untimed run of each first: the first read of a size faults in the memory
        // its tree takes, the first parse the document's.
        {
            const Lintava::SvgReader warm(sheet, 96.0);
            pugi::xml_document document;
            document.load_buffer(sheet.data(), sheet.size());
        }
        const int runs = elements > 10'000 ? 7 : 11;
        std::vector<double> reads;
        std::vector<double> parses;
        std::vector<double> ratios;
        for (int i = 0; i < runs; ++i) {
            reads.push_back(SecondsOf([&] { const Lintava::SvgReader reader(sheet, 96.0); }, 1));
            parses.push_back(SecondsOf(
                [&] {
                    pugi::xml_document document;
                    document.load_buffer(sheet.data(), sheet.size());
                },
                1));
            ratios.push_back(reads.back() / parses.back());
        }
        const auto median = [](std::vector<double> values) {
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        const double read = median(reads);
        std::printf(
            "sheet of %d elements: read %.1f sheets/s (%.2f ms), XML parse alone %.2f ms, ratio %.1f (goal "
            "<= 8; medians of %d runs)\n",
            elements, 1.0 / read, read * 1e3, median(parses) * 1e3, median(ratios), runs);
    }
    return 0;
}
