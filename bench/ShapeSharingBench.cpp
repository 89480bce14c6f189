// Shape sharing on the demo plant and on a plant of 100,000 objects: every procedural part decoded from
// its node file, then meshed at level 0 as the repository's batches do, once through the shared mesh
// cache (equal shapes after normalisation share one mesh) and once through the stand-in cache that
// meshes every request. Prints the distinct meshes per procedural part and the meshing time of both,
// with their ratio, from one run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/files/OctreeRepository.h"
#include "model/files/ProceduralMeshCache.h"
#include "model/files/ProceduralNodeUnzipAsyncJob.h"
#include "model/files/ProceduralObjectToAppMeshConverter.h"
#include "model/meshes/MeshCache.h"
#include "model/streaming/MeshStorage.h"
#include "shared/io/Stream.h"
#include "testing/model/PackageWriter.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace {

using namespace qzr;

// What one plant gave. `shapes` counts mesh slots, empty ones included, while `distinctShared`
// counts only meshes that exist. The seconds cover meshing alone, without decoding. Zero `parts`
// marks a plant that was not measured.
struct Figures {
    std::size_t parts = 0;
    std::size_t shapes = 0;
    std::size_t distinctShared = 0;
    double sharedSeconds = 0;
    double unsharedSeconds = 0;
};

// The plant's procedural parts decoded with `cache` (which also gives the shapes their normalised scale).
std::vector<model::streaming::ShapeDefinitionObject> Decode(
    const std::filesystem::path& root, const std::shared_ptr<model::elements::ElementStorage>& elements,
    const std::shared_ptr<model::IProceduralMeshCache>& cache) {
    std::vector<model::streaming::ShapeDefinitionObject> parts;
    // The order of the files is whatever the folder gives. The figures are counts and sums, so
    // they do not depend on it.
    for (const auto& entry : std::filesystem::directory_iterator(root / "Data/proceduralNodes")) {
        // Each file is read whole into memory and the filter accepts every part, so nothing is
        // left out of the figures.
        auto job = std::make_shared<model::ProceduralNodeUnzipAsyncJob>(
            std::make_shared<shared::MemoryStream>(testing::PackageWriter::ReadFile(entry.path())), elements,
            cache, [](const model::streaming::PartIdentifier&) { return true; });
        job->Start();
        // The result is read only once the job is done, and one file is finished before the next
        // is started.
        job->WaitUntilDone();
        for (const auto& part : job->Result()) {
            parts.push_back(part);
        }
    }
    return parts;
}

