// One spray step of the spray mode on a laser-scanned plant of 10^7 triangles: 50 ground patches of 10 m
// by 10 m with 200,000 triangles each, a brush of 0.5 m (about 1,600 triangles a dab). The step is the
// paint action the spray can runs for one dab: the candidate parts from the part octree, the part's
// triangle octree (built on a worker after the first dab on the part, as in the program), the distance
// test of each candidate and the copy into a spray mesh, and the rebuild of that mesh. The first dab on a
// part scans its whole mesh instead; the baseline tests every triangle of the plant against the same dab,
// as a search without octrees would. Memory per sprayed triangle is what the heap grows by while an
// element is painted, divided by its triangles.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/geometry/Math3D.h"
#include "tools/spraying/SprayingTestSupport.h"

namespace {

using namespace qzr;
using tools::spraying::testing::LaserscanModel;
using tools::spraying::SprayedElement;
using tools::spraying::Spraying;
using Clock = std::chrono::steady_clock;
using math::types::Vector3;

constexpr int kPatches = 50;
constexpr float kPatchSize = 10.0F;
constexpr int kCells = 316;  // 2 * 316^2 = 199,712 triangles a patch
constexpr float kRadius = 0.5F;

struct Plant {
    std::vector<LaserscanModel::Part> Parts;
    std::unique_ptr<LaserscanModel> Model;
    std::size_t Triangles = 0;
};

Plant& ThePlant() {
    static Plant plant = [] {
        Plant built;
        for (int p = 0; p < kPatches; ++p) {
            built.Parts.push_back(LaserscanModel::GroundPart(static_cast<float>(p % 10) * kPatchSize,
                                                             static_cast<float>(p / 10) * kPatchSize,
                                                             kPatchSize, kCells));
            built.Triangles += built.Parts.back().Indices.size() / 3;
        }
        built.Model = std::make_unique<LaserscanModel>(built.Parts);
        return built;
    }();
    return plant;
}

// Dab points on the patches, away from their edges.
std::vector<Vector3> Dabs(int count) {
    std::mt19937 random(42);
    std::uniform_real_distribution<float> along(1.0F, kPatchSize - 1.0F);
    std::uniform_int_distribution<int> patch(0, kPatches - 1);
    std::vector<Vector3> dabs;
    for (int i = 0; i < count; ++i) {
        const int p = patch(random);
        const float x = static_cast<float>(p % 10) * kPatchSize + along(random);
        const float z = static_cast<float>(p / 10) * kPatchSize + along(random);
        dabs.emplace_back(x, 0.2F * std::sin(x) * std::cos(z), z);
    }
    return dabs;
}

struct Scene {
    core::GuiStateHandler state;
    engine::Scene scene;
    core::ExecutionController executor;
    Spraying* spraying = nullptr;

    Scene() {
        spraying = engine::SceneObject::Create("Spraying")->AddComponent<Spraying>();
        spraying->Initialize(nullptr, nullptr, ThePlant().Model->Services());
    }
    void Paint(const Vector3& at) {
        core::Routine routine = spraying->AddRange(at, kRadius);
        while (routine.Step()) {
        }
    }
    // Builds the octree of every patch, as the first dab on each does in the program.
    void BuildOctrees() {
        SprayedElement scratch;
        spraying->SetActiveElement(&scratch);
        for (int p = 0; p < kPatches; ++p) {
            Paint(Vector3(static_cast<float>(p % 10) * kPatchSize + 5.0F, 0.0F,
                          static_cast<float>(p / 10) * kPatchSize + 5.0F));
        }
        while (spraying->OctreeCache().Count() < static_cast<std::size_t>(kPatches)) {
            executor.Step();
            executor.EndOfFrame();
        }
        spraying->SetActiveElement(nullptr);
    }
};

void BM_SprayStepWithOctree(benchmark::State& state) {
    Scene scene;
    scene.BuildOctrees();
    const auto dabs = Dabs(256);
    std::size_t i = 0;
    std::size_t painted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto element = std::make_unique<SprayedElement>();
        scene.spraying->SetActiveElement(element.get());
        state.ResumeTiming();
        scene.Paint(dabs[i++ % dabs.size()]);
        state.PauseTiming();
        painted += element->TriangleCount();
        scene.spraying->SetActiveElement(nullptr);
        element.reset();
        state.ResumeTiming();
    }
    state.counters["triangles_per_dab"] =
        static_cast<double>(painted) / static_cast<double>(state.iterations());
    state.counters["goal_ms"] = 16.0;
}

void BM_FirstDabScansThePatch(benchmark::State& state) {
    Scene scene;
    const auto dabs = Dabs(256);
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh cache: no octree yet, as on the first dab on a part.
        scene.spraying->Initialize(nullptr, nullptr, ThePlant().Model->Services());
        auto element = std::make_unique<SprayedElement>();
        scene.spraying->SetActiveElement(element.get());
        state.ResumeTiming();
        scene.Paint(dabs[i++ % dabs.size()]);
        state.PauseTiming();
        scene.spraying->SetActiveElement(nullptr);
        element.reset();
        state.ResumeTiming();
    }
}

// The baseline: every triangle of the plant tested against the dab.
void BM_BruteForceOverThePlant(benchmark::State& state) {
    const Plant& plant = ThePlant();
    const auto dabs = Dabs(256);
    std::size_t i = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        const Vector3 at = dabs[i++ % dabs.size()];
        for (const auto& part : plant.Parts) {
            const auto& v = part.Vertices;
            const auto& x = part.Indices;
            for (std::size_t t = 0; t + 2 < x.size(); t += 3) {
                const Vector3 closest = math::Math3D::ClosestPointOnTriangle(
                    v[static_cast<std::size_t>(x[t])], v[static_cast<std::size_t>(x[t + 1])],
                    v[static_cast<std::size_t>(x[t + 2])], at);
                found += Vector3::Distance(closest, at) < kRadius ? 1 : 0;
            }
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["triangles"] = static_cast<double>(plant.Triangles);
}

void BM_MemoryPerSprayedTriangle(benchmark::State& state) {
    Scene scene;
    scene.BuildOctrees();
    const auto dabs = Dabs(400);
    double perTriangle = 0.0;
    for (auto _ : state) {
        auto element = std::make_unique<SprayedElement>();
        scene.spraying->SetActiveElement(element.get());
        const std::size_t before = mallinfo2().uordblks;
        for (const Vector3& at : dabs) {
            scene.Paint(at);
        }
        const std::size_t after = mallinfo2().uordblks;
        perTriangle = static_cast<double>(after - before) / static_cast<double>(element->TriangleCount());
        state.counters["sprayed_triangles"] = static_cast<double>(element->TriangleCount());
        scene.spraying->SetActiveElement(nullptr);
    }
    state.counters["bytes_per_triangle"] = perTriangle;
}

BENCHMARK(BM_SprayStepWithOctree)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_FirstDabScansThePatch)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BruteForceOverThePlant)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MemoryPerSprayedTriangle)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
