// The object tree panel on a project of many objects: opening the panel (its rows made from the tree and
// drawn once, in ms) and scrolling it (ms per scroll step), with the widgets alive beside the row count
// (they must not grow with it). Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "OffscreenApplication.h"
#include "core/services/InstanceLocator.h"
#include "trees/FolderObject.h"
#include "trees/ObjectAvailabilityMapping.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TestObjects.h"
#include "trees/TreeManager.h"
#include "trees/TreesInstaller.h"
#include "trees/ui/ObjectsTreeView.h"
#include "trees/ui/TreePanelController.h"
#include "trees/ui/TreePanelServices.h"

namespace {

using namespace qzr;

QApplication& App() {
    return bench::OffscreenApplication("bench_objecttree");
}

// A tree manager holding `objects` objects: folders of 100 notes each below the model root.
std::shared_ptr<trees::TreeManager> Project(int64_t objects) {
    // The kinds the tree makes, kept as long as the trees made with them.
    static trees::ObjectTypeRegistry kinds;
    trees::RegisterBaseObjectTypes(kinds, trees::RegisteredTreeObjectServices());
    trees::testing::RegisterTestKinds(kinds);
    auto manager = std::make_shared<trees::TreeManager>("Model", kinds);
    trees::ObjectPtr folder;
    for (int64_t i = 0; i < objects; ++i) {
        if (i % 101 == 0) {
            folder = trees::MakeChild<trees::FolderObject>("Area " + std::to_string(i / 101),
                                                           manager->DocumentRoot());
            continue;
        }
        trees::MakeChild<trees::testing::NoteObject>("Note " + std::to_string(i), folder);
    }
    return manager;
}

struct Registered {
    explicit Registered(std::shared_ptr<trees::TreeManager> m) : manager(std::move(m)) {
        core::InstanceLocator::RegisterInstance<trees::TreeManager>(manager, true);
        core::InstanceLocator::RegisterInstance<trees::ObjectAvailabilityMapping>(availability, true);
    }
    ~Registered() {
        core::InstanceLocator::UnregisterInstance<trees::ObjectAvailabilityMapping>(availability.get());
        core::InstanceLocator::UnregisterInstance<trees::TreeManager>(manager.get());
    }
    std::shared_ptr<trees::TreeManager> manager;
    std::shared_ptr<trees::ObjectAvailabilityMapping> availability =
        std::make_shared<trees::ObjectAvailabilityMapping>(trees::ObjectAvailabilityMapping::Environment{});
};

// Opening: the panel made, bound (every object gets its row) and drawn once.
// What the window's installer hands the panel, here the project's tree and its availability.
trees::TreePanelServices ServicesOf(Registered& project) {
    trees::TreePanelServices services;
    services.Trees = [&project] { return project.manager.get(); };
    services.Availability = [&project] { return project.availability.get(); };
    return services;
}

void BM_OpenObjectTreePanel(benchmark::State& state) {
    App();
    Registered project(Project(state.range(0)));
    for (auto _ : state) {
        trees::TreePanelController panel(ServicesOf(project));
        panel.resize(320, 600);
        panel.Bind(*project.manager);
        panel.show();
        panel.TreeView->expandAll();
        panel.repaint();
        QApplication::processEvents();
        benchmark::DoNotOptimize(panel.TreeView->Model()->NodeCount());
        state.PauseTiming();
        panel.Unbind();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
}

// Scrolling the open panel, everything expanded: one wheel step a time, wrapping at the end.
void BM_ScrollObjectTreePanel(benchmark::State& state) {
    App();
    Registered project(Project(state.range(0)));
    trees::TreePanelController panel(ServicesOf(project));
    panel.resize(320, 600);
    panel.Bind(*project.manager);
    panel.show();
    panel.TreeView->expandAll();
    QApplication::processEvents();
    QScrollBar* bar = panel.TreeView->verticalScrollBar();
    const int widgetsBefore = static_cast<int>(QApplication::allWidgets().size());
    int position = 0;
    for (auto _ : state) {
        position = (position + 3 * 20) % std::max(1, bar->maximum());
        bar->setValue(position);
        panel.TreeView->viewport()->repaint();
        QApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(panel.TreeView->Model()->NodeCount());
    state.counters["widgets_before"] = widgetsBefore;
    state.counters["widgets_after"] = static_cast<double>(QApplication::allWidgets().size());
}

}  // namespace

BENCHMARK(BM_OpenObjectTreePanel)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollObjectTreePanel)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
