// The report grid over 10^6 rows of 10 columns: the time to draw one page after scrolling a page down (ms
// per page, the table painted into an image), beside the same over 10^3 rows, which draws the same number
// of rows: the grid draws only the rows in sight, so the two should be alike. Also opening the grid on the
// rows (ms), sorting them by a text column and by a whole-number column (ms) and one quick-filter pass
// (ms). Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenApplication.h"
#include "output/reports/ReportGeneratorResult.h"
#include "output/reports/ReportTestSupport.h"
#include "output/ui/IGridViewController.h"
#include "output/ui/ReportGridView.h"

namespace {

using namespace qzr;
using namespace qzr::output;

QApplication& App() {
    return bench::OffscreenApplication("bench_reportgrid");
}

constexpr int kColumns = 10;

std::shared_ptr<ReportGeneratorResult> MakeReport(int rows) {
    std::vector<std::string> keys;
    for (int c = 0; c < kColumns; ++c) {
        keys.push_back("Attribute " + std::to_string(c));
    }
    auto result =
        std::make_shared<ReportGeneratorResult>(std::make_shared<test::FixedReportAttributeConfig>(keys));
    ReportRows list;
    list.reserve(static_cast<std::size_t>(rows));
    std::uint32_t seed = 12345;
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < kColumns; ++c) {
            seed = seed * 1664525U + 1013904223U;
            cells.push_back(c == 1 ? std::to_string(seed % 100000) : "Value-" + std::to_string(seed % 9973));
        }
        list.push_back(std::make_shared<ReportResultRow>(std::move(cells),
                                                         std::vector<model::elements::ElementIdentifier>{}));
    }
    result->SetRows(std::move(list));
    return result;
}

// Filters at every request, as a report view does at the end of an edit.
class Controller final : public IGridViewController {
public:
    ReportGridView* Grid = nullptr;
    ReportGeneratorResult* Result = nullptr;
    bool ApplyFilter(bool) override {
        if (Grid != nullptr && Result != nullptr) {
            Grid->ApplyFilter(*Result);
        }
        return true;
    }
    void ChangeCellValue(IReportResultRow&, std::int32_t, const std::string&) override {}
    void OnSelect(std::int32_t) override {}
    void OnDeselect() override {}
};

struct Grid {
    explicit Grid(int rows) : result(MakeReport(rows)) {
        App();
        grid = std::make_unique<ReportGridView>();
        grid->resize(1200, 800);
        controller.Grid = grid.get();
        controller.Result = result.get();
        grid->Init(*result, &controller, true);
        grid->show();
        QApplication::processEvents();
    }
    std::shared_ptr<ReportGeneratorResult> result;
    Controller controller;
    std::unique_ptr<ReportGridView> grid;
};

void BM_ReportGridPage(benchmark::State& state) {
    Grid made(static_cast<int>(state.range(0)));
    ReportGridTable* table = made.grid->Table();
    QImage image(table->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = table->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        QPainter painter(&image);
        table->viewport()->render(&painter);
    }
    // The time of one iteration is the time per page.
    state.counters["rows_per_page"] = bar->pageStep();
}
BENCHMARK(BM_ReportGridPage)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ReportGridOpen(benchmark::State& state) {
    App();
    const auto result = MakeReport(static_cast<int>(state.range(0)));
    Controller controller;
    for (auto _ : state) {
        ReportGridView grid;
        grid.resize(1200, 800);
        grid.Init(*result, &controller, true);
    }
}
BENCHMARK(BM_ReportGridOpen)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReportGridSort(benchmark::State& state) {
    Grid made(1000000);
    const int column = static_cast<int>(state.range(0));
    bool ascending = true;
    for (auto _ : state) {
        made.grid->OrderBy(column, ascending, {});
        ascending = !ascending;
    }
    state.SetLabel(made.grid->IsNumericColumn(column) ? "whole numbers" : "texts");
}
BENCHMARK(BM_ReportGridSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReportGridQuickFilter(benchmark::State& state) {
    Grid made(1000000);
    ReportGridHeaderColumn* column = made.grid->Header->At(0);
    for (auto _ : state) {
        column->SetQuickFilterText("Value-1*");
        column->OnFilterEndEdit("Value-1*");
    }
    state.counters["passing"] = made.result->QuickFilteredCount();
}
BENCHMARK(BM_ReportGridQuickFilter)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
