// Parametric symbols: evaluating and rendering a loaded symbol of 10, 100 and 1000 items after one
// parameter changed (what every handle drag step does), and loading a symbol workbook of 1000 variant
// rows, against reading the same cells of the same bytes with the bare workbook reader.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "SymbolXml.h"
#include "shared/spreadsheet/Excel.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/SpreadsheetExcelProvider.h"
#include "shared/spreadsheet/Worksheet.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "symbols/CellText.h"
#include "symbols/Symbol.h"

namespace {

using qzr::symbols::Symbol;

using qzr::benchsupport::Group;
using qzr::benchsupport::Param;

// A symbol of `items` boxes, each sized by the parameter L and placed along X.
std::string SymbolXml(int items) {
    // The box name and its X expression both come from the index, so names are unique and every
    // box depends on L. With L = 1.5, Box4 gets X = 4 * 1.5 = 6, L1 = 1.5 and L2 = 0.75, while L3
    // stays 0.1.
    std::string geometry;
    for (int i = 0; i < items; ++i) {
        const auto x = std::to_string(i) + " * L";
        geometry += Group(
            "Box" + std::to_string(i), "Box",
            Group("Geometry", "Geometry", Param("L1", "L") + Param("L2", "L / 2") + Param("L3", "0.1")) +
                Group("Translation", "Translation", Param("X", x) + Param("Y", "0") + Param("Z", "0")),
            "1");
    }
    // This nesting gives the path Project.Symbol.Geometry that BM_RenderSymbol renders, and L
    // starts at 1 under Parameters. Renaming a group here means changing that path too.
    return Group(
        "Project", "Project",
        Group("Settings", "Settings",
              Group("Description", "Description", "<node Name=\"Name\" Type=\"Text\" Value=\"'x\"/>")) +
            Group("Symbol", "Symbol",
                  Group("Parameters", "Parameters", Param("L", "1")) +
                      Group("Geometry", "Geometry", geometry)));
}

// Parsing and a first evaluation with L = 1 happen before the loop, so the timed part is only the
// parameter change, the evaluation of the tree and the rendering.
void BM_RenderSymbol(benchmark::State& state) {
    Symbol symbol;
    symbol.LoadXml(SymbolXml(static_cast<int>(state.range(0))), false);
    symbol.SetTreeParameter("L", "1");
    symbol.CheckChildNodes(*symbol.GetNode("Project"), false);
    std::size_t shapes = 0;
    int step = 0;
    for (auto _ : state) {
        // L alternates between 1.5 on odd steps and 1 on even ones. Since the setup left it at 1,
        // even the first step is a real change, and no iteration sets the value already there.
        symbol.SetTreeParameter("L", (++step % 2) == 0 ? "1" : "1.5");
        symbol.CheckChildNodes(*symbol.GetNode("Project"), false);
        shapes = symbol.RenderShapes("Project.Symbol.Geometry", qzr::math::Matrix4D::Identity, "0").size();
        benchmark::DoNotOptimize(shapes);
    }
    // One shape is expected per box, so a run that rendered too few or too many reports an error
    // instead of a misleading time. The count checked is that of the last iteration.
    if (shapes != static_cast<std::size_t>(state.range(0))) {
        state.SkipWithError("the symbol did not render every item");
    }
    // An item here is a whole symbol, not a box, so the rates for 10, 100 and 1000 boxes are not
    // scaled by size.
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("symbols rendered per second");
}
BENCHMARK(BM_RenderSymbol)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

constexpr int VariantRows = 1000;

// A definition workbook of ten boxes and 1000 variants of its parameter.
const std::vector<std::uint8_t>& WorkbookBytes() {
    // Built on the first call and kept, so both workbook benchmarks open identical bytes.
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<qzr::shared::ExcelSheet> sheets{qzr::shared::ExcelSheet("Code"),
                                                    qzr::shared::ExcelSheet("Symbol")};
        // SetValue counts rows and columns from 0, while CellText counts from 1: the symbol text
        // written at (2, 0) is read back as (3, 1).
        sheets[0].SetValue(0, 0, std::string("Version"));
        sheets[0].SetValue(1, 0, 17.0);
        sheets[0].SetValue(2, 0, SymbolXml(10));
        auto& table = sheets[1];
        table.SetValue(0, 0, std::string("Start"));
        table.SetValue(1, 1, std::string("Name"));
        table.SetValue(1, 2, std::string("L"));
        // Variants fill rows 2 to 1001, with L rising from 0.5 for V0 to 1.499 for V999. The
        // Mapping and End rows follow directly at 1002 and 1003.
        for (int row = 0; row < VariantRows; ++row) {
            table.SetValue(2 + row, 1, "V" + std::to_string(row));
            table.SetValue(2 + row, 2, 0.5 + row * 0.001);
        }
        table.SetValue(2 + VariantRows, 0, std::string("Mapping"));
        table.SetValue(2 + VariantRows, 1, std::string("SmartPlant 3D"));
        table.SetValue(2 + VariantRows, 2, std::string("Len:L"));
        table.SetValue(3 + VariantRows, 0, std::string("End"));
        return qzr::shared::XlsxWriter::Write(sheets);
    }();
    return bytes;
}

std::shared_ptr<qzr::shared::workbook::Workbook> OpenWorkbook() {
    // One Excel object serves every call, so its creation is not repeated for each open.
    static const auto excel = std::make_shared<qzr::shared::workbook::Excel>(
        std::make_shared<qzr::shared::SpreadsheetExcelProvider>());
    return excel->Workbooks()->Open(WorkbookBytes());
}

void BM_LoadSymbolWorkbook1000Rows(benchmark::State& state) {
    for (auto _ : state) {
        Symbol symbol;
        auto workbook = OpenWorkbook();
        // The row count must match as well, so a partly read table cannot pass as a fast load. The
        // break is needed because SkipWithError does not leave the loop by itself.
        if (!symbol.LoadExcelFile(*workbook) || symbol.RowCount() != VariantRows) {
            state.SkipWithError("the workbook did not load");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * VariantRows);
}
BENCHMARK(BM_LoadSymbolWorkbook1000Rows)->Unit(benchmark::kMillisecond);

// The baseline: the same bytes opened and the same cells read, without building a symbol.
void BM_ReadSymbolWorkbookCells1000Rows(benchmark::State& state) {
    for (auto _ : state) {
        auto workbook = OpenWorkbook();
        auto code = workbook->Worksheets()["Code"];
        auto table = workbook->Worksheets()["Symbol"];
        std::size_t characters = qzr::symbols::CellText(*code, 3, 1).size();
        // The sheet's 0-based rows 0 to 1003 are 1 to 1004 here, hence VariantRows + 4. Column 4
        // lies one past the last column written.
        for (int row = 1; row <= VariantRows + 4; ++row) {
            for (int column = 1; column <= 4; ++column) {
                characters += qzr::symbols::CellText(*table, row, column).size();
            }
        }
        // The summed text lengths give the reads a used result, so the compiler cannot drop them.
        benchmark::DoNotOptimize(characters);
        workbook->Close();
    }
    state.SetItemsProcessed(state.iterations() * VariantRows);
}
BENCHMARK(BM_ReadSymbolWorkbookCells1000Rows)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
