// Picking in a plant of 10^7 loaded triangles (10^4 parts of 1000 triangles): a ray pick and a snapping
// sphere cast after warm-up (colliders built, triangle octrees ready), a measure node's snap query (the
// ray pick that finds the object, then the snap casts against that object alone), the first pick of a
// part of 10^5 triangles (its colliders built from nothing), and the same ray tested against every
// triangle by brute force. The figures and the brute-force / pick ratio are printed after the benchmarks.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "interaction/picking/BaseRaycaster.h"
#include "interaction/picking/MeshColliderRepository.h"
#include "interaction/picking/RaycastManager.h"
#include "math/geometry/Math3D.h"
#include "model/streaming/MeshGroup.h"
#include "model/streaming/MeshStorage.h"
#include "shared/collections/Octree.h"
#include "tools/measuring/MeasureNode.h"

namespace {

using namespace qzr;
using interaction::ObjectInfo;
using interaction::RadiusFunction;
using interaction::RaycastMeshData;
using math::types::Bounds;
using math::types::Ray;
using math::types::Vector3;
using model::streaming::MeshGroup;
using model::streaming::MeshStorage;

constexpr int PartsX = 100;
constexpr int PartsY = 10;
constexpr int PartsZ = 10;
constexpr int TrianglesPerPart = 1000;  // a 20 x 25 grid of quads
constexpr float Spacing = 2.0F;

// A bumpy 1 m patch of 2·cols·rows triangles standing at `origin`.
std::shared_ptr<MeshStorage::Mesh> Patch(MeshStorage& storage, const Vector3& origin, int cols, int rows,
                                         std::mt19937& random) {
    std::uniform_real_distribution<float> bump(-0.2F, 0.2F);
    std::vector<Vector3> vertices;
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= cols; ++c) {
            vertices.push_back(origin + Vector3(static_cast<float>(c) / cols, static_cast<float>(r) / rows,
                                                0.5F + bump(random)));
        }
    }
    std::vector<std::int32_t> indices;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int a = r * (cols + 1) + c;
            indices.insert(indices.end(), {a, a + cols + 1, a + 1, a + 1, a + cols + 1, a + cols + 2});
        }
    }
    auto mesh = MeshStorage::Mesh::Create(storage);
    mesh->SetVertices(vertices);
    mesh->SetIndices(indices);
    return mesh;
}

// The parts as the model raycaster sees them: boxes in a part octree, each with its mesh group.
class PlantRaycaster final : public interaction::BaseRaycaster<int> {
public:
    PlantRaycaster(std::vector<std::shared_ptr<MeshGroup>> groups,
                   std::shared_ptr<interaction::MeshColliderRepository> repository)
        : BaseRaycaster(std::move(repository), {}), _groups(std::move(groups)) {
        std::vector<shared::BoundsWithItem<int>> items;
        for (std::size_t i = 0; i < _groups.size(); ++i) {
            _bounds.push_back(*_groups[i]->Meshes().front()->Bounds());
            items.push_back({_bounds.back(), static_cast<int>(i)});
        }
        _octree = std::make_unique<shared::Octree<int>>(std::move(items));
    }

protected:
    std::uint32_t GetPriority() const override { return 0; }
    bool GetMeshData(const int& id, ObjectInfo& objectInfo, RaycastMeshData& meshData) const override {
        objectInfo =
            ObjectInfo(model::streaming::PartIdentifier({id, model::elements::ElementSource::ThreeD}, 0));
        meshData = RaycastMeshData(_groups[static_cast<std::size_t>(id)], std::nullopt);
        return true;
    }
    base::Generator<int> ObjectInfoObjectSource(ObjectInfo objectInfo) const override {
        co_yield objectInfo.ElementId.Id();
    }
    base::Generator<int> SpherecastObjectSource(Ray ray, RadiusFunction radius) const override {
        for (int id : _octree->FindPossibleItemsHitBySphereRay(ray, radius)) {
            co_yield id;
        }
    }
    base::Generator<int> RaycastObjectSource(Ray ray) const override {
        for (int id : _octree->FindPossibleItemsHitByRay(ray)) {
            co_yield id;
        }
    }
    Bounds GetBounds(const int& id) const override { return _bounds[static_cast<std::size_t>(id)]; }

private:
    std::vector<std::shared_ptr<MeshGroup>> _groups;
    std::vector<Bounds> _bounds;
    std::unique_ptr<shared::Octree<int>> _octree;
};

