// The attributes panel from a click to its filled list: the panel's widgets (Qt's offscreen platform) are
// handed the selection of one object, as the selection controller's change event hands it, and the
// frames run until the rows stand in the list. Milliseconds per click for a package of 10^6 objects read
// from its folder and from a loopback nginx, each click on another object in another lookup group.
//
// QZR_PANEL_BENCH_PACKAGE names a package folder written by qzr-make-sample --objects 1000000; without it
// such a package is written to a temporary folder first (about a minute, 400 MB) and removed at the end.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "NamedPackage.h"
#include "OffscreenApplication.h"
#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"
#include "attributes/ui/AttributesPanel.h"
#include "interaction/selection/Selection.h"
#include "platform/cache/FileCacheManager.h"
#include "testing/core/NginxServer.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace {

namespace A = qzr::attributes;
using qzr::model::elements::ElementIdentifier;

constexpr std::size_t ObjectCount = 1'000'000;

std::filesystem::path PanelPackage() {
    return qzr::bench::NamedOrWrittenPackage("QZR_PANEL_BENCH_PACKAGE", "qzr_panel_bench_", ObjectCount);
}

QApplication& Application() {
    return qzr::bench::OffscreenApplication("bench_attributespanel");
}

// Clicks on objects spread over the package, read through `prefix`; prints and reports the times.
void ClickAndFill(benchmark::State& state, const std::filesystem::path& root, const std::string& prefix,
                  const char* where) {
    Application();
    A::test::AttributePackage package(root, prefix);
    package.LoadKeys();
    std::vector<ElementIdentifier> elements;
    for (const auto& element : package.Storage().Ids()) {
        elements.push_back(element);
    }
    if (elements.empty()) {
        state.SkipWithError("the package has no elements");
        return;
    }
    qzr::interaction::ScopedSelection selection;
    // What the attributes installer hands the panel: the package's keys and elements, the loads' executor.
    A::AttributesPanelServices services;
    services.Keys = [&package] { return package.Keys.get(); };
    services.Elements = [&package] { return package.Elements.get(); };
    services.Executor = [&package] { return &package.Env.Executor; };
    A::AttributesPanel panel(qzr::model::AttributeSource::Default, *selection, nullptr, nullptr,
                             std::move(services), {});
    panel.resize(320, 600);
    std::vector<double> milliseconds;
    std::size_t pick = 0;
    int rows = 0;
    for (auto _ : state) {
        // Strides of a large prime: every click lands in a lookup group no earlier click read.
        pick = (pick + 104'729) % elements.size();
        qzr::platform::FileCacheManager::Reset();
        const auto start = std::chrono::steady_clock::now();
        panel.Controller().OnSelectionChanged({elements[pick]});
        const bool filled = package.Env.RunUntil([&] {
            QApplication::processEvents();
            return !panel.Controller().IsLoading() && panel.ListPanel()->topLevelItemCount() > 0;
        });
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!filled) {
            state.SkipWithError("the panel was not filled");
            return;
        }
        rows = panel.ListPanel()->topLevelItemCount();
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const double median = milliseconds[milliseconds.size() / 2];
    state.counters["objects"] = static_cast<double>(elements.size());
    state.counters["median_ms"] = median;
    state.counters["max_ms"] = milliseconds.back();
    state.counters["rows"] = rows;
    std::printf(
        "click to attributes panel filled, %zu objects %s: median %.2f ms, max %.2f ms over %zu clicks, "
        "%d rows (goal <= 50 ms from a folder)\n",
        elements.size(), where, median, milliseconds.back(), milliseconds.size(), rows);
}

void BM_PanelFilledFromAFolder(benchmark::State& state) {
    const auto root = PanelPackage();
    ClickAndFill(state, root, qzr::testing::PackageWriter(root).Prefix(), "from a local folder");
}

void BM_PanelFilledOverLoopbackNginx(benchmark::State& state) {
    if (!qzr::testing::NginxServer::Available()) {
        state.SkipWithError("nginx is not installed");
        return;
    }
    qzr::testing::NginxServer server;
    if (!server.Running()) {
        state.SkipWithError(server.Error().c_str());
        return;
    }
    const auto root = PanelPackage();
    std::filesystem::create_directory_symlink(std::filesystem::absolute(root), server.Root() / "plant");
    ClickAndFill(state, root, server.BaseUrl() + "/plant/", "over loopback nginx");
    const std::string log = server.ReadLog();
    std::size_t groups = 0;
    for (auto at = log.find("/Data/attributeLookupGroups/"); at != std::string::npos;
         at = log.find("/Data/attributeLookupGroups/", at + 1)) {
        ++groups;
    }
    state.counters["group_requests"] = static_cast<double>(groups);
}

BENCHMARK(BM_PanelFilledFromAFolder)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelFilledOverLoopbackNginx)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
