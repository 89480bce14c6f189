// The shell's widgets: scrolling a paging list (ms per scroll step and the row widgets alive, which must not
// grow with the row count) and opening and closing a message box. Runs on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "OffscreenApplication.h"
#include "QuietLogger.h"
#include "core/jobs/ExecutionController.h"
#include "engine/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/ScreenCanvas.h"
#include "shell/PagingList.h"
#include "shell/ui/MessageBoxManager.h"
#include "shell/ui/PagingListView.h"
#include "testing/core/TestClock.h"

namespace {

using namespace qzr;

QApplication& App() {
    return bench::OffscreenApplication("bench_shell");
}

// Members are built in the order declared, and app must stay ahead of window because Qt needs its
// application object before any widget. The constructor body then sets canvas, a plain pointer
// that Host does not delete.
struct Host {
    Host() {
        window.resize(640, 480);
        canvas = new engine::ScreenCanvas(&window);
        canvas->setGeometry(window.rect());
        window.show();
    }
    void Frame() {
        clock.Advance(0.016);
        engine::Application::Frame(executor);
        QApplication::processEvents();
        // processEvents leaves deferred deletions pending, so they are delivered here for all
        // objects; otherwise widgets released with deleteLater would pile up over the iterations.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QApplication& app = App();
    testing::TestClock clock;
    core::ExecutionController executor;
    engine::Scene scene;
    QWidget window;
    engine::ScreenCanvas* canvas;
};

void BM_PagingListScrollStep(benchmark::State& state) {
    Host host;
    auto list = std::make_shared<shell::BasicPagingList>();
    for (int64_t i = 0; i < state.range(0); ++i) {
        list->Add(
            std::make_shared<shell::ActionListViewItem<int64_t>>("Row " + std::to_string(i), nullptr, i));
    }
    auto* view = engine::SceneObject::Create("List")->AddComponent<shell::PagingListView>(host.canvas, 24);
    view->scrollArea()->setGeometry(0, 0, 300, 400);
    view->SetItems(list);
    host.Frame();
    QScrollBar* bar = view->scrollArea()->verticalScrollBar();
    // Each step adds 72, three rows of 24. With a maximum of 500, 432 is followed by 504 % 500 =
    // 4, not 0. The lower bound of 1 avoids a remainder by zero when there is nothing to scroll.
    int position = 0;
    std::size_t widest = 0;
    for (auto _ : state) {
        // One wheel step: three rows down, wrapping at the end.
        position = (position + 72) % std::max(1, bar->maximum());
        bar->setValue(position);
        host.Frame();
        // Keeps the peak over all steps, so a brief surge of rows shows even if the last step
        // places fewer.
        widest = std::max(widest, view->PlacedRowCount());
    }
    state.counters["rows_alive"] = static_cast<double>(widest);
    // Searches all descendants, so the scroll area's viewport and bars are counted besides the
    // rows.
    state.counters["widgets_alive"] =
        static_cast<double>(view->scrollArea()->findChildren<QWidget*>().size());
}
BENCHMARK(BM_PagingListScrollStep)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MessageBoxOpenClose(benchmark::State& state) {
    Host host;
    shell::MessageBoxManager boxes;
    // Each box opened is logged.
    const bench::ScopedQuietLogger quiet;
    for (auto _ : state) {
        shell::MessageBoxUIHandler* box =
            boxes.Show("Save the changes?", "Question", shell::MessageBoxButtonLayout::YesNo);
        QApplication::processEvents();
        box->OnNoClick();
        // Inside the timed loop, so the deferred deletions that closing leaves behind are part of
        // the measured cost.
        host.Frame();
    }
}
BENCHMARK(BM_MessageBoxOpenClose)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
