// The search panel of the open main window over a large package, as a user meets it: from pressing Return
// to the first result listed and to every result group finished (ms, goal: first hits within 200 ms), and
// a results list of 10^5 rows scrolled from top to bottom (ms per page, and the widgets the list holds,
// which stay the same whatever the number of rows). QZR_SEARCH_BENCH_PACKAGE names a package folder
// written by qzr-make-sample (for instance with --objects 1000000); without it a plant of
// QZR_SEARCH_PANEL_BENCH_OBJECTS objects (10^6 unless set) is written to the temporary folder once and
// kept for the runs after. The 3D view needs OpenGL: without a display the program runs itself again on
// a virtual X display of its own.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CachedSamplePackage.h"
#include "MainWindowBench.h"
#include "WindowBenchMain.h"
#include "app/Setup.h"
#include "app/StartScene.h"
#include "app/ui/MainWindow.h"
#include "attributes/ui/AttributesUiInstaller.h"
#include "attributes/ui/SearchPanelController.h"
#include "attributes/ui/SearchResultsController.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EngineView.h"
#include "model/render/RenderController.h"
#include "platform/settings/StoredSettings.h"

namespace {

using namespace qzr;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Package {
    std::filesystem::path Root;
    Package() {
        if (const char* named = std::getenv("QZR_SEARCH_BENCH_PACKAGE"); named && *named) {
            Root = named;
            return;
        }
        std::size_t objects = 1'000'000;
        if (const char* count = std::getenv("QZR_SEARCH_PANEL_BENCH_OBJECTS"); count && *count) {
            objects = std::stoul(count);
        }
        Root = bench::CachedSamplePackage(objects);
    }
};

struct OpenWindow : bench::MainWindowBench {
    OpenWindow() : MainWindowBench("bench_searchpanel") {
        StartApplication();
        // The history goes to a folder of the run's own.
        settingsFolder = package.Root.string() + "-settings-" + std::to_string(::getpid());
        std::filesystem::create_directories(settingsFolder);
        bench::RemoveFoldersWhenDone(settingsFolder);
        std::filesystem::permissions(settingsFolder, std::filesystem::perms::owner_all);
        platform::StoredSettings::SetCurrent(
            std::make_shared<platform::StoredSettings>(settingsFolder / "settings.json"));
        core::Globals::LoadedProjectPath = package.Root.string();
        ShowWindow();
        const auto start = Clock::now();
        RunUntil(&MainWindowBench::Loaded);
        std::printf("package loaded in the window in %.0f ms\n", Since(start));
        window->ShowSearchPanel();
        Frames(5);
    }
    ~OpenWindow() {
        std::error_code ignored;
        std::filesystem::remove_all(settingsFolder, ignored);
    }

    template <typename Condition>
    void RunUntil(Condition condition) {
        const auto deadline = Clock::now() + std::chrono::minutes(30);
        while (!condition() && Clock::now() < deadline) {
            QApplication::processEvents();
            window->view()->RunFrame();
            ++frames;
        }
    }

