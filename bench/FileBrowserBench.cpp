// The file browser and the table grid: the time to list a folder of 10^4 files in the file browser (ms,
// the folder read, filtered by the dialog's types and shown as entries), and the table grid's sort of
// 10^5 rows by a text column and by an integer column (ms, the comparison and the new order). Runs on
// Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "OffscreenApplication.h"
#include "core/jobs/ExecutionController.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScreenCanvas.h"
#include "platform/settings/StoredSettings.h"
#include "shell/TableGridData.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/TableController.h"

namespace {

using namespace qzr;
namespace fs = std::filesystem;

QApplication& App() {
    return bench::OffscreenApplication("bench_filebrowser");
}

void BM_ListFolderInFileBrowser(benchmark::State& state) {
    App();
    const auto count = static_cast<int>(state.range(0));
    const fs::path root = fs::temp_directory_path() / ("qzr_bench_files_" + std::to_string(::getpid()));
    fs::create_directories(root / "files");
    // Nine files in ten are of the dialog's types; the rest are listed as not chosen.
    for (int i = 0; i < count; ++i) {
        std::ofstream(root / "files" / ("file_" + std::to_string(i) + (i % 10 == 0 ? ".txt" : ".xlsx")));
    }
    platform::StoredSettings::SetCurrent(std::make_shared<platform::StoredSettings>(root / "settings.json"));
    {
        core::ExecutionController executor;
        core::GuiStateHandler store;
        engine::Scene scene;
        QWidget window;
        window.resize(1000, 700);
        auto* canvas = new engine::ScreenCanvas(&window);
        canvas->setGeometry(window.rect());
        window.show();
        shell::FileChooserManager chooser;
        chooser.Show(shell::OpenSaveEnum::Open, "xlsx",
                     shell::FileChooserManager::StringCallback([](const std::string&) {}));
        shell::FileBrowser& browser = *chooser.CurrentFileBrowser();
        const std::string folder = (root / "files").string();
        std::vector<double> ms;
        for (auto _ : state) {
            browser.currentPath.clear();  // the same folder again is listed anew
            const auto start = std::chrono::steady_clock::now();
            browser.GotoDirectory(folder);
            QApplication::processEvents();
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (browser.fileContent->count() != count - count / 10) {
                state.SkipWithError("the browser did not list the folder's files");
                break;
            }
        }
        std::sort(ms.begin(), ms.end());
        state.counters["median_ms"] = ms[ms.size() / 2];
        std::printf("file browser lists a folder of %d files: median %.1f ms\n", count, ms[ms.size() / 2]);
        chooser.CurrentFileBrowser()->CancelButtonClicked();
    }
    platform::StoredSettings::SetCurrent(nullptr);
    fs::remove_all(root);
}
BENCHMARK(BM_ListFolderInFileBrowser)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10);

std::vector<std::shared_ptr<shell::IReportResultRow>> Rows(int count) {
    std::mt19937 random(7);
    std::vector<std::shared_ptr<shell::IReportResultRow>> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::int64_t number = static_cast<std::int64_t>(random() % 1000000);
        const std::string name = "Line-" + std::to_string(random() % 100000) + (i % 3 == 0 ? "-B" : "-a");
        rows.push_back(
            std::make_shared<shell::ReportResultRow>(std::vector<std::string>{name, std::to_string(number)},
                                                     std::vector<shell::ReferenceValue>{name, number}));
    }
    return rows;
}

void BM_TableGridSort(benchmark::State& state) {
    App();
    const auto count = static_cast<int>(state.range(0));
    const auto column = static_cast<std::size_t>(state.range(1));
    const auto rows = Rows(count);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto sorted =
            shell::TableController::SortRows(rows, column, shell::TableController::SortOrders::Ascending);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(sorted.data());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    std::printf("table grid sorts %d rows by %s: median %.1f ms\n", count, column == 0 ? "text" : "integer",
                ms[ms.size() / 2]);
}
BENCHMARK(BM_TableGridSort)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
