// The piping specification: a measurements workbook of 5 000 sizes and an end-preparation workbook of as
// many rows, written as XLSX in memory, then read into a specification. The baseline opens the same
// bytes with the workbook reader alone; the medians are printed in ms.
//
// Workbooks made to cost: `rows` rows of one size without an NPD, and an end-preparation workbook of one
// cell in the sheet's last row, so that every row between reads as NPD 0; the time and the number of log
// lines are printed for 1 000 and 16 000 rows.
//
// Validating a pipe of 500 elements (251 nodes and 250 pipes in runs of four with a valve in the middle of
// each and an elbow at each turn) after a node moved: the piping check of the whole route, which brings
// every fitting up to date. The baseline is the plain routing check of the same route after the same move.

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
#include "sketches/piping/PipingSpecificationRepository.h"
#include "sketches/piping/PipingSystem.h"

namespace {

using namespace qzr;
namespace Loader = sketches::piping::PipingSpecificationLoader;
namespace routing = sketches::routing;

constexpr int kRows = 5000;

class QuietLog final : public core::IDebugLogger {
public:
    void Write(core::LogLevel, std::string_view) override { ++Lines; }
    std::size_t Lines = 0;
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

// One size in every row, no NPD, one unit nobody knows.
std::vector<std::uint8_t> OneSizeWorkbook(int rows) {
    auto workbook = shared::ExcelWrapper::CreateNew();
    for (int i = 0; i < rows; ++i) {
        const int row = Loader::FirstDataRow + i;
        workbook->SetValue(row, Loader::NameColumn, std::string("DN50"));
        for (int column = Loader::DiameterColumn; column <= Loader::BallValveHandWheelDiameter; column += 2) {
            workbook->SetValue(row, column, 60.3);
            workbook->SetValue(row, column + 1,
                               std::string(column == Loader::FlangeLengthColumn ? "ft" : "mm"));
        }
    }
    std::ostringstream out;
    workbook->Save(out);
    const std::string bytes = out.str();
    return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> FarCellWorkbook() {
    auto workbook = shared::ExcelWrapper::CreateNew();
    workbook->SetValue(Loader::FirstDataRow, Loader::EPHubThickness + 1, std::string("mm"));
    workbook->SetValue((1 << 20) - 1, 0, 0.0);
    std::ostringstream out;
    workbook->Save(out);
    const std::string bytes = out.str();
    return {bytes.begin(), bytes.end()};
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

constexpr int kPipeNodes = 251;

// Runs of four pipes along +x and +y in turn; the middle node of each run is a valve.
std::unique_ptr<sketches::piping::PipingSystem> LongPipe(int& valves) {
    QuietLog log;
    sketches::piping::PipingSpecificationRepository repository(log);
    auto system = std::make_unique<sketches::piping::PipingSystem>(repository.Specification(), 0.1F);
    auto& pipes = system->Pipes();
    valves = 0;
    math::types::Vector3 position(0, 0, 0);
    routing::RoutingNode* previous = pipes.CreateNode(position).get();
    for (int i = 1; i < kPipeNodes; ++i) {
        const bool alongX = ((i - 1) / 4) % 2 == 0;
        position = position + (alongX ? math::types::Vector3(1, 0, 0) : math::types::Vector3(0, 1, 0));
        routing::RoutingNode* node = pipes.CreateNode(position).get();
        routing::RoutingSection* pipe = pipes.CreateSection(previous, node).get();
        if (i % 4 == 2) {
            static_cast<sketches::piping::PipingNode*>(node)->Instantiate(
                sketches::piping::PipingNodeType::Valve, math::types::Quaternion::identity,
                system->CurrentDiameter(), pipe);
            ++valves;
        }
        previous = node;
    }
    return system;
}

// Moves the route's last node a little and back, so the check cannot reuse an earlier answer.
void Nudge(routing::RoutingContainer& container, int& step) {
    routing::RoutingNode* last = container.Nodes().back().get();
    const float offset = (step++ % 2 == 0) ? 0.01F : -0.01F;
    last->SetPosition(last->Position() + math::types::Vector3(0, 0, offset));
}

void BM_ValidateLongPipe(benchmark::State& state) {
    int valves = 0;
    auto system = LongPipe(valves);
    int step = 0;
    for (auto _ : state) {
        Nudge(system->Pipes(), step);
        benchmark::DoNotOptimize(system->PipeValidator().CheckIntegrity(true));
    }
}
BENCHMARK(BM_ValidateLongPipe)->Unit(benchmark::kMicrosecond);

void BM_PlainCheckOfLongPipe(benchmark::State& state) {
    int valves = 0;
    auto system = LongPipe(valves);
    int step = 0;
    for (auto _ : state) {
        Nudge(system->Pipes(), step);
        benchmark::DoNotOptimize(system->Pipes().Validator().RoutingValidator::CheckIntegrity(true));
    }
}
BENCHMARK(BM_PlainCheckOfLongPipe)->Unit(benchmark::kMicrosecond);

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

    const auto farCell = FarCellWorkbook();
    for (const int rows : {1000, 16000}) {
        const auto sizes = OneSizeWorkbook(rows);
        QuietLog counted;
        const auto start = std::chrono::steady_clock::now();
        const auto read = Loader::LoadFromXls(sizes, farCell, counted);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "%d rows of one size without an NPD (%zu bytes) and an end preparation cell in the last row (%zu "
            "bytes): %zu sizes read in %.1f ms with %zu log lines\n",
            rows, sizes.size(), farCell.size(), read.NPDs.size(), ms, counted.Lines);
    }

    int valves = 0;
    auto system = LongPipe(valves);
    int step = 0;
    bool valid = false;
    const double pipingCheck = MedianMs(
                                   [&] {
                                       Nudge(system->Pipes(), step);
                                       valid = system->PipeValidator().CheckIntegrity(true).IsValid();
                                   },
                                   201) *
                               1000.0;
    const double plainCheck =
        MedianMs(
            [&] {
                Nudge(system->Pipes(), step);
                benchmark::DoNotOptimize(system->Pipes().Validator().RoutingValidator::CheckIntegrity(true));
            },
            201) *
        1000.0;
    std::printf(
        "piping validation of a %zu-element pipe (%d valves, %s): %.1f us after a move; the plain routing "
        "check of the same route %.1f us\n",
        system->Pipes().Nodes().size() + system->Pipes().Sections().size(), valves,
        valid ? "valid" : "faulty", pipingCheck, plainCheck);
    return 0;
}
