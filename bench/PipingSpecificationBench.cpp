// The piping specification: a measurements workbook of 5 000 sizes and an end-preparation workbook of as
// many rows, written as XLSX in memory, then read into a specification. The baseline opens the same
// bytes with the workbook reader alone; the medians are printed in ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/logging/IDebugLogger.h"
#include "shared/spreadsheet/ExcelElement.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "sketches/piping/PipingSpecificationLoader.h"

namespace {

using namespace qzr;
namespace Loader = sketches::piping::PipingSpecificationLoader;

constexpr int kRows = 5000;

class QuietLog final : public core::IDebugLogger {
public:
    void Write(core::LogLevel, std::string_view) override {}
};

std::vector<std::uint8_t> Workbook(int columns, bool named) {
    auto workbook = shared::ExcelWrapper::CreateNew();
    for (int row = 0; row < 4; ++row) {
        workbook->SetValue(row, 0, std::string("header"));
    }
    for (int i = 0; i < kRows; ++i) {
        const int row = Loader::FirstDataRow + i;
        workbook->SetValue(row, 0, static_cast<double>(i + 1));
        int column = 1;
        if (named) {
            workbook->SetValue(row, column++, "DN" + std::to_string(i + 1));
        }
        for (; column + 1 < columns; column += 2) {
            workbook->SetValue(row, column, 10.0 + i * 0.1 + column);
            workbook->SetValue(row, column + 1, std::string("mm"));
        }
    }
    std::ostringstream out;
    workbook->Save(out);
    const std::string bytes = out.str();
    return {bytes.begin(), bytes.end()};
}

double MedianMs(const std::function<void()>& run, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<std::size_t>(runs / 2)];
}

const std::vector<std::uint8_t>& Measurements() {
    static const auto bytes = Workbook(Loader::BallValveHandWheelDiameter + 2, true);
    return bytes;
}

const std::vector<std::uint8_t>& Endpreps() {
    static const auto bytes = Workbook(Loader::EPHubThickness + 2, false);
    return bytes;
}

void BM_LoadSpecification(benchmark::State& state) {
    QuietLog log;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Loader::LoadFromXls(Measurements(), Endpreps(), log));
    }
}
BENCHMARK(BM_LoadSpecification)->Unit(benchmark::kMillisecond);

void BM_OpenWorkbooksOnly(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(shared::ExcelWrapper::OpenAny(Measurements()));
        benchmark::DoNotOptimize(shared::ExcelWrapper::OpenAny(Endpreps()));
    }
}
BENCHMARK(BM_OpenWorkbooksOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    QuietLog log;
    std::size_t sizes = 0;
    const double load =
        MedianMs([&] { sizes = Loader::LoadFromXls(Measurements(), Endpreps(), log).NPDs.size(); }, 11);
    const double open = MedianMs(
        [&] {
            benchmark::DoNotOptimize(shared::ExcelWrapper::OpenAny(Measurements()));
            benchmark::DoNotOptimize(shared::ExcelWrapper::OpenAny(Endpreps()));
        },
        11);
    std::printf(
        "piping specification, %zu sizes (%zu + %zu bytes of XLSX): loaded in %.1f ms; the workbooks "
        "alone open in %.1f ms\n",
        sizes, Measurements().size(), Endpreps().size(), load, open);
    return 0;
}
