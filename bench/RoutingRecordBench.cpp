// Routing system records as sketch files and undo steps bring them: the JSON text of a record read
// (RoutingSystemJSON::Parse) and restored into a fresh container (RestoreState), then restored once more
// into the container that holds it (as undo and redo do), then an empty record restored into it (every
// element removed). The shapes: many sections between the same two nodes, a star of sections round one
// node, many groups, and many groups whose identifiers' four 32-bit words give the same exclusive or.
// Each figure is the time of one run in ms, for two sizes, so that growth out of proportion shows.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <variant>

#include "FixedGeometryTranslation.h"
#include "core/ids/Guid.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/routing/RoutingSystemJson.h"

namespace {

using namespace qzr::sketches::routing;
using qzr::core::Guid;

double Ms(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Identifiers from a counter: random ones, or ones whose words cancel out (w0 = w1 = i, w2 = w3 = 0).
Guid Id(std::uint32_t i, bool alike) {
    static std::mt19937_64 random(7);
    Guid::Bytes bytes{};
    if (alike) {
        std::memcpy(bytes.data(), &i, 4);
        std::memcpy(bytes.data() + 4, &i, 4);
    } else {
        const std::uint64_t a = random();
        const std::uint64_t b = random();
        std::memcpy(bytes.data(), &a, 8);
        std::memcpy(bytes.data() + 8, &b, 8);
    }
    return Guid(bytes);
}

RoutingNodeJSON Node(std::uint32_t i, const Guid& group, double x) {
    RoutingNodeJSON node;
    node.Id = Id(i, false);
    node.Group = group;
    node.Position = {x, 0.0, 0.0};
    return node;
}

// n sections between the same two nodes (parallel) or from one centre to n nodes round it (star).
RoutingSystemJSON Sections(int n, bool star) {
    RoutingSystemJSON record;
    record.Groups.push_back({Id(0, false), "Run 1"});
    const Guid group = record.Groups.front().Id;
    record.Nodes.push_back(Node(0, group, 0.0));
    const int others = star ? n : 1;
    for (int i = 1; i <= others; ++i) {
        record.Nodes.push_back(Node(static_cast<std::uint32_t>(i), group, static_cast<double>(i)));
    }
    for (int i = 0; i < n; ++i) {
        RoutingSectionJSON section;
        section.Id = Id(static_cast<std::uint32_t>(i), false);
        section.FromNode = record.Nodes.front().Id;
        section.ToNode = record.Nodes[star ? static_cast<std::size_t>(i) + 1 : 1].Id;
        section.Group = group;
        record.Sections.push_back(section);
    }
    return record;
}

RoutingSystemJSON Groups(int n, bool alike) {
    RoutingSystemJSON record;
    for (int i = 0; i < n; ++i) {
        record.Groups.push_back({Id(static_cast<std::uint32_t>(i + 1), alike), "Run " + std::to_string(i)});
    }
    return record;
}

void Measure(const char* shape, int n, const RoutingSystemJSON& built) {
    const std::string text = built.ToJsonText();
    RoutingSystemJSON record;
    const double parse = Ms([&] {
        auto parsed = RoutingSystemJSON::Parse(text, "bench");
        record = std::get<RoutingSystemJSON>(std::move(parsed));
    });
    RoutingContainer container(std::make_unique<RoutingContainerStrategy>());
    const double restore =
        Ms([&] { benchmark::DoNotOptimize(container.RestoreState(record, std::nullopt)); });
    const double again = Ms([&] { benchmark::DoNotOptimize(container.RestoreState(record, std::nullopt)); });
    const double empty =
        Ms([&] { benchmark::DoNotOptimize(container.RestoreState(RoutingSystemJSON{}, std::nullopt)); });
    std::printf("%-40s %7d: %8zu bytes; parse %8.1f ms, restore %8.1f ms, again %8.1f ms, empty %8.1f ms\n",
                shape, n, text.size(), parse, restore, again, empty);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Without a model the conversions warn on every call; a zero translation is what they use anyway.
    const qzr::bench::ScopedGeometryTranslation translation;
    for (const int n : {10000, 80000}) {
        Measure("sections between two nodes", n, Sections(n, false));
    }
    for (const int n : {10000, 80000}) {
        Measure("star of sections round one node", n, Sections(n, true));
    }
    for (const int n : {25000, 200000}) {
        Measure("groups", n, Groups(n, false));
    }
    for (const int n : {12500, 100000}) {
        Measure("groups, random identifiers", n, Groups(n, false));
        Measure("groups, words with one exclusive or", n, Groups(n, true));
    }
    return 0;
}
