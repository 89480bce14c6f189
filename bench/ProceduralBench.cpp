/*
 * Builds one synthetic node of shapes in memory, zips it, and times how fast it is unpacked and
 * turned into meshes. The node is made on the first call of Node(), before a timed loop begins,
 * and is shared by the benchmarks. Each benchmark creates its own mesh cache and uses it for
 * decoding and, where it meshes, for the converter too. Decode runs the unzip job to its end, and
 * MeshLevel passes the resulting parts to the converter at the level given as the benchmark's
 * argument.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "model/elements/IElementStorage.h"
#include "model/files/ProceduralNodeUnzipAsyncJob.h"
#include "model/files/ProceduralObjectToAppMeshConverter.h"
#include "model/files/ProceduralQualityCalculator.h"
#include "model/files/ZipUtils.h"
#include "model/schema/ProceduralCollection.h"
#include "shared/io/Stream.h"
#include "testing/model/GuidElements.h"

// Procedural node decoding plus meshing, in shapes per second, at the raster size of each level of
// detail. The node is a plant-like run of pipe parts (pipes, elbows, reducers, flanges, supports, vessel
// heads) from 20 mm to 1 m across. Meshing goes through the stand-in mesh cache, which meshes every
// request: it is the cost the shared cache has to beat.

namespace {

using namespace qzr;
namespace SM = model::SerializationModel;
namespace PGS = model::SerializationModel::ProceduralGeometryShapes;

// Sets only the placement that the shapes have in common; the caller fills in the dimensions of
// the kind it asked for.
template <class Shape>
std::shared_ptr<Shape> Record(const SM::Vector3D& rotation, const SM::Vector3D& translation) {
    auto shape = std::make_shared<Shape>();
    shape->Rotation = rotation;
    shape->Translation = translation;
    return shape;
}

std::shared_ptr<PGS::ProceduralCylinder> Cylinder(double diameter, double length,
                                                  const SM::Vector3D& rotation,
                                                  const SM::Vector3D& translation) {
    auto cylinder = Record<PGS::ProceduralCylinder>(rotation, translation);
    cylinder->Diameter = diameter;
    cylinder->Length = length;
    return cylinder;
}

constexpr int kParts = 500;
// The raster sizes of levels 0 to 5, as converters write them for a mid-sized plant.
const std::vector<float> kRasterSizePerLod{0.002F, 0.005F, 0.01F, 0.03F, 0.1F, 0.3F};

using Elements = qzr::testing::GuidElements;

// The zipped node together with what is needed to decode it: the elements know each object's uid,
// and `shapes` is the number of shapes by which the rates are calculated.
struct Fixture {
    std::vector<std::uint8_t> file;
    std::shared_ptr<Elements> elements = std::make_shared<Elements>();
    std::int64_t shapes = 0;

    Fixture() {
        SM::ProceduralCollection node;
        for (int part = 0; part < kParts; ++part) {
            // The diameter rises in 50 even steps and then starts again: part 0 gets 0.02, part 49
            // gets 1.0, part 50 gets 0.02 again. With 500 parts each diameter occurs ten times.
            const double d = 0.02 + 0.98 * (part % 50) / 49.0;
            const double x = part * 3.0;
            const SM::Vector3D along{0, std::numbers::pi / 2, 0};
            auto elbow = Record<PGS::ProceduralTorus>({0, 0, 0.3}, {x + 2, 0, 0});
            // The bend, the reducer and the head scale with the diameter, while the support keeps
            // its size. For d = 1 the elbow has radius 1.5, and the reducer narrows from 1 to 0.7
            // over a length of 2.
            elbow->Angle = std::numbers::pi / 2, elbow->Diameter = d, elbow->Radius = 1.5 * d;
            auto reducer = Record<PGS::ProceduralCone>(along, {x + 2.5, 1, 0});
            reducer->Diameter1 = d, reducer->Diameter2 = 0.7 * d, reducer->Length = 2 * d;
            auto head = Record<PGS::ProceduralSphericalSegment>({}, {x, 2, 1});
            head->Angle1 = std::numbers::pi / 2, head->Diameter = 2 * d, head->Radius = 1.6 * d;
            // The part number goes into the first half, so each uid is unique. It is registered
            // under the part number as its id, for the decoding job, which is given the same
            // elements.
            core::Guid uid = core::Guid::FromHalves(0x1000 + static_cast<std::uint64_t>(part), 42);
            elements->Add(uid, part);
            auto support = Record<PGS::ProceduralBox>({}, {x, 0, -1});
            support->Length1 = 0.2, support->Length2 = 0.3, support->Length3 = 0.5;
            // The reference is used only within this pass, before the next object is appended.
            auto& object = node.ProceduralObjects.emplace_back();
            object.Uid = uid;
            object.ProceduralCommands = {Cylinder(d, 2, {}, {x, 0, 0}),
                                         elbow,
                                         Cylinder(d, 1, along, {x + 2, 1, 0}),
                                         reducer,
                                         Cylinder(1.6 * d, 0.05, along, {x + 2.4, 1, 0}),
                                         support,
                                         head};
            // Seven shapes an object, so 3500 for the whole node.
            shapes += static_cast<std::int64_t>(object.ProceduralCommands.size());
        }
        file = model::ZipUtils::Zip(model::ZipUtils::Serialize(node));
    }
};

const Fixture& Node() {
    static const Fixture fixture;
    return fixture;
}

// A new cache with its own storage on each call, so nothing stored by one benchmark can speed up
// another.
std::shared_ptr<model::IProceduralMeshCache> Cache() {
    return std::make_shared<model::ProceduralMeshCache>(std::make_shared<model::streaming::MeshStorage>());
}

// Runs the job to its end and only then reads its result. Each call wraps the file in a new
// stream, so reading starts at the beginning again, and the filter accepts every part, so none is
// left out of the count.
std::vector<model::streaming::ShapeDefinitionObject> Decode(
    const Fixture& node, const std::shared_ptr<model::IProceduralMeshCache>& cache) {
    auto job = std::make_shared<model::ProceduralNodeUnzipAsyncJob>(
        std::make_shared<shared::MemoryStream>(node.file), node.elements, cache,
        [](const model::streaming::PartIdentifier&) { return true; });
    job->Start();
    job->WaitUntilDone();
    return job->Result();
}

void BM_ProceduralNodeDecode(benchmark::State& state) {
    const auto& node = Node();
    const auto cache = Cache();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Decode(node, cache));
    }
    state.SetItemsProcessed(state.iterations() * node.shapes);
    state.counters["shapes/s"] = benchmark::Counter(static_cast<double>(state.iterations() * node.shapes),
                                                    benchmark::Counter::kIsRate);
    state.counters["file_bytes"] = static_cast<double>(node.file.size());
}

// Decoding the node once, then meshing every part at one level (state.range(0)); with decode, the whole
// road of one node file to the meshes of one level.
void MeshLevel(benchmark::State& state, bool withDecode) {
    const auto& node = Node();
    // Also the index into the raster sizes, so the registered range must stay within their six
    // entries.
    const auto lod = static_cast<std::int32_t>(state.range(0));
    const auto cache = Cache();
    const model::ProceduralObjectToAppMeshConverter converter(kRasterSizePerLod, cache);
    // Decoded once ahead of the loop, for the statistics below and for the runs that time meshing
    // alone.
    auto parts = Decode(node, cache);
    std::int64_t drawn = 0;
    std::int64_t qualitySum = 0;
    for (const auto& part : parts) {
        for (const auto& shape : *part.ShapeDefinitions) {
            // The quality depends only on the shape and the raster size, so it is summed outside
            // the timed loop. A quality of 0 counts as not drawn: qualities 0, 8 and 12 give two
            // drawn shapes with a mean of 10.
            const auto q = model::ProceduralQualityCalculator::CalculateQuality(kRasterSizePerLod[lod],
                                                                                *shape.Definition);
            drawn += q > 0 ? 1 : 0;
            qualitySum += q;
        }
    }
    for (auto _ : state) {
        if (withDecode) {
            // Replaces the parts inside the loop, so the time of decoding is counted together with
            // the meshing.
            parts = Decode(node, cache);
        }
        for (const auto& part : parts) {
            benchmark::DoNotOptimize(converter.ConvertPartToMeshes(
                lod, model::streaming::ShapeList::Shapes(part.ShapeDefinitions)));
        }
    }
    // Shapes that are not drawn at this level count as processed too; `drawn` gives their share,
    // which is needed to compare the rates of two levels.
    state.SetItemsProcessed(state.iterations() * node.shapes);
    state.counters["shapes/s"] = benchmark::Counter(static_cast<double>(state.iterations() * node.shapes),
                                                    benchmark::Counter::kIsRate);
    state.counters["raster"] = kRasterSizePerLod[lod];
    state.counters["drawn"] = static_cast<double>(drawn) / static_cast<double>(node.shapes);
    // The mean is taken over the drawn shapes, and is 0 when the level draws none.
    state.counters["mean_quality"] =
        drawn == 0 ? 0.0 : static_cast<double>(qualitySum) / static_cast<double>(drawn);
}

void BM_ProceduralMeshLevel(benchmark::State& state) {
    MeshLevel(state, false);
}

void BM_ProceduralDecodeAndMeshLevel(benchmark::State& state) {
    MeshLevel(state, true);
}

// Real time includes the wait for the decoding job; the CPU time of the calling thread would leave
// out the time it spends blocked.
BENCHMARK(BM_ProceduralNodeDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
// Both ends of the range are included, giving one run for each of the six raster sizes.
BENCHMARK(BM_ProceduralMeshLevel)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProceduralDecodeAndMeshLevel)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
