// Writing and reading a project of 10,000 tree objects (1,000 folders in 100 groups, each holding nine
// attached files), against the saved-file container's bare write and read of the same containers and
// bytes. After the benchmarks the times and the ratio (bare time over ours, goal: at least 0.5) are printed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/containers/SerializationContainer.h"
#include "trees/FolderObject.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/TreesInstaller.h"

namespace {

using namespace qzr::trees;
using qzr::shared::SerializationContainer;

// Builds one object tree once, then times the full project write and read against the container's
// bare Serialize and Parse. Four small workload functions share the fixture returned by Data(), so
// all of them handle the same content. Google Benchmark repeats the two project workloads, and
// main afterwards times all four with SecondsPerRun to form the ratios. Data() has to be called
// before any timing, because its first call builds and saves the whole tree.
struct Fixture {
    // The kinds the tree reads and writes, before the tree that uses them.
    std::unique_ptr<ObjectTypeRegistry> kinds;
    std::unique_ptr<TreeManager> manager;
    std::unique_ptr<SaveLoadManager> projects;
    std::shared_ptr<SerializationContainer> container;
    std::vector<std::uint8_t> bytes;
    std::size_t objects = 0;
};

Fixture& Data() {
    // Built on the first call only. The manager and the loader receive references to objects held
    // by unique_ptr, so their addresses stay the same when the Fixture leaves the lambda.
    static Fixture fixture = [] {
        Fixture f;
        f.kinds = std::make_unique<ObjectTypeRegistry>();
        RegisterBaseObjectTypes(*f.kinds, RegisteredTreeObjectServices());
        f.manager = std::make_unique<TreeManager>("Model", *f.kinds);
        f.projects = std::make_unique<SaveLoadManager>(*f.manager);
        auto root = f.manager->DocumentRoot();
        for (int g = 0; g < 100; ++g) {
            auto group = MakeChild<FolderObject>("Group " + std::to_string(g), root);
            ++f.objects;
            for (int i = 0; i < 9; ++i) {
                auto folder = MakeChild<FolderObject>("Folder " + std::to_string(i), group);
                ++f.objects;
                // One group adds 1 + 9 x (1 + 10) = 100 objects, so the 100 groups end at exactly
                // 10,000; the root is not counted.
                for (int k = 0; k < 10 && f.objects < 10'000; ++k) {
                    auto file = Make<FileObject>(
                        "txt", std::vector<std::uint8_t>(200, static_cast<std::uint8_t>('a' + k)),
                        "note " + std::to_string(k) + ".txt");
                    file->SetParent(folder);
                    ++f.objects;
                }
            }
        }
        // The container is kept for BareWrite and its serialized bytes for both readers, which
        // puts the bare runs on the same content as the project runs.
        f.container = f.projects->SaveDependenciesRecursive(root, nullptr, false, nullptr);
        f.container->Serialize(f.bytes);
        return f;
    }();
    return fixture;
}

void WriteProject() {
    auto& f = Data();
    benchmark::DoNotOptimize(f.projects->SaveToBytes(f.manager->DocumentRoot()));
}

// Parses under the loader's own read limits and then rebuilds objects from the container; BareRead
// stops after the parse, so the gap between them is mostly the cost of the objects.
void ReadProject() {
    auto& f = Data();
    const auto container = SerializationContainer::Parse(f.bytes, SaveLoadManager::ReadLimits());
    benchmark::DoNotOptimize(f.projects->LoadFromContainerRecursive(container, nullptr));
}

// Starts from an empty vector each time, so growing the buffer is part of the measured write.
void BareWrite() {
    std::vector<std::uint8_t> bytes;
    Data().container->Serialize(bytes);
    benchmark::DoNotOptimize(bytes);
}

void BareRead() {
    benchmark::DoNotOptimize(SerializationContainer::Parse(Data().bytes));
}

void BM_WriteProject(benchmark::State& state) {
    for (auto _ : state) {
        WriteProject();
    }
}
void BM_ReadProject(benchmark::State& state) {
    for (auto _ : state) {
        ReadProject();
    }
}
BENCHMARK(BM_WriteProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadProject)->Unit(benchmark::kMillisecond);

// The first run is a warm-up outside the clock. With runs = 5 the function is called six times and
// the time of the last five is divided by 5.
double SecondsPerRun(const std::function<void()>& run, int runs) {
    run();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        run();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Data();  // the tree is built before anything is timed
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double write = SecondsPerRun(WriteProject, 5);
    const double read = SecondsPerRun(ReadProject, 5);
    const double bareWrite = SecondsPerRun(BareWrite, 5);
    const double bareRead = SecondsPerRun(BareRead, 5);
    // Bare time stands over project time: 20 ms bare against 40 ms for the project gives 0.50, and
    // a larger ratio means less overhead. Megabytes here are 10^6 bytes.
    std::printf(
        "project of %zu objects (%.1f MB): write %.1f ms, read %.1f ms; bare container write %.1f ms, read "
        "%.1f ms; "
        "ratio write %.2f, read %.2f (goal >= 0.5)\n",
        Data().objects, static_cast<double>(Data().bytes.size()) / 1e6, write * 1e3, read * 1e3,
        bareWrite * 1e3, bareRead * 1e3, bareWrite / write, bareRead / read);
    return 0;
}
