/*
 * Measures heap use by replacing the global operator new and delete: each benchmark reads two
 * running totals before and after its timed loop and divides the differences by the iteration
 * count. One table of shape factories feeds both benchmarks, and a static initialiser registers
 * them, with pointers into that table, before main runs. Setup that allocates has to come before
 * the first reading, or it would be charged to the meshes.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "math/algebra/Helper.h"
#include "math/algebra/Matrix4D.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "math/shapes/ShapeMeshWriter.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/SphericalSegmentShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"

// Meshes per second and bytes allocated per mesh for each shape kind at the qualities geometry streaming
// asks for. "WriteOnly" writes the same mesh with nothing to compute, to compare against.

namespace {

// Totals for the whole process that are never reset, so a user takes the difference of two
// readings. Frees are not subtracted: the figure is bytes requested, not bytes alive.
std::atomic<std::size_t> gAllocatedBytes{0};
std::atomic<std::size_t> gAllocations{0};

}  // namespace

// The default array and nothrow forms forward here, so their memory is counted too; over-aligned
// new and direct malloc calls are not.
void* operator new(std::size_t size) {
    // Relaxed order is enough, because only the sums matter and no other data is published through
    // them.
    gAllocatedBytes.fetch_add(size, std::memory_order_relaxed);
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request takes
    // one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

// The replacement operator new above takes its memory from malloc, so free is the matching release; the
// compiler sees only the operator's name at inlined call sites and warns wrongly.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace qzr::math;

constexpr double kPi = std::numbers::pi;
// Shared by the shapes and by the matrix in BM_WriteOnly, so both benchmarks work with the same
// placement.
const Vector3D kTurn(0.2, -0.4, 1.1);
const Vector3D kPlace(10.5, -3.25, 2);

// The name becomes part of the benchmark's name; each call of make gives a new shape that the
// caller owns.
struct Kind {
    const char* name;
    std::function<std::unique_ptr<ShapeDefinition>()> make;
};

const std::vector<Kind>& Kinds() {
    // Built on first use and never changed afterwards, so the element addresses handed out at
    // registration stay valid while the benchmarks run.
    static const std::vector<Kind> kinds{
        {"Box", [] { return std::make_unique<BoxShapeDefinition>(0, 2, 1, 0.5, kTurn, kPlace); }},
        {"Cylinder", [] { return std::make_unique<CylinderShapeDefinition>(0, 0.3, 2, kTurn, kPlace); }},
        {"Cone", [] { return std::make_unique<ConeShapeDefinition>(0, 0.4, 0.2, 1, kTurn, kPlace); }},
        {"EccentricCircularCone",
         [] {
             return std::make_unique<EccentricCircularConeShapeDefinition>(0, 0.2, -0.1, 0.4, 0.25, 1.2, 1,
                                                                           0.8, 0, 0.05, kTurn, kPlace);
         }},
        {"Sphere", [] { return std::make_unique<SphereShapeDefinition>(0, 0.6, kTurn, kPlace); }},
        {"SphericalSegment",
         [] {
             return std::make_unique<SphericalSegmentShapeDefinition>(0, 0, kPi / 2, 2 * kPi, 1.2, 0.3, kTurn,
                                                                      kPlace);
         }},
        {"Torus", [] { return std::make_unique<TorusShapeDefinition>(0, kPi / 2, 0.2, 0.5, kTurn, kPlace); }},
        {"RectangularTorus",
         [] {
             return std::make_unique<RectangularTorusShapeDefinition>(0, kPi / 3, 0.3, 0.1, 0.6, kTurn,
                                                                      kPlace);
         }},
    };
    return kinds;
}

// Call it after the timed loop, when the iteration count is final. The totals cover the whole
// loop, so 4,000 allocations over 1,000 iterations report 4 per mesh, while the vertex count is
// already that of one mesh.
void ReportPerMesh(benchmark::State& state, std::size_t bytes, std::size_t allocations,
                   std::size_t vertices) {
    const auto meshes = static_cast<double>(state.iterations());
    state.counters["meshes/s"] = benchmark::Counter(meshes, benchmark::Counter::kIsRate);
    state.counters["bytes/mesh"] = static_cast<double>(bytes) / meshes;
    state.counters["allocs/mesh"] = static_cast<double>(allocations) / meshes;
    state.counters["vertices"] = static_cast<double>(vertices);
}

void BM_GetMesh(benchmark::State& state, const Kind* kind) {
    const auto shape = kind->make();
    const int quality = static_cast<int>(state.range(0));
    // This extra mesh is made before the readings below, so neither it nor its vertex list is
    // counted.
    const std::size_t vertices = shape->GetMesh(quality).GetVertices(false).Count();
    const std::size_t bytesBefore = gAllocatedBytes.load();
    const std::size_t allocationsBefore = gAllocations.load();
    for (auto _ : state) {
        // The mesh dies at the end of each iteration, so releasing it is timed as well.
        PseudoMesh mesh = shape->GetMesh(quality);
        benchmark::DoNotOptimize(mesh.Triangles.data());
    }
    // The differences are taken as arguments, before the counters that the function adds can
    // allocate anything themselves.
    ReportPerMesh(state, gAllocatedBytes.load() - bytesBefore, gAllocations.load() - allocationsBefore,
                  vertices);
}

// The same vertices and triangles written through the meshers' own writer with nothing computed: the
// floor a mesher can reach.
void BM_WriteOnly(benchmark::State& state, const Kind* kind) {
    const int quality = static_cast<int>(state.range(0));
    const PseudoMesh reference = kind->make()->GetMesh(quality);
    const std::vector<Vector3D> positions = reference.GetVertices(false).ToVector();
    const std::vector<Vector3D> normals = reference.GetNormals(false).ToVector();
    const std::vector<std::int32_t>& triangles = reference.Triangles;
    const bool withFlags = !reference.Flags.empty();
    const Matrix4D m = Helper::GetTransformationMatrix(kTurn, kPlace);
    const std::size_t bytesBefore = gAllocatedBytes.load();
    const std::size_t allocationsBefore = gAllocations.load();
    for (auto _ : state) {
        // Created anew in each iteration, so the writer's own allocations count as part of the
        // mesh. Three indices make a triangle: 36 indices announce 12.
        ShapeMeshWriter writer(m, positions.size(), triangles.size() / 3, withFlags);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            writer.Vertex(positions[i], normals[i]);
        }
        for (std::size_t t = 0; t < triangles.size(); t += 3) {
            // Matches whether the reference mesh has flags, not their values, which are all
            // written as false.
            if (withFlags) {
                writer.Triangle(triangles[t], triangles[t + 1], triangles[t + 2], false, false, false);
            } else {
                writer.Triangle(triangles[t], triangles[t + 1], triangles[t + 2]);
            }
        }
        PseudoMesh mesh = std::move(writer).Finish(types::Color32(1, 2, 3, 4));
        benchmark::DoNotOptimize(mesh.Triangles.data());
    }
    ReportPerMesh(state, gAllocatedBytes.load() - bytesBefore, gAllocations.load() - allocationsBefore,
                  positions.size());
}

// Registers eight shapes at four qualities under two benchmarks, 64 runs in all, with names such
// as GetMesh/Box/4. The constant exists only so that this runs during static initialisation.
const bool kRegistered = [] {
    for (const Kind& kind : Kinds()) {
        benchmark::RegisterBenchmark((std::string("GetMesh/") + kind.name).c_str(), BM_GetMesh, &kind)
            ->Arg(4)
            ->Arg(8)
            ->Arg(16)
            ->Arg(24);
        benchmark::RegisterBenchmark((std::string("WriteOnly/") + kind.name).c_str(), BM_WriteOnly, &kind)
            ->Arg(4)
            ->Arg(8)
            ->Arg(16)
            ->Arg(24);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
