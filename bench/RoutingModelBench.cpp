// The routing model on a route of 500 elements (a staircase of 251 nodes and 250 sections): the
// integrity check of the whole route after a change and again without one, an edit (a node put into
// a section, a merge and a deletion) with the check of its change record, and moves on the long route:
// its end node moved along its section, the whole staircase moved by one of its sections, and the
// preview of that section move at one drag step. The medians are printed in µs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "MedianTime.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/routing/RoutingPreviewContainer.h"
#include "sketches/routing/RoutingValidator.h"

namespace {

using namespace qzr::sketches::routing;
using Vector3 = qzr::math::types::Vector3;
using qzr::benchsupport::MedianMicroseconds;

constexpr int kNodes = 251;

std::unique_ptr<RoutingContainer> Staircase() {
    auto container = std::make_unique<RoutingContainer>(std::make_unique<RoutingContainerStrategy>());
    RoutingNode* previous = nullptr;
    for (int i = 0; i < kNodes; ++i) {
        const float step = static_cast<float>(i / 2);
        RoutingNode* node =
            container->CreateNode(Vector3(step + static_cast<float>(i % 2), step, 0.0F)).get();
        if (previous != nullptr) {
            container->CreateSection(previous, node);
        }
        previous = node;
    }
    return container;
}

// An edit as the sketch makes them, and the check of what it changed.
void Edit(RoutingContainer& container) {
    RoutingSection* section = container.Sections()[100].get();
    const Vector3 middle = (section->FromNode()->Position() + section->ToNode()->Position()) * 0.5F;
    RoutingNode* node = container.CreateNode(middle + Vector3(0.0F, 0.0F, 1.0F)).get();
    auto changes = container.SplitSection(section, node);
    RoutingNode* end = container.Nodes().back().get();
    RoutingNode* lone = container.CreateNode(end->Position() + Vector3(0.0F, 0.0F, 1.0F)).get();
    changes = container.MergeNodes(lone, end, std::move(changes));
    changes = container.DeleteNode(container.Nodes()[10].get(), std::move(changes));
    benchmark::DoNotOptimize(container.Validator().CheckIntegrity(&changes, true));
}

void BM_CheckAfterAChange(benchmark::State& state) {
    auto container = Staircase();
    RoutingNode* node = container->Nodes().front().get();
    for (auto _ : state) {
        node->SetPosition(node->Position());
        benchmark::DoNotOptimize(container->Validator().CheckIntegrity(true));
    }
}
BENCHMARK(BM_CheckAfterAChange);

void BM_EditAndCheck(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto container = Staircase();
        state.ResumeTiming();
        Edit(*container);
    }
}
BENCHMARK(BM_EditAndCheck);

// Moves back and forth, so each run starts from the same route.
struct Mover {
    explicit Mover(Vector3 delta) : step(delta) {}
    Vector3 Next() {
        forth = !forth;
        return forth ? step : step * -1.0F;
    }
    Vector3 step;
    bool forth = false;
};

void BM_MoveEndNode(benchmark::State& state) {
    auto container = Staircase();
    RoutingNode* end = container->Nodes().back().get();
    Mover mover(Vector3(0.0F, 0.25F, 0.0F));
    for (auto _ : state) {
        benchmark::DoNotOptimize(container->MoveNode(end, mover.Next()));
    }
}
BENCHMARK(BM_MoveEndNode);

void BM_MoveWholeStaircase(benchmark::State& state) {
    auto container = Staircase();
    RoutingSection* section = container->Sections()[100].get();
    Mover mover(Vector3(0.0F, 0.0F, 0.5F));
    for (auto _ : state) {
        benchmark::DoNotOptimize(container->MoveSection(section, mover.Next()));
    }
}
BENCHMARK(BM_MoveWholeStaircase);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::unique_ptr<RoutingContainer> container = Staircase();
    const std::size_t elements = container->Nodes().size() + container->Sections().size();
    RoutingNode* first = container->Nodes().front().get();
    const double changed = MedianMicroseconds(
        [&] { first->SetPosition(first->Position()); },
        [&] { benchmark::DoNotOptimize(container->Validator().CheckIntegrity(true)); }, 201);
    const double unchanged = MedianMicroseconds(
        [] {}, [&] { benchmark::DoNotOptimize(container->Validator().CheckIntegrity(true)); }, 201);
    const double edit = MedianMicroseconds([&] { container = Staircase(); }, [&] { Edit(*container); }, 101);
    std::printf(
        "routing model, %zu elements: validation %.1f us after a change, %.2f us unchanged; "
        "change set applied and checked %.1f us\n",
        elements, changed, unchanged, edit);

    container = Staircase();
    RoutingNode* end = container->Nodes().back().get();
    Mover nodeMover(Vector3(0.0F, 0.25F, 0.0F));
    const double nodeMove = MedianMicroseconds(
        [] {}, [&] { benchmark::DoNotOptimize(container->MoveNode(end, nodeMover.Next())); }, 201);
    RoutingSection* section = container->Sections()[100].get();
    Mover sectionMover(Vector3(0.0F, 0.0F, 0.5F));
    const double sectionMove = MedianMicroseconds(
        [] {}, [&] { benchmark::DoNotOptimize(container->MoveSection(section, sectionMover.Next())); }, 201);
    RoutingPreviewContainer preview;
    float drag = 0.0F;
    std::size_t previewed = 0;
    const double previewStep =
        MedianMicroseconds([] {},
                           [&] {
                               drag += 0.01F;
                               preview.UpdateMoveSection(container->Validator().EvaluateMoveSection(
                                   section, Vector3(0.0F, 0.0F, drag)));
                               previewed = preview.Sections().size();
                           },
                           201);
    std::printf(
        "moves on the long route: end node moved and applied %.1f us; whole route (%zu sections) moved by "
        "one "
        "section and applied %.1f us; its preview at one drag step (%zu sections) %.1f us\n",
        nodeMove, container->Sections().size(), sectionMove, previewed, previewStep);
    return 0;
}