struct Plant {
    std::shared_ptr<MeshStorage> storage = std::make_shared<MeshStorage>();
    std::vector<std::shared_ptr<MeshGroup>> groups;
    std::shared_ptr<interaction::MeshColliderRepository> repository =
        std::make_shared<interaction::MeshColliderRepository>();
    std::unique_ptr<PlantRaycaster> raycaster;
    interaction::RaycastManager manager;
    std::vector<Ray> rays;

    Plant() {
        std::mt19937 random(7);
        for (int x = 0; x < PartsX; ++x) {
            for (int y = 0; y < PartsY; ++y) {
                for (int z = 0; z < PartsZ; ++z) {
                    const Vector3 origin(x * Spacing, y * Spacing, z * Spacing);
                    groups.push_back(
                        std::make_shared<MeshGroup>(std::vector<std::shared_ptr<MeshStorage::Mesh>>{
                            Patch(*storage, origin, 20, 25, random)}));
                }
            }
        }
        raycaster = std::make_unique<PlantRaycaster>(groups, repository);
        manager.AddRaycaster(raycaster.get());
        // Rays from in front of the plant into it, each meeting a column of parts.
        std::uniform_real_distribution<float> across(0.0F, PartsX * Spacing);
        std::uniform_real_distribution<float> up(0.0F, PartsY * Spacing);
        for (int i = 0; i < 64; ++i) {
            rays.emplace_back(Vector3(across(random), up(random), -10.0F), Vector3(0.01F, 0.02F, 1.0F));
        }
        // Warm-up: every pick builds its colliders and steps their triangle octrees until they are ready.
        for (int round = 0; round < 400; ++round) {
            for (const Ray& ray : rays) {
                for (const auto& hit : manager.Raycast(ray)) {
                    benchmark::DoNotOptimize(hit.Distance);
                    break;
                }
                for (const auto& hit : manager.Spherecast(ray, [](float d) { return 0.002F * d; })) {
                    benchmark::DoNotOptimize(hit.Distance);
                    break;
                }
            }
            if (round % 20 == 19) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
};

Plant& ThePlant() {
    static Plant plant;
    return plant;
}

float Pick(const Ray& ray) {
    for (const auto& hit : ThePlant().manager.Raycast(ray)) {
        return hit.Distance;
    }
    return -1.0F;
}

float Snap(const Ray& ray) {
    for (const auto& hit : ThePlant().manager.Spherecast(ray, [](float d) { return 0.002F * d; })) {
        return hit.Distance;
    }
    return -1.0F;
}

// A drag move of a measure node that holds no object yet: it picks the object under the pointer and snaps
// to its vertices, edges or surface (60 degrees of vertical field of view).
float MeasureSnap(const Ray& ray) {
    // The measuring installer hands the node the program's raycasts; the camera does not matter here.
    static const auto node = std::make_shared<tools::MeasureNode>(
        tools::MeasureRaycasting{[] { return &ThePlant().manager; },
                                 [] { return static_cast<interaction::MeshControllerRaycaster*>(nullptr); },
                                 [] { return static_cast<interaction::SketchItemRaycaster*>(nullptr); }},
        shell::OverlayCameraSource{});
    node->BeginDrag();
    node->Drag(ray, 2.0F * std::tan(30.0F * 3.14159265F / 180.0F));
    node->EndDrag();
    return node->Position().z;
}

// Every triangle of every part, the nearest hit.
float BruteForce(const Ray& ray) {
    float best = -1.0F;
    for (const auto& group : ThePlant().groups) {
        const auto& mesh = group->Meshes().front();
        const auto vertices = mesh->Vertices()->Synchronized();
        const auto indices = mesh->Indices()->Synchronized();
        for (int k = 0; k + 2 < indices.Count(); k += 3) {
            float t = 0.0F;
            if (math::Math3D::TriangleRayIntersection(ray, t, vertices[indices[k]], vertices[indices[k + 1]],
                                                      vertices[indices[k + 2]]) &&
                (best < 0.0F || t < best)) {
                best = t;
            }
        }
    }
    return best;
}

void BM_RayPick(benchmark::State& state) {
    auto& plant = ThePlant();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Pick(plant.rays[i++ % plant.rays.size()]));
    }
}
BENCHMARK(BM_RayPick)->Unit(benchmark::kMicrosecond);

