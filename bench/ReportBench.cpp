// Reports of 10^6 objects x 10 columns: generating the report from the loaded values (grouping included,
// every object its own row), sorting it by a column, and writing it as an XLSX workbook, against openpyxl
// (the system's Python, write-only mode) writing the same rows. The figures are printed after the
// benchmark of a smaller report.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MedianTime.h"
#include "output/reports/ReportGenerator.h"
#include "output/reports/ReportResultProcessors.h"
#include "output/reports/ReportTestSupport.h"

namespace {

using qzr::model::elements::ElementIdentifier;
using qzr::model::elements::ElementSource;
using namespace qzr::output;

// Measures three stages on one large table of made-up values: generating the report, sorting it
// and writing it as XLSX, the last also done by a Python script for comparison. Prepare fills a
// configuration and a value source, Generate runs the generator's coroutine to its end, and main
// passes the result on to the sorting and writing steps. Each prepared report serves one
// generation, because loading moves its values out. The column count, the key names and the cell
// formula are repeated as literals in the Python script, so a change here has to be made there
// too.
constexpr int Columns = 10;

std::vector<std::string> Keys() {
    std::vector<std::string> keys{"Tag"};
    for (int c = 1; c < Columns; ++c) {
        keys.push_back("Key" + std::to_string(c));
    }
    return keys;
}

// The cell of object i in column c; the same formula is written by the Python baseline.
std::string Cell(int i, int c) {
    // Cell(200, 3) is "V3-991", since 200 x 10 = 2000 and 2000 % 1009 = 991. With 10^6 objects the
    // largest product is below 16 million, well inside an int.
    return c == 0 ? "TAG-" + std::to_string(i)
                  : "V" + std::to_string(c) + "-" + std::to_string((i * (c + 7)) % 1009);
}

// Hands over values loaded beforehand, as the attribute loader hands over what it read.
class LoadedValues final : public IReportValueSource {
public:
    bool IsQueryValid(const std::string&, qzr::model::AttributeSource) override { return false; }
    // The co_return makes this a coroutine that ends at once and adds no elements.
    qzr::core::Routine Search(std::string, qzr::model::AttributeSource,
                              std::shared_ptr<std::vector<ElementIdentifier>>) override {
        co_return;
    }
    // Moves the table instead of copying it, so that the copy of a million entries does not count
    // as generating time. Values must not be relied on after the first Load.
    qzr::core::Routine Load(
        std::vector<std::string>, qzr::model::AttributeSource, bool,
        std::shared_ptr<std::optional<qzr::attributes::FilteredAttributes>> values) override {
        *values = std::move(Values);
        co_return;
    }
    std::vector<std::shared_ptr<qzr::attributes::ICustomAttribute>> CustomAttributes(
        qzr::model::AttributeSource) override {
        return {};
    }
    qzr::attributes::FilteredAttributes Values;
};

// Both members are shared pointers, so even a const Report lets Load empty the values behind them.
struct Report {
    std::shared_ptr<test::FixedReportAttributeConfig> Config;
    std::shared_ptr<LoadedValues> Values;
};

// Every object is entered twice under the same identifier, in the configuration's object list and
// as the key of its values; the two must agree for the cells to be found.
Report Prepare(int objects) {
    const auto keys = Keys();
    Report report{std::make_shared<test::FixedReportAttributeConfig>(keys), std::make_shared<LoadedValues>()};
    report.Config->Objects.reserve(static_cast<std::size_t>(objects));
    for (int i = 0; i < objects; ++i) {
        const ElementIdentifier element(i, ElementSource::ThreeD);
        report.Config->Objects.push_back(element);
        auto& values = report.Values->Values[element];
        for (int c = 0; c < Columns; ++c) {
            values[keys[static_cast<std::size_t>(c)]] = Cell(i, c);
        }
    }
    return report;
}

// The generator's Result is read only after the coroutine has been driven to its end.
std::shared_ptr<ReportGeneratorResult> Generate(const Report& report) {
    ReportGenerator generator(report.Config, report.Values, nullptr);
    test::RunToEnd(generator.Execute());
    return generator.Result;
}

void BM_GenerateReport(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Preparing the data again is needed in each iteration, as the previous one used it up;
        // the pause keeps that work out of the figure.
        state.PauseTiming();
        const Report report = Prepare(objects);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Generate(report)->RowCount());
    }
    state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_GenerateReport)->Arg(100'000)->Unit(benchmark::kMillisecond);

using qzr::benchsupport::SecondsOf;

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    constexpr int Objects = 1'000'000;
    std::shared_ptr<ReportGeneratorResult> result;
    double generating = 0;
    {
        // The block ends the life of the configuration and the source before sorting and writing
        // begin, while the result lives on outside it.
        const Report report = Prepare(Objects);
        generating = SecondsOf([&] { result = Generate(report); });
    }
    // A different row count would make the later times incomparable with the baseline, which
    // writes exactly this many rows.
    if (result->RowCount() != Objects) {
        std::printf("the report has %d rows instead of %d\n", result->RowCount(), Objects);
        return 1;
    }
    result->PostProcessorConfig().SortColumn = 3;
    result->PostProcessorConfig().SortAscending = false;
    ReportRows sorted;
    const double sorting =
        SecondsOf([&] { sorted = ExcelReportResultProcessor::ApplyPostProcessorModifications(*result); });
    benchmark::DoNotOptimize(sorted.front());
    sorted.clear();
    // The sort setting is taken back before the workbook is made from the same result; the
    // baseline writes its rows in index order.
    result->PostProcessorConfig().SortColumn = -1;

    const auto path = std::filesystem::temp_directory_path() / "qzr_report_bench.xlsx";
    // Covers both building the workbook in memory and writing it to disk, because the script's
    // time includes saving its file too.
    const double ours = SecondsOf([&] {
        const auto bytes = ExcelReportResultProcessor::CreateExcelElement(*result);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    });
    // Frees the million rows before the Python process starts, so that they do not take memory
    // from it.
    result.reset();
    // openpyxl's fastest way to write: a write-only workbook, one appended row per report row.
    const std::string command =
        "/usr/bin/python3 -c 'import sys, openpyxl\n"
        "wb = openpyxl.Workbook(write_only=True)\n"
        "ws = wb.create_sheet(\"New Worksheet\")\n"
        "ws.append([\"Tag\"] + [\"Key%d\" % c for c in range(1, 10)])\n"
        "for i in range(" +
        std::to_string(Objects) +
        "):\n"
        "    ws.append([\"TAG-%d\" % i] + [\"V%d-%d\" % (c, (i * (c + 7)) % 1009) for c in range(1, 10)])\n"
        "wb.save(sys.argv[1])' '" +
        path.string() + "'";
    int status = 0;
    // The time of the whole child process, including interpreter start, import and forming the
    // cell texts.
    const double theirs = SecondsOf([&] { status = std::system(command.c_str()); });
    // Both writers use the same path, so one removal is enough; it comes before the status check
    // so that the file also goes when the script fails.
    std::filesystem::remove(path);
    if (status != 0) {
        std::printf("openpyxl could not write the workbook (status %d)\n", status);
        return 1;
    }
    std::printf("report of %d objects x %d columns: generating %.2f s, sorting %.0f ms\n", Objects, Columns,
                generating, sorting * 1000);
    // Above 1 means our writer is faster: 4 s against 20 s prints 5.0.
    std::printf("writing it as XLSX: ours %.2f s, openpyxl %.2f s, openpyxl / ours = %.1f\n", ours, theirs,
                theirs / ours);
    return 0;
}
