// One load-order selection over a plant of 1,000,000 objects (the demo area repeated, about 1.03 million
// parts), enumerated to its end on one worker thread as the update run does: the camera stands in the
// middle of the site looking along +x, with a budget of 20 million triangles. Goal: at most 50 ms a pass.
// The figures are printed after the benchmark.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/state/GuiStateHandler.h"
#include "model/files/OctreeRepository.h"
#include "model/meshes/LoadOrderController.h"
#include "testing/model/PackageWriter.h"
#include "testing/sample/SamplePlant.h"

namespace {

using namespace qzr;
using Plane = math::types::ScenePlane;
using math::types::Vector3;

constexpr std::size_t ObjectCount = 1'000'000;
constexpr std::int64_t TriangleBudget = 20'000'000;

struct Plant {
    Plant() {
        const auto root =
            std::filesystem::temp_directory_path() / ("qzr-bench-load-order-" + std::to_string(::getpid()));
        std::vector<std::uint8_t> file;
        {
            const auto plant = testing::SamplePlant::Build(ObjectCount);
            file = testing::PackageWriter(root).WriteOctree(plant.Model);
        }
        std::filesystem::remove_all(root);
        auto data = std::make_shared<shared::ChunkedStream::Data>();
        data->Length = static_cast<std::int64_t>(file.size());
        data->Chunks.push_back(std::move(file));
        Elements = Octree.Init(data);
        const auto& view = Octree.ViewBounds();
        Camera = view.center + Vector3(0, 2.0F - view.extents.y, 0);
    }

    // A 90-degree view along +x from the camera, out to 500 m; the planes face inwards.
    model::streaming::FrustumPlanes Frustum() const {
        const Vector3 forward(1, 0, 0);
        const float s = 0.70710678F;
        return {Plane(Vector3(s, 0, s), Camera),         Plane(Vector3(s, 0, -s), Camera),
                Plane(Vector3(s, s, 0), Camera),         Plane(Vector3(s, -s, 0), Camera),
                Plane(forward, Camera + forward * 0.3F), Plane(forward * -1.0F, Camera + forward * 500.0F)};
    }

    model::OctreeRepository Octree;
    std::shared_ptr<model::elements::ElementStorage> Elements;
    Vector3 Camera;
};

Plant& ThePlant() {
    static Plant plant;
    return plant;
}

double gMillisecondsPerPass = 0;
double gFirstPassMilliseconds = 0;
std::size_t gParts = 0;
std::size_t gChosen = 0;

void BM_LoadOrderSelection(benchmark::State& state) {
    auto& plant = ThePlant();
    core::GuiStateHandler gui;
    gui.Set(core::ConfigKey::LodTrianglesLimit, core::Value(TriangleBudget));
    model::meshes::LoadOrderController controller(plant.Octree, plant.Elements);
    const auto frustum = plant.Frustum();
    // The first selection also gathers the part information of the octree once.
    const auto first = std::chrono::steady_clock::now();
    for (const auto& id : controller.GetMeshesToLoad(plant.Camera, frustum)) {
        benchmark::DoNotOptimize(id);
    }
    gFirstPassMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::size_t chosen = 0;
        for (const auto& id : controller.GetMeshesToLoad(plant.Camera, frustum)) {
            benchmark::DoNotOptimize(id);
            ++chosen;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        gChosen = chosen;
    }
    gMillisecondsPerPass = total * 1000.0 / static_cast<double>(state.iterations());
    gParts = plant.Octree.Octree()->Items().size();
    state.counters["parts"] = static_cast<double>(gParts);
    state.counters["chosen"] = static_cast<double>(gChosen);
}

BENCHMARK(BM_LoadOrderSelection)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gParts > 0) {
        std::printf(
            "Load-order selection over %zu parts on one worker: %.1f ms per pass (goal <= 50 ms), "
            "%zu levels chosen; the first pass, which gathers the part information, %.1f ms\n",
            gParts, gMillisecondsPerPass, gChosen, gFirstPassMilliseconds);
    }
    return 0;
}
