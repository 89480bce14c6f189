// Reading one attribute set file of 10^6 values (ten attributes over 10^5 objects, each value held by
// one object): values per second when every value is reported, and when the handler declines every
// attribute so that the reader only skips.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "model/elements/ElementIdentifierEnumerator.h"
#include "model/files/AttributeSetRepresentationDeserializer.h"
#include "model/schema/AttributeMessages.h"
#include "model/schema/MeshSerializer.h"

namespace {

namespace SM = qzr::model::SerializationModel;
using qzr::model::elements::ElementIdentifier;
using qzr::model::elements::ElementSource;

constexpr int ObjectCount = 100'000;
constexpr int AttributeCount = 10;
constexpr int ValueCount = ObjectCount * AttributeCount;

class OneElementPerObject final : public qzr::model::elements::IElementStorage {
public:
    qzr::model::elements::ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(
        const qzr::core::Guid& uid) override {
        return qzr::model::elements::ElementIdentifierEnumerator::Create(*this, uid);
    }
    std::int32_t InternalGetElementCount(const qzr::core::Guid&) override { return 1; }
    ElementIdentifier InternalGetValueAt(const qzr::core::Guid& uid, std::int32_t) override {
        return ElementIdentifier(static_cast<std::int32_t>(uid.Lo()), ElementSource::ThreeD);
    }
    void InternalEnterReadLock() override {}
    void InternalExitReadLock() override {}
    qzr::base::Generator<ElementIdentifier> Ids() const override { co_return; }
    bool IsInitialized() const override { return true; }
};

struct Package {
    SM::AttributeStringStore Strings;
    SM::ObjectGuidStore Guids;
    OneElementPerObject Storage;
    std::vector<std::uint8_t> File;

    Package() {
        for (int a = 0; a < AttributeCount; ++a) {
            Strings.StringStore.push_back("Attribute " + std::to_string(a));
        }
        for (int o = 0; o < ObjectCount; ++o) {
            Guids.Store.push_back(qzr::core::Guid::FromHalves(static_cast<std::uint64_t>(o), 0));
        }
        SM::AttributeSetContainer container;
        auto& local = container.LocalStringStore.emplace().StringStore;
        auto& sets = container.AttributeSetCollection.emplace().AttributeSets;
        for (int a = 0; a < AttributeCount; ++a) {
            auto& set = sets.emplace_back();
            set.Key.GlobalStringStoreId = a + 1;
            for (int o = 0; o < ObjectCount; ++o) {
                local.push_back("V-" + std::to_string(a) + "-" + std::to_string(o));
                set.AttributeValueIds.insert(
                    {SM::StringIdentifier{std::nullopt, static_cast<std::int32_t>(local.size()),
                                          std::nullopt},
                     {o}});
            }
        }
        File = qzr::model::MeshSerializer::SerializeToBytes(container);
    }

    qzr::model::AttributeStores Stores() { return {&Guids, &Strings, &Storage, nullptr, false}; }
};

Package& SharedPackage() {
    static Package package;
    return package;
}

struct Handler final : qzr::model::IDeserializeHandler {
    bool Requested = true;
    std::size_t Elements = 0;
    bool IsAttributeNameRequested(const std::string*) override { return Requested; }
    bool IsAttributeValueRequested(const std::string*, const std::string*) override { return true; }
    void HandleAttributeValue(const std::string*, const std::string*,
                              const std::vector<ElementIdentifier>& elementIdentifiers) override {
        Elements += elementIdentifiers.size();
    }
    void HandleAttributeSetFinished(const std::string*) override {}
    void HandleDeserializeFinished() override {}
};

void Read(benchmark::State& state, bool requested) {
    auto& package = SharedPackage();
    const auto stores = package.Stores();
    for (auto _ : state) {
        Handler handler;
        handler.Requested = requested;
        qzr::model::AttributeSetRepresentationDeserializer::Deserialize(
            package.File, qzr::model::AttributeSource::Default, stores, handler);
        benchmark::DoNotOptimize(handler.Elements);
    }
    state.SetItemsProcessed(state.iterations() * ValueCount);
    state.counters["file_bytes"] = static_cast<double>(package.File.size());
}

void BM_AttributeSetReadAllValues(benchmark::State& state) {
    Read(state, true);
}
void BM_AttributeSetSkipAllValues(benchmark::State& state) {
    Read(state, false);
}

BENCHMARK(BM_AttributeSetReadAllValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttributeSetSkipAllValues)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