// Meshes every part at level 0; returns the seconds it took and fills the distinct meshes it got.
double Mesh(const model::OctreeRepository& octree, const std::shared_ptr<model::IProceduralMeshCache>& cache,
            const std::vector<model::streaming::ShapeDefinitionObject>& parts,
            std::unordered_set<const void*>& distinct, std::size_t& shapes) {
    const model::ProceduralObjectToAppMeshConverter converter(octree, cache);
    // Holds on to the meshes until they are counted. They are told apart by address, and a mesh
    // freed during the loop could hand its address to a later one, making two meshes count as one.
    // It also keeps freeing them out of the measured time.
    std::vector<std::vector<std::shared_ptr<model::streaming::MeshStorage::Mesh>>> kept;
    // Spares the timed loop the regrowing of the outer list.
    kept.reserve(parts.size());
    const auto start = std::chrono::steady_clock::now();
    for (const auto& part : parts) {
        kept.push_back(
            converter.ConvertPartToMeshes(0, model::streaming::ShapeList::Shapes(part.ShapeDefinitions)));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // `shapes` starts anew here, but `distinct` is only added to, so the caller passes an empty
    // set. If one part gives meshes A and B and the next gives A and an empty slot, shapes is 4
    // and distinct holds 2.
    shapes = 0;
    for (const auto& meshes : kept) {
        for (const auto& mesh : meshes) {
            ++shapes;
            if (mesh) {
                distinct.insert(mesh.get());
            }
        }
    }
    return seconds;
}

// Writes the plant as a package, then decodes and meshes it twice, once with each cache. 0 objects
// stands for the demo plant.
Figures Measure(std::size_t objects) {
    const auto root = std::filesystem::temp_directory_path() /
                      ("qzr-bench-sharing-" + std::to_string(::getpid()) + "-" + std::to_string(objects));
    testing::SamplePackage::Write(
        objects == 0 ? testing::SamplePlant::Build() : testing::SamplePlant::Build(objects), root);
    // The octree file goes in as a single chunk whose length is the whole file. Init comes before
    // any decoding because it returns the elements the node jobs need, and the converter later
    // uses the same octree.
    auto octree = std::make_shared<model::OctreeRepository>();
    auto data = std::make_shared<shared::ChunkedStream::Data>();
    data->Chunks.push_back(testing::PackageWriter::ReadFile(root / "Data/octree.bytes"));
    data->Length = static_cast<std::int64_t>(data->Chunks.back().size());
    const auto elements = octree->Init(data);

    Figures figures;
    {
        // Each pass has a block, a cache and a mesh storage of its own, so the second finds
        // nothing the first has meshed. The parts are decoded again as well, since decoding itself
        // works with the cache.
        auto cache =
            std::make_shared<model::meshes::MeshCache>(std::make_shared<model::streaming::MeshStorage>());
        const auto parts = Decode(root, elements, cache);
        std::unordered_set<const void*> distinct;
        // `distinct` is used for its size only: the meshes it points to may be gone once Mesh has
        // returned.
        figures.sharedSeconds = Mesh(*octree, cache, parts, distinct, figures.shapes);
        figures.parts = parts.size();
        figures.distinctShared = distinct.size();
    }
    {
        auto cache =
            std::make_shared<model::ProceduralMeshCache>(std::make_shared<model::streaming::MeshStorage>());
        const auto parts = Decode(root, elements, cache);
        std::unordered_set<const void*> distinct;
        // Needed for the call but not kept: the shape count reported is that of the shared pass.
        std::size_t shapes = 0;
        figures.unsharedSeconds = Mesh(*octree, cache, parts, distinct, shapes);
    }
    std::filesystem::remove_all(root);
    return figures;
}

// Filled by the benchmark and read by main after the runs. A plant that a filter on the command
// line leaves out keeps its zeros.
Figures gDemo;
Figures gLarge;

void BM_ShapeSharing(benchmark::State& state) {
    const auto objects = static_cast<std::size_t>(state.range(0));
    Figures figures;
    for (auto _ : state) {
        figures = Measure(objects);
        // Only the shared meshing counts as the iteration's time. Writing the package, decoding
        // and the unshared pass would otherwise swamp it.
        state.SetIterationTime(figures.sharedSeconds);
    }
    (objects == 0 ? gDemo : gLarge) = figures;
    state.counters["parts"] = static_cast<double>(figures.parts);
    // Meshes per part, not per shape: 50 distinct meshes for 1,000 parts give 0.05.
    state.counters["distinct_per_part"] =
        static_cast<double>(figures.distinctShared) / static_cast<double>(figures.parts);
    state.counters["unshared_ms"] = figures.unsharedSeconds * 1000.0;
}

// The argument is the object count, 0 for the demo plant. One iteration is enough to fill the
// figures, and each further one would write and decode the whole package again.
BENCHMARK(BM_ShapeSharing)
    ->Arg(0)
    ->Arg(100'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Prints nothing for a plant that was not measured, which also avoids dividing by zero parts. 300
// ms unshared against 20 ms shared prints a ratio of 15.0.
void Print(const char* name, const Figures& f) {
    if (f.parts == 0) {
        return;
    }
    std::printf(
        "Shape sharing, %s: %zu procedural parts with %zu shapes, %zu distinct meshes (%.5f per part); "
        "meshing at level 0 %.1f ms shared, %.1f ms unshared, ratio (unshared / shared) %.1f\n",
        name, f.parts, f.shapes, f.distinctShared,
        static_cast<double>(f.distinctShared) / static_cast<double>(f.parts), f.sharedSeconds * 1000.0,
        f.unsharedSeconds * 1000.0, f.unsharedSeconds / f.sharedSeconds);
}

}  // namespace

// Written out instead of using the library's ready-made main, because the summary lines need the
// figures of the finished runs. An argument the library does not know ends the program with 1
// before anything is measured.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Print("demo plant", gDemo);
    Print("100,000 objects", gLarge);
    return 0;
}
