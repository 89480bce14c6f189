// A sketch configuration of 10,000 items (rectangles, circles, texts and routing lines on one layer) saved
// as a sketch container (model, JSON content and the zipped container bytes) and loaded again (container,
// content and a new configuration): milliseconds per save and per load.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "pid/sketch/SketchPersistence.h"
#include "shared/containers/SerializationContainer.h"

namespace {

using namespace qzr;
using namespace qzr::pid::sketch;

// Counts the layer too: MakeConfig adds one layer and 9,999 drawn items, and the load benchmark
// checks for this total.
constexpr int kItems = 10'000;

// Builds the same shapes, names and positions at each call; only the identifiers are new. The
// layer goes in first and the drawn items follow it in index order.
SorviPidSketchConfig MakeConfig() {
    SorviPidSketchConfig config;
    config.Identifier = core::Guid::NewGuid();
    auto drawing = std::make_shared<model::SerializationModel::DrawingElement>();
    drawing->FileName = "PID-100.svg";
    drawing->DrawingFolder = "Area 1";
    drawing->DisplayName = "PID-100";
    config.DrawingElement = drawing;
    auto layer = std::make_shared<SorviPidLayerDescriptor>();
    layer->Type = SketchItemType::SorviPidLayer;
    layer->Name = "Layer";
    layer->ObjectId = core::Guid::NewGuid();
    config.Descriptors.push_back(layer);
    const SketchItemType types[] = {SketchItemType::Rectangle, SketchItemType::Circle, SketchItemType::Text,
                                    SketchItemType::Routing};
    // Starts at 1 because the layer already takes one of the kItems places. The kinds rotate with
    // i % 4: item 1 is a circle, 2 a text, 3 a routing line and 4 a rectangle.
    for (int i = 1; i < kItems; ++i) {
        auto d = SketchItemTypeToDescriptorBinding::Create(types[i % 4]);
        d->Type = types[i % 4];
        d->ObjectId = core::Guid::NewGuid();
        d->Name = "Item " + std::to_string(i);
        // Lays the items out in rows of 500: item 1234 stands in column 234 of row 2, at 819 by
        // 14.5.
        d->Position = {static_cast<float>(i % 500) * 3.5F, static_cast<float>(i / 500) * 7.25F};
        d->Color = math::types::Color(1, 0.5F, 0, 1);
        d->Visible = true;
        d->LineThickness = 1.5F;
        // The binding returns a common base type, so the fields of one kind are reached by a cast
        // that gives null for the others.
        if (auto* routing = dynamic_cast<RoutingDescriptor*>(d.get())) {
            routing->Vertices = std::vector<Vector2>{{0, 0}, {10, 0}, {10, 25}};
        }
        if (auto* text = dynamic_cast<TextDescriptor*>(d.get())) {
            text->TextContent = "Pump " + std::to_string(i);
            text->FontSize = 12;
        }
        config.Descriptors.push_back(d);
    }
    return config;
}

// Runs the whole way from configuration to bytes. The new version identifier makes the bytes
// differ from one save to the next even for an unchanged configuration.
std::vector<std::uint8_t> Save(SorviPidSketchConfig& config) {
    auto model = DrawingSerializationModel::FromConfig(config);
    model.VersionIdentifier = core::Guid::NewGuid();
    auto container = ToContainer(model, shared::FeatureTypes::SorvipidSketch);
    container->Info->Name = "Sketch";
    std::vector<std::uint8_t> bytes;
    container->Serialize(bytes);
    return bytes;
}

void BM_SaveConfiguration(benchmark::State& state) {
    // Built outside the loop, so only the saving is timed.
    SorviPidSketchConfig config = MakeConfig();
    std::size_t size = 0;
    for (auto _ : state) {
        const auto bytes = Save(config);
        size = bytes.size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["items"] = kItems;
    state.counters["bytes"] = static_cast<double>(size);
}

void BM_LoadConfiguration(benchmark::State& state) {
    SorviPidSketchConfig config = MakeConfig();
    // One save serves all iterations, so each of them parses the same bytes.
    const auto bytes = Save(config);
    for (auto _ : state) {
        const auto container = shared::SerializationContainer::Parse(std::span<const std::uint8_t>(bytes));
        const auto models = ReadContent(*container.Content);
        const auto loaded = models.front().ToSketchConfig({});
        // Guards against a fast result that comes from lost items. The expected number includes
        // the layer.
        if (loaded->Descriptors.size() != static_cast<std::size_t>(kItems)) {
            state.SkipWithError("items lost");
        }
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["items"] = kItems;
}

BENCHMARK(BM_SaveConfiguration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadConfiguration)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
