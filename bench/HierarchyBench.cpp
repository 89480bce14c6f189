// The model hierarchy over a package of 10^6 objects, from one run: the first level shown (the root
// built and grouped by the first key, its attribute set read from the package; goal 100 ms), expanding to
// a selected element (every folder on its way loaded; goal 50 ms), and hiding a folder of about 10^5
// elements until the check boxes can show it (goal 500 ms; the 3D picture is not drawn here). The tree
// starts reading the sets of its levels when the keys are set, as at package open: the first level waits
// for its own set; expanding is measured at once after the first level (the rest of the sets still being
// read) and again once they are read (a user selects an element in the 3D picture, which comes later).
// Then both again with every set in the cache: what grouping alone costs.
//
// QZR_HIERARCHY_BENCH_PACKAGE names a package folder written by `qzr-make-sample --objects 1000000`;
// without it that package is written to the temporary folder once and kept for the runs after.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CachedSamplePackage.h"
#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"
#include "core/services/InitializationObserver.h"
#include "trees/hierarchy/AttributeTree.h"

namespace {

namespace A = qzr::attributes;
namespace T = qzr::trees;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

std::filesystem::path Package() {
    if (const char* named = std::getenv("QZR_HIERARCHY_BENCH_PACKAGE"); named && *named) {
        return named;
    }
    return qzr::bench::CachedSamplePackage(1'000'000);
}

void Run(A::test::AttributePackage& package, qzr::core::Routine routine) {
    package.Env.RunUntil([&] { return !routine.Step(); }, std::chrono::seconds(300));
}

void BM_Hierarchy(benchmark::State& state) {
    const auto root = Package();
    A::test::AttributePackage package(root, qzr::testing::PackageWriter(root).Prefix());
    package.LoadKeys();
    auto repository = std::make_shared<A::AttributeTreeRepository>(package.Env.Executor);
    qzr::core::InstanceLocator::RegisterInstance(repository, false);
    for (auto _ : state) {
        T::AttributeTree tree(package.Keys.get(), repository);
        qzr::core::InitializationObserver::Notify(package.Elements.get());
        tree.AttributeSetCache().clear();
        const auto open = Clock::now();
        (*package.Keys)[A::AttributeSource::Default].SetAttributeKeys({"Type", "Hierarchy path"});

        auto start = Clock::now();
        const auto top = tree.Root();
        Run(package, tree.LoadChildren(top));
        const double firstLevel = Milliseconds(start);
        const std::int32_t folders = tree.ChildCount(top);

        // The first level's folder nearest to 10^5 elements.
        T::AttributeNodeIdentifier big = top;
        std::size_t bigSize = 0;
        for (std::int32_t i = 0; i < folders; ++i) {
            const auto folder = tree.GetChildNodeIdentifier(top, i);
            const std::size_t size = tree.GetSubElements(folder).size();
            if (bigSize == 0 || std::llabs(static_cast<long long>(size) - 100'000) <
                                    std::llabs(static_cast<long long>(bigSize) - 100'000)) {
                big = folder;
                bigSize = size;
            }
        }

        // At once after the first level, in a tree of its own so that the measured one still has its
        // path to load.
        const auto element = tree.GetChildNodeIdentifier(big, tree.ChildCount(big) / 2);
        auto path = std::make_shared<std::vector<T::AttributeNodeIdentifier>>();
        double early = 0;
        {
            T::AttributeTree other(package.Keys.get(), repository);
            other.AttributeSetCache() = tree.AttributeSetCache();
            const auto otherTop = other.Root();
            Run(package, other.LoadChildren(otherTop));
            const auto otherElement = other.GetAttributeNodeIdentifier(tree.GetElementIdentifier(element));
            start = Clock::now();
            Run(package, other.LoadPathTo(otherElement, path));
            early = Milliseconds(start);
        }
        package.Env.RunUntil([&] { return !repository->IsReadingAhead(); }, std::chrono::seconds(300));
        const double readAhead = Milliseconds(open);
        start = Clock::now();
        Run(package, tree.LoadPathTo(element, path));
        const double expand = Milliseconds(start);

        bool synchronised = false;
        tree.OnGuiSynchronizationEnd.Subscribe([&] { synchronised = true; });
        start = Clock::now();
        tree.SetCheckState(big, qzr::shell::CheckState::Unchecked);
        // The close of the update bracket carries the change up and tells the views.
        tree.BeginUpdate();
        tree.EndUpdate();
        const auto hiddenState = tree.GetCheckState(big);
        const double hide = Milliseconds(start);

        std::printf(
            "hierarchy of %d elements: first level (%d folders) %.1f ms (goal <= 100 ms); expanding to an "
            "element (%zu levels) %.1f ms once the levels' sets are read (%.0f ms from setting the keys; "
            "at once after the first level %.1f ms) (goal <= 50 ms); hiding a folder of %zu elements "
            "%.1f ms (goal <= 500 ms)%s\n",
            tree.ElementCount(), folders, firstLevel, path->size(), expand, readAhead, early, bigSize, hide,
            synchronised && hiddenState == qzr::shell::CheckState::Unchecked ? "" : " [NOT HIDDEN]");
        state.counters["first_level_ms"] = firstLevel;
        state.counters["expand_ms"] = expand;
        state.counters["early_expand_ms"] = early;
        state.counters["read_ahead_ms"] = readAhead;
        state.counters["hide_ms"] = hide;
        tree.SetCheckState(big, qzr::shell::CheckState::Checked);

        // Again with the attribute sets read: what grouping alone costs.
        tree.ResetDefaultRootNode();
        start = Clock::now();
        const auto again = tree.Root();
        Run(package, tree.LoadChildren(again));
        const double warmFirst = Milliseconds(start);
        const auto warmFolder = tree.GetChildNodeIdentifier(again, 0);
        const auto warmElement = tree.GetChildNodeIdentifier(warmFolder, tree.ChildCount(warmFolder) / 2);
        start = Clock::now();
        Run(package, tree.LoadPathTo(warmElement, path));
        const double warmExpand = Milliseconds(start);
        std::printf(
            "with the attribute sets already read: first level %.1f ms (goal <= 100 ms); expanding to an "
            "element (%zu levels) %.1f ms (goal <= 50 ms)\n",
            warmFirst, path->size(), warmExpand);
        state.counters["warm_first_level_ms"] = warmFirst;
        state.counters["warm_expand_ms"] = warmExpand;
    }
    qzr::core::InstanceLocator::UnregisterInstance(repository.get());
}
BENCHMARK(BM_Hierarchy)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
