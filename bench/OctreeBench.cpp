// The part octree of a large plant: building it for 10^6 boxes, and box queries against scanning every
// box. After the benchmarks, the ratio of scan time to octree query time is printed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "shared/collections/Octree.h"

namespace {

using qzr::math::types::Bounds;
using qzr::math::types::Vector3;
using qzr::shared::BoundsWithItem;
using qzr::shared::Octree;

constexpr int ItemCount = 1'000'000;

// Made once and used by both the tree and the scan, so the two search the same boxes. Each item's
// number is its index in the vector.
const std::vector<BoundsWithItem<int>>& Items() {
    static const std::vector<BoundsWithItem<int>> items = [] {
        // A plant of 1 km x 1 km x 50 m with parts of up to 2 m.
        std::mt19937 random(42);
        std::uniform_real_distribution<float> x(0.0F, 1000.0F);
        std::uniform_real_distribution<float> y(0.0F, 50.0F);
        std::uniform_real_distribution<float> size(0.05F, 2.0F);
        std::vector<BoundsWithItem<int>> result;
        result.reserve(ItemCount);
        for (int i = 0; i < ItemCount; ++i) {
            result.push_back({Bounds(Vector3(x(random), y(random), x(random)),
                                     Vector3(size(random), size(random), size(random))),
                              i});
        }
        return result;
    }();
    return items;
}

// The first call builds the tree over all items, which takes far longer than a query. Code that
// times queries calls it once beforehand.
const Octree<int>& Tree() {
    static const Octree<int> tree(Items());
    return tree;
}

// The fixed seed gives the same 64 boxes on each call, so the octree and the scan answer the same
// questions.
std::vector<Bounds> Queries() {
    // Boxes of 10 m around random points, like the neighbour searches of clipping and line tracking.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0.0F, 1000.0F);
    std::uniform_real_distribution<float> y(0.0F, 50.0F);
    std::vector<Bounds> boxes;
    for (int i = 0; i < 64; ++i) {
        boxes.emplace_back(Vector3(x(random), y(random), x(random)), Vector3(10.0F, 10.0F, 10.0F));
    }
    return boxes;
}

std::size_t OctreeQuery(const Bounds& box) {
    std::size_t found = 0;
    for (int item : Tree().FindPossibleItemsIntersectingBounds(box)) {
        // Adds 1 for an even item and 2 for an odd one, so items 4 and 7 give 3. Using each item's
        // value keeps the walk over the results from being optimised away.
        found += static_cast<std::size_t>(item & 1) + 1;
    }
    return found;
}

// The baseline: tests all the boxes one by one and sums the hits as OctreeQuery does, so the work
// per hit is alike.
std::size_t ScanQuery(const Bounds& box) {
    std::size_t found = 0;
    for (const auto& item : Items()) {
        if (item.Bounds.Intersects(box)) {
            found += static_cast<std::size_t>(item.Item & 1) + 1;
        }
    }
    return found;
}

void BM_OctreeBuild(benchmark::State& state) {
    // Fetched before the loop so that generating the boxes is not timed.
    const auto& items = Items();
    for (auto _ : state) {
        // The tree lives for one iteration, so its destruction is timed along with its
        // construction.
        Octree<int> tree(items);
        benchmark::DoNotOptimize(tree.Nodes().data());
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}
BENCHMARK(BM_OctreeBuild)->Unit(benchmark::kMillisecond);

void BM_OctreeBoxQuery(benchmark::State& state) {
    const auto boxes = Queries();
    Tree();
    std::size_t i = 0;
    for (auto _ : state) {
        // One query per iteration, going round the boxes: iteration 64 starts again at box 0.
        benchmark::DoNotOptimize(OctreeQuery(boxes[i++ % boxes.size()]));
    }
}
BENCHMARK(BM_OctreeBoxQuery)->Unit(benchmark::kMicrosecond);

void BM_ScanBoxQuery(benchmark::State& state) {
    const auto boxes = Queries();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScanQuery(boxes[i++ % boxes.size()]));
    }
}
BENCHMARK(BM_ScanBoxQuery)->Unit(benchmark::kMicrosecond);

// Mean time of one query over whole rounds of the 64 boxes. The results are summed into sink,
// which is handed to DoNotOptimize so that the queries must really run.
template <typename Query>
double SecondsPerQuery(Query query, int rounds) {
    const auto boxes = Queries();
    std::size_t sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (const auto& box : boxes) {
            sink += query(box);
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(sink);
    return elapsed.count() / (static_cast<double>(rounds) * static_cast<double>(boxes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // A filter may have skipped the benchmarks that build the tree; without this call the build
    // would then count as query time.
    Tree();
    // 50 rounds make 3200 queries, against 128 for the slower scan. Both figures are means per
    // query, so they compare directly.
    const double tree = SecondsPerQuery(OctreeQuery, 50);
    const double scan = SecondsPerQuery(ScanQuery, 2);
    // The factor 1e6 turns seconds into microseconds. A ratio above 1 means that the octree is
    // faster.
    std::printf("octree box query over %d items: %.1f us, brute-force scan: %.1f us, scan / octree = %.0f\n",
                ItemCount, tree * 1e6, scan * 1e6, scan / tree);
    return 0;
}