    // Frames run so far: the search's jobs take a step a frame.
    long frames = 0;
    Package package;
    std::filesystem::path settingsFolder;
};

OpenWindow& Window() {
    static OpenWindow* open = new OpenWindow();
    return *open;
}

// From Return in the input to the first row of the 3D model's list, and to the end of every group's search.
// The text is typed at a user's pace, and the 3D view has drawn its picture when Return is pressed.
void BM_SearchPanelReturnToHits(benchmark::State& state) {
    OpenWindow& open = Window();
    attributes::SearchPanelController* panel = open.window->searchPanel();
    auto* model = panel->List(attributes::SearchTypes::Default);
    double first = 0, all = 0;
    int rows = 0;
    for (auto _ : state) {
        panel->Reset();
        // Typed as a quick typist types, five keys a second, the window's frames running meanwhile: the
        // program goes on with what the load left to its workers, as it does while a user types. Then the
        // 3D view's picture of the plant just loaded (drawn in parts, a part a frame) is drawn.
        const auto typing = Clock::now();
        const long framesBeforeTyping = open.frames;
        for (const QChar key : QString("Beam")) {
            QTest::keyClicks(panel->Input(), key);
            const auto next = Clock::now() + std::chrono::milliseconds(200);
            open.RunUntil([&] { return Clock::now() > next; });
        }
        const auto typed = typing + std::chrono::minutes(1);
        open.RunUntil([&] {
            return !model::render::RenderController::HasScenePictureToDraw() || Clock::now() > typed;
        });
        std::printf("typed, and the view's picture drawn, in %ld frames, %.0f ms, before Return\n",
                    open.frames - framesBeforeTyping, Since(typing));
        const QSize viewBefore = open.window->view()->size();
        const auto start = Clock::now();
        const long framesBefore = open.frames;
        QTest::keyClick(panel->Input(), Qt::Key_Return);
        open.RunUntil([&] {
            return model->ItemCount() > 0 ||
                   panel->GetMode() == attributes::SearchPanelController::Mode::Finished;
        });
        first = Since(start);
        const long firstFrames = open.frames - framesBefore;
        const QSize viewAfter = open.window->view()->size();
        open.RunUntil([&] { return panel->GetMode() == attributes::SearchPanelController::Mode::Finished; });
        all = Since(start);
        rows = model->ItemCount();
        // A 3D view whose size changed during the search draws its whole picture again in those frames.
        std::printf(
            "Return to first hits listed: %.0f ms (goal <= 200 ms) in %ld frames; to all hits: %.0f ms in "
            "%ld frames; %d result rows; the 3D view %d x %d, then %d x %d\n",
            first, firstFrames, all, open.frames - framesBefore, rows, viewBefore.width(),
            viewBefore.height(), viewAfter.width(), viewAfter.height());
    }
    state.counters["first_ms"] = first;
    state.counters["all_ms"] = all;
}
BENCHMARK(BM_SearchPanelReturnToHits)->Iterations(2)->Unit(benchmark::kMillisecond);

// 10^5 rows in a results list, scrolled a page at a time from top to bottom and painted each time.
void BM_SearchResultsScroll(benchmark::State& state) {
    OpenWindow& open = Window();
    attributes::SearchResultsController list(attributes::SearchTypes::Default,
                                             attributes::OpenModelSearchPanelServices());
    list.resize(360, 600);
    list.show();
    const auto widgetsEmpty = list.findChildren<QWidget*>().size();
    constexpr int Rows = 100'000;
    for (int i = 0; i < Rows; ++i) {
        attributes::SearchValueCollection collection(attributes::SearchMode::Standard);
        collection["P-" + std::to_string(i)].Add(
            model::elements::ElementIdentifier(i, model::elements::ElementSource::ThreeD));
        list.OnRetrieveSearchResult(
            std::make_shared<attributes::SearchCategory>("Tag " + std::to_string(i), std::move(collection), i,
                                                         attributes::SearchTypes::Default, false),
            nullptr);
    }
    open.Frames(1);
    const auto widgetsFull = list.findChildren<QWidget*>().size();
    QScrollBar* bar = list.View()->verticalScrollBar();
    int pages = 0;
    double total = 0;
    for (auto _ : state) {
        bar->setValue(0);
        pages = 0;
        const auto start = Clock::now();
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            list.View()->viewport()->repaint();
            ++pages;
        }
        total = Since(start);
    }
    state.counters["ms_per_page"] = total / std::max(pages, 1);
    state.counters["widgets"] = static_cast<double>(widgetsFull);
    std::printf(
        "scrolling %d rows: %d pages, %.3f ms a page; widgets in the list: %lld empty, %lld with %d rows\n",
        list.ItemCount(), pages, total / std::max(pages, 1), static_cast<long long>(widgetsEmpty),
        static_cast<long long>(widgetsFull), Rows);
}
BENCHMARK(BM_SearchResultsScroll)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

QZR_WINDOW_BENCHMARK_MAIN()
