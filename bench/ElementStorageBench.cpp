// State changes of the model's elements as the selection, visibility and colour rules make them: one
// listener is subscribed, as the mesh controller is. 10^6 elements of two parts each; items per second of
// SetEnabled toggles, of whole-element colour changes, of element box reads (each one the union of the
// element's part boxes), and of GUID look-ups through the pooled cursor against a bare hash-map find of the
// same GUIDs.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "model/elements/ElementStorage.h"

namespace {

using qzr::math::types::Color32;
using qzr::model::elements::ElementData;
using qzr::model::elements::ElementIdentifier;
using qzr::model::elements::ElementProperties;
using qzr::model::elements::ElementPropertyChangedEventArgs;
using qzr::model::elements::ElementSource;
using qzr::model::elements::ElementStorage;

constexpr int ElementCount = 1'000'000;
constexpr int PartsPerElement = 2;

qzr::core::Guid GuidOf(int n) {
    return qzr::core::Guid::FromHalves(static_cast<std::uint64_t>(n) * 0x9E3779B97F4A7C15ULL, 42);
}

struct Model {
    std::unique_ptr<ElementStorage> storage;
    std::vector<qzr::core::Guid> guids;
    int events = 0;

    Model() {
        auto parts = std::make_shared<std::vector<qzr::model::streaming::PartInfoData>>(
            static_cast<std::size_t>(ElementCount * PartsPerElement));
        for (std::size_t p = 0; p < parts->size(); ++p) {
            auto& part = (*parts)[p];
            part.DefaultColor = Color32(128, 128, 128, 255);
            const auto at = static_cast<float>(p);
            part.Bounds = qzr::math::types::Bounds({at, 0.5F * at, 1.0F}, {p % 2 == 0 ? 1.0F : 1.25F, 2, 3});
        }
        std::vector<ElementData> rows;
        rows.reserve(ElementCount);
        for (int i = 0; i < ElementCount; ++i) {
            guids.push_back(GuidOf(i));
            rows.emplace_back(guids.back(), i * PartsPerElement, PartsPerElement, u'/');
        }
        storage = std::make_unique<ElementStorage>(
            std::move(rows), parts, std::make_shared<const std::vector<qzr::model::streaming::PartLodInfo>>(),
            std::nullopt, std::nullopt);
        storage->OnElementPropertyChanged.Subscribe(
            [this](ElementProperties, ElementPropertyChangedEventArgs) { ++events; });
    }
};

Model& TheModel() {
    static Model model;
    return model;
}

void BM_SetEnabled(benchmark::State& state) {
    Model& model = TheModel();
    bool value = false;
    for (auto _ : state) {
        for (int i = 0; i < ElementCount; ++i) {
            model.storage->GetElementProperties(ElementIdentifier(i, ElementSource::ThreeD))
                .SetEnabled(value);
        }
        value = !value;
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(BM_SetEnabled)->Unit(benchmark::kMillisecond);

void BM_SetFilledColor(benchmark::State& state) {
    Model& model = TheModel();
    const Color32 red(255, 0, 0, 255);
    bool colour = true;
    for (auto _ : state) {
        const std::optional<Color32> value = colour ? std::optional<Color32>(red) : std::nullopt;
        for (int i = 0; i < ElementCount; ++i) {
            model.storage->GetElementProperties(ElementIdentifier(i, ElementSource::ThreeD))
                .SetFilledColor(value);
        }
        colour = !colour;
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(BM_SetFilledColor)->Unit(benchmark::kMillisecond);

void BM_ElementBounds(benchmark::State& state) {
    Model& model = TheModel();
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < ElementCount; ++i) {
            const auto box =
                model.storage->GetElementProperties(ElementIdentifier(i, ElementSource::ThreeD)).Bounds();
            sum += box.center.x + box.extents.y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(BM_ElementBounds)->Unit(benchmark::kMillisecond);

void BM_GuidLookupThroughCursor(benchmark::State& state) {
    Model& model = TheModel();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& uid : model.guids) {
            auto cursor = model.storage->GetElementStorageIdentifier(uid);
            while (cursor->MoveNext()) {
                sum += cursor->Current().Id();
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(BM_GuidLookupThroughCursor)->Unit(benchmark::kMillisecond);

void BM_GuidLookupBare(benchmark::State& state) {
    Model& model = TheModel();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& uid : model.guids) {
            ElementIdentifier id;
            if (model.storage->TryGetElementStorageIdentifier(uid, id)) {
                sum += id.Id();
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(BM_GuidLookupBare)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