void BM_SphereCast(benchmark::State& state) {
    auto& plant = ThePlant();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Snap(plant.rays[i++ % plant.rays.size()]));
    }
}
BENCHMARK(BM_SphereCast)->Unit(benchmark::kMicrosecond);

void BM_MeasureNodeSnap(benchmark::State& state) {
    auto& plant = ThePlant();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MeasureSnap(plant.rays[i++ % plant.rays.size()]));
    }
}
BENCHMARK(BM_MeasureNodeSnap)->Unit(benchmark::kMicrosecond);

// One part of 10^5 triangles picked for the first time: its collider is built and all its triangles are
// tested (its octree is not ready yet).
void BM_FirstPickPer100kTriangles(benchmark::State& state) {
    auto storage = std::make_shared<MeshStorage>();
    std::mt19937 random(3);
    auto group = std::make_shared<MeshGroup>(
        std::vector<std::shared_ptr<MeshStorage::Mesh>>{Patch(*storage, Vector3::zero, 250, 200, random)});
    const Ray ray(Vector3(0.5F, 0.5F, -5.0F), Vector3(0, 0, 1));
    for (auto _ : state) {
        auto repository = std::make_shared<interaction::MeshColliderRepository>();
        PlantRaycaster raycaster({group}, repository);
        for (const auto& hit : raycaster.Raycast(ray)) {
            benchmark::DoNotOptimize(hit.Distance);
            break;
        }
    }
}
BENCHMARK(BM_FirstPickPer100kTriangles)->Unit(benchmark::kMillisecond);

void BM_BruteForcePick(benchmark::State& state) {
    auto& plant = ThePlant();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BruteForce(plant.rays[i++ % plant.rays.size()]));
    }
}
BENCHMARK(BM_BruteForcePick)->Unit(benchmark::kMillisecond)->Iterations(3);

template <typename Cast>
double SecondsPerCast(Cast cast, int rounds) {
    auto& plant = ThePlant();
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (const Ray& ray : plant.rays) {
            benchmark::DoNotOptimize(cast(ray));
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / (static_cast<double>(rounds) * static_cast<double>(plant.rays.size()));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto& plant = ThePlant();
    int agree = 0;
    for (const Ray& ray : plant.rays) {
        agree += std::abs(Pick(ray) - BruteForce(ray)) < 1e-3F ? 1 : 0;
    }
    const double pick = SecondsPerCast(Pick, 20);
    const double snap = SecondsPerCast(Snap, 20);
    const double measure = SecondsPerCast(MeasureSnap, 20);
    const double brute = SecondsPerCast(BruteForce, 1);
    std::printf(
        "%d loaded triangles: ray pick %.3f ms (goal <= 1 ms), sphere cast %.3f ms, brute force %.1f ms, "
        "brute force / pick = %.0f; picks agreeing with brute force: %d of %zu\n",
        PartsX * PartsY * PartsZ * TrianglesPerPart, pick * 1e3, snap * 1e3, brute * 1e3, brute / pick, agree,
        plant.rays.size());
    std::printf("measure-node snap query %.1f us (goal <= 1000 us), starting from a ray pick of %.1f us\n",
                measure * 1e6, pick * 1e6);
    return 0;
}
