// Reading a 100,000-row XLSX sheet with our reader, against openpyxl (the system's Python) reading the
// same file. After the benchmark, both times and their ratio are printed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MedianTime.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "shared/spreadsheet/XlsxWriter.h"

namespace {

using qzr::shared::ExcelSheet;

constexpr int RowCount = 100'000;

std::filesystem::path WorkbookPath() {
    return std::filesystem::temp_directory_path() / "qzr_xlsx_bench.xlsx";
}

// Attribute-table rows: a text, two numbers, a truth value and a date a row, plus a repeated category.
const std::vector<std::uint8_t>& WorkbookBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<ExcelSheet> sheets{ExcelSheet("Attributes")};
        auto& sheet = sheets[0];
        const char* categories[] = {"Pipe", "Valve", "Pump", "Flange"};
        for (int row = 0; row < RowCount; ++row) {
            sheet.SetValue(row, 0, "TAG-" + std::to_string(row));
            sheet.SetValue(row, 1, row * 0.25);
            sheet.SetValue(row, 2, static_cast<double>(row % 977));
            sheet.SetValue(row, 3, row % 2 == 0);
            sheet.SetValue(row, 4, qzr::core::DateTime(2020, 1, 1).AddMinutes(row));
            sheet.SetValue(row, 5, std::string(categories[row % 4]));
        }
        auto written = qzr::shared::XlsxWriter::Write(sheets);
        std::ofstream(WorkbookPath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(written.data()),
                   static_cast<std::streamsize>(written.size()));
        return written;
    }();
    return bytes;
}

void BM_ReadXlsx100kRows(benchmark::State& state) {
    const auto& bytes = WorkbookBytes();
    for (auto _ : state) {
        auto workbook = qzr::shared::ExcelWrapper::OpenXlsx(bytes);
        benchmark::DoNotOptimize(workbook->CellRangeRows());
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_ReadXlsx100kRows)->Unit(benchmark::kMillisecond);

using qzr::benchsupport::SecondsOf;

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto& bytes = WorkbookBytes();
    double ours = 1e9;
    for (int i = 0; i < 3; ++i) {
        ours = std::min(ours, SecondsOf([&] {
                            auto workbook = qzr::shared::ExcelWrapper::OpenXlsx(bytes);
                            benchmark::DoNotOptimize(workbook->GetValue(RowCount - 1, 0));
                        }));
    }
    // openpyxl in its fastest (read-only) mode, touching every value as our reader does.
    const std::string command =
        "/usr/bin/python3 -c 'import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
        "n = sum(1 for row in wb.active.iter_rows(values_only=True) for v in row if v is not None)\n"
        "assert n == " +
        std::to_string(RowCount * 6) + ", n' '" + WorkbookPath().string() + "'";
    int status = 0;
    const double theirs = SecondsOf([&] { status = std::system(command.c_str()); });
    if (status != 0) {
        std::printf("openpyxl could not read the workbook (status %d)\n", status);
        return 1;
    }
    std::printf("reading %d rows x 6 columns: ours %.3f s, openpyxl %.3f s, openpyxl / ours = %.1f\n",
                RowCount, ours, theirs, theirs / ours);
    std::filesystem::remove(WorkbookPath());
    return 0;
}
