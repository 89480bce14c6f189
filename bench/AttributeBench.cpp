// Reading one attribute set file of 10^6 values (ten attributes over 10^5 objects, each value held by
// one object): values per second when every value is reported, and when the handler declines every
// attribute so that the reader only skips.
//
// The attributes of one selected object, its lookup group read from a package folder: milliseconds per
// selection. QZR_LOOKUP_BENCH_PACKAGE names a package folder written by qzr-make-sample (for instance
// with --objects 1000000); without it a plant of 20000 objects is written to a temporary folder.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "NamedPackage.h"
#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"
#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "attributes/keys_and_sets/AttributeSetLoader.h"
#include "attributes/sets/CachedAttributeSet.h"
#include "model/elements/ElementIdentifierEnumerator.h"
#include "model/elements/ElementStorage.h"
#include "model/files/AttributeSetRepresentationDeserializer.h"
#include "model/schema/AttributeMessages.h"
#include "model/schema/MeshSerializer.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace {

namespace SM = qzr::model::SerializationModel;
using qzr::model::elements::ElementIdentifier;
using qzr::model::elements::ElementSource;

constexpr int ObjectCount = 100'000;
constexpr int AttributeCount = 10;
constexpr int ValueCount = ObjectCount * AttributeCount;

// Derives the element id from the GUID itself instead of a table, so a lookup costs next to
// nothing beside the reading being measured. It has no state to protect, which is why the lock
// methods are empty.
class OneElementPerObject final : public qzr::model::elements::IElementStorage {
public:
    qzr::model::elements::ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(
        const qzr::core::Guid& uid) override {
        return qzr::model::elements::ElementIdentifierEnumerator::Create(*this, uid);
    }
    // A count of one leaves index 0 as the only valid index, so InternalGetValueAt can ignore the
    // index it is given.
    std::int32_t InternalGetElementCount(const qzr::core::Guid&) override { return 1; }
    ElementIdentifier InternalGetValueAt(const qzr::core::Guid& uid, std::int32_t) override {
        return ElementIdentifier(static_cast<std::int32_t>(uid.Lo()), ElementSource::ThreeD);
    }
    void InternalEnterReadLock() override {}
    void InternalExitReadLock() override {}
    // The bare co_return makes this a generator that yields nothing. Code that needs to list the
    // elements must use another storage.
    qzr::base::Generator<ElementIdentifier> Ids() const override { co_return; }
    bool IsInitialized() const override { return true; }
};

// The serialized file together with the string, GUID and element tables it has to be read against.
// The ids in File are positions in these tables, so changing the order of Strings or Guids
// afterwards would break the match.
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
        // These references point into the container's own optionals and stay valid while it is
        // filled, because it is neither moved nor reassigned before it is serialized.
        auto& local = container.LocalStringStore.emplace().StringStore;
        auto& sets = container.AttributeSetCollection.emplace().AttributeSets;
        for (int a = 0; a < AttributeCount; ++a) {
            auto& set = sets.emplace_back();
            // String ids count from 1: "Attribute 0" is at index 0 of the store and has id 1.
            set.Key.GlobalStringStoreId = a + 1;
            for (int o = 0; o < ObjectCount; ++o) {
                local.push_back("V-" + std::to_string(a) + "-" + std::to_string(o));
                // The size after push_back is the 1-based id of the text just added: attribute 3
                // of object 42 is text number 3 * 100 000 + 42 + 1 = 300 043. The object number,
                // in contrast, is written as it stands, counting from 0.
                set.AttributeValueIds.insert(
                    {SM::StringIdentifier{std::nullopt, static_cast<std::int32_t>(local.size()),
                                          std::nullopt},
                     {o}});
            }
        }
        // Serialized once into memory, so the timed reads involve no disk.
        File = qzr::model::MeshSerializer::SerializeToBytes(container);
    }

    // The result points at this package's own members and must not outlive it; the static packages
    // below satisfy that for every benchmark.
    qzr::model::AttributeStores Stores() { return {&Guids, &Strings, &Storage, nullptr, false}; }
};

Package& SharedPackage() {
    // Built by the first caller. Read fetches it ahead of its timing loop, so building the million
    // values is not part of the result.
    static Package package;
    return package;
}

struct Handler final : qzr::model::IDeserializeHandler {
    // Chooses between the two measurements: true accepts every attribute name, false declines
    // every one, before any value is asked about.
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
        // A new handler for each pass keeps Elements the count of a single read instead of a
        // running total.
        Handler handler;
        handler.Requested = requested;
        qzr::model::AttributeSetRepresentationDeserializer::Deserialize(
            package.File, qzr::model::AttributeSource::Default, stores, handler);
        benchmark::DoNotOptimize(handler.Elements);
    }
    // The full value count is credited even when the attributes are declined, so the skipping rate
    // means values passed over per second and compares directly with the reading rate.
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

// One attribute of 10^6 values (one per object) read into the cached per-element set of the model
// hierarchy, against the bare reader on the same bytes: values per second of each and their ratio.
constexpr int OneAttributeValueCount = 1'000'000;

// Has as many values as Package, but all in a single attribute set. Caching and the whole-set
// benchmark depend on there being exactly one.
struct OneAttributePackage {
    SM::AttributeStringStore Strings;
    SM::ObjectGuidStore Guids;
    OneElementPerObject Storage;
    std::vector<std::uint8_t> File;

    OneAttributePackage() {
        Strings.StringStore.push_back("Tag");
        for (int o = 0; o < OneAttributeValueCount; ++o) {
            Guids.Store.push_back(qzr::core::Guid::FromHalves(static_cast<std::uint64_t>(o), 0));
        }
        SM::AttributeSetContainer container;
        auto& local = container.LocalStringStore.emplace().StringStore;
        auto& set = container.AttributeSetCollection.emplace().AttributeSets.emplace_back();
        set.Key.GlobalStringStoreId = 1;
        for (int o = 0; o < OneAttributeValueCount; ++o) {
            local.push_back("T-" + std::to_string(o));
            // As in Package, the text id is the store's size after the push: "T-0" has id 1 and
            // belongs to object 0.
            set.AttributeValueIds.insert(
                {SM::StringIdentifier{std::nullopt, static_cast<std::int32_t>(local.size()), std::nullopt},
                 {o}});
        }
        File = qzr::model::MeshSerializer::SerializeToBytes(container);
    }
    qzr::model::AttributeStores Stores() { return {&Guids, &Strings, &Storage, nullptr, false}; }
};

// Both comparisons below read this one package, so all their readers work on the same bytes.
OneAttributePackage& SharedOneAttributePackage() {
    static OneAttributePackage package;
    return package;
}

// The bare reader's receiver: counts what it is given.
struct Counting final : qzr::model::IDeserializeHandler {
    std::size_t Elements = 0;
    bool IsAttributeNameRequested(const std::string*) override { return true; }
    bool IsAttributeValueRequested(const std::string*, const std::string*) override { return true; }
    void HandleAttributeValue(const std::string*, const std::string*,
                              const std::vector<ElementIdentifier>& e) override {
        Elements += e.size();
    }
    void HandleAttributeSetFinished(const std::string*) override {}
    void HandleDeserializeFinished() override {}
};

// The tree's receiver: fills a cached set.
struct Caching final : qzr::model::IDeserializeHandler {
    qzr::attributes::CachedAttributeSet Cache;
    // The name request doubles as the start signal: it opens the cache before any value arrives. A
    // null name is stored as an empty string.
    bool IsAttributeNameRequested(const std::string* name) override {
        Cache.BeginInitialization(name ? *name : std::string());
        return true;
    }
    bool IsAttributeValueRequested(const std::string*, const std::string*) override { return true; }
    void HandleAttributeValue(const std::string*, const std::string* value,
                              const std::vector<ElementIdentifier>& e) override {
        // A null text becomes an absent value, which stays distinct from an empty text.
        Cache.AddValue(value ? qzr::attributes::AttributeValue(*value) : std::nullopt, e);
    }
    void HandleAttributeSetFinished(const std::string*) override {}
    // The cache is closed when the whole file is done, not at the end of a set. That fits a file
    // with one attribute; with two, the second would begin before the first was finished.
    void HandleDeserializeFinished() override { Cache.FinishInitialization(); }
};

// Gives the best rate of several reads, which is the one least disturbed by other load. H must be
// a default-constructible handler, and rounds at least 1, since with 0 the result stays 0 and
// callers divide by it.
template <typename H>
double ValuesPerSecond(int rounds) {
    // The first call builds the package here, before any clock is read, so the rates never include
    // it.
    auto& package = SharedOneAttributePackage();
    const auto stores = package.Stores();
    double best = 0;
    for (int r = 0; r < rounds; ++r) {
        // The handler is made before the start time and destroyed after the end time, so setting
        // up and freeing a cache are not counted.
        H handler;
        const auto start = std::chrono::steady_clock::now();
        qzr::model::AttributeSetRepresentationDeserializer::Deserialize(
            package.File, qzr::model::AttributeSource::Default, stores, handler);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The highest rate belongs to the shortest time: 0.25 s for the million values gives 4 000
        // 000 per second.
        best = std::max(best, OneAttributeValueCount / seconds);
        benchmark::DoNotOptimize(handler);
    }
    return best;
}

// The counters carry the result; the benchmark's own time covers all six reads and, if this is the
// package's first use, its building too.
void BM_CachedSetAgainstBareReader(benchmark::State& state) {
    double bare = 0, cached = 0;
    for (auto _ : state) {
        bare = ValuesPerSecond<Counting>(3);
        cached = ValuesPerSecond<Caching>(3);
    }
    state.counters["bare_values_per_s"] = bare;
    state.counters["cached_values_per_s"] = cached;
    // A ratio of rates: 0.5 means filling the cache takes twice as long as the bare read.
    state.counters["ratio"] = cached / bare;
    std::printf("cached set %.0f values/s, bare reader %.0f values/s, ratio %.2f (goal >= 0.5)\n", cached,
                bare, cached / bare);
}

BENCHMARK(BM_CachedSetAgainstBareReader)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same attribute kept whole, as a query or a search keeps a set it parsed (every value in the set's
// dictionary with its elements), against the bare reader on the same bytes: milliseconds of each and
// their ratio, medians of five rounds. The elements are those of a model's element storage, in another
// order than the GUID table, as a package's are.
void BM_WholeSetAgainstBareReader(benchmark::State& state) {
    auto& package = SharedOneAttributePackage();
    std::vector<qzr::model::elements::ElementData> rows;
    rows.reserve(package.Guids.Store.size());
    // Counts down from the last GUID to the first. The test comes before the decrement, so the
    // body sees 999 999 down to 0 and the unsigned index is never used after wrapping.
    for (std::size_t o = package.Guids.Store.size(); o-- > 0;) {
        auto& row = rows.emplace_back();
        row.Uid = package.Guids.Store[o];
    }
    qzr::model::elements::ElementStorage storage(std::move(rows), nullptr, nullptr, std::nullopt,
                                                 std::nullopt);
    auto stores = package.Stores();
    // Stores() returns a new value each time, so this redirects only the local copy and leaves the
    // shared package with its own storage. The storage above must live as long as these reads.
    stores.ThreeDElementStorage = &storage;
    // Runs the read five times and returns the median, which one slow round cannot shift: 3, 4, 4,
    // 5 and 9 ms give 4. Whatever the callable creates is also destroyed inside the timed span, so
    // freeing the kept set counts here.
    const auto time = [&](auto read) {
        std::vector<double> ms;
        for (int r = 0; r < 5; ++r) {
            const auto start = std::chrono::steady_clock::now();
            read();
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    };
    double bare = 0, whole = 0;
    std::size_t values = 0;
    for (auto _ : state) {
        bare = time([&] {
            Counting handler;
            qzr::model::AttributeSetRepresentationDeserializer::Deserialize(
                package.File, qzr::model::AttributeSource::Default, stores, handler);
            benchmark::DoNotOptimize(handler.Elements);
        });
        whole = time([&] {
            // Declared before the builder that is constructed from it, so it is destroyed after
            // it.
            qzr::attributes::DummyHandler acceptAll(true);
            qzr::attributes::AttributeSetBuilder builder(acceptAll, true);
            qzr::model::AttributeSetRepresentationDeserializer::Deserialize(
                package.File, qzr::model::AttributeSource::Default, stores, builder);
            // Taking the first set without a check relies on the file holding one attribute that
            // the handler accepts.
            values = builder.AttributeSets.begin()->second->AttributeValueIds().Count();
        });
    }
    state.counters["bare_ms"] = bare;
    state.counters["whole_ms"] = whole;
    // A ratio of times, so above 1 means keeping the set is slower; the cached-set benchmark
    // divides rates, where slower is below 1.
    state.counters["ratio"] = whole / bare;
    std::printf("whole set of %zu values kept: %.1f ms, bare reader %.1f ms, ratio %.2f\n", values, whole,
                bare, whole / bare);
}

BENCHMARK(BM_WholeSetAgainstBareReader)->Iterations(1)->Unit(benchmark::kMillisecond);

// The package the lookup benchmark reads; one written here is removed when the program ends.
std::filesystem::path LookupPackage() {
    return qzr::bench::NamedOrWrittenPackage("QZR_LOOKUP_BENCH_PACKAGE", "qzr_lookup_bench_", 20'000);
}

void BM_SelectedObjectAttributes(benchmark::State& state) {
    namespace A = qzr::attributes;
    const auto root = LookupPackage();
    A::test::AttributePackage package(root, qzr::testing::PackageWriter(root).Prefix());
    package.LoadKeys();
    // Copied into a vector because picking an object needs a count and access by index, while the
    // storage hands its ids out one by one.
    std::vector<ElementIdentifier> elements;
    for (const auto& element : package.Storage().Ids()) {
        elements.push_back(element);
    }
    // Must come before the loop, where the element count is a divisor.
    if (elements.empty()) {
        state.SkipWithError("the package has no elements");
        return;
    }
    std::vector<double> milliseconds;
    std::size_t values = 0;
    int frames = 0;
    // Kept across iterations so that each one steps on by a seventh of the elements plus one. With
    // 20 000 elements the step is 2858: 2858, 5716 and so on, and the seventh pick wraps to 6
    // rather than back to 0.
    std::size_t pick = 0;
    for (auto _ : state) {
        // A different object each time, each in another lookup group, none of them cached.
        pick = (pick + elements.size() / 7 + 1) % elements.size();
        // Done before the clock starts, so the reset itself is not timed.
        qzr::platform::FileCacheManager::Reset();
        // FramesRun is a running total, so the frames of one selection are the difference around
        // it.
        const int framesBefore = package.Env.Frames.FramesRun();
        const auto start = std::chrono::steady_clock::now();
        package.Run(std::make_shared<A::AttributeLookupGroupLoader>(
            [&](const ElementIdentifier&, A::AttributeValues result) { values = result.size(); },
            elements[pick], qzr::model::AttributeSource::Default, true));
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // Overwritten each time, as is values: both counters describe the last selection, while
        // the times cover all of them.
        frames = package.Env.Frames.FramesRun() - framesBefore;
    }
    // Sorting has to come first: the median is read from the middle and the maximum from the end.
    // With 20 samples index 10 is the upper of the two middle ones.
    std::sort(milliseconds.begin(), milliseconds.end());
    const double median = milliseconds[milliseconds.size() / 2];
    state.counters["objects"] = static_cast<double>(elements.size());
    state.counters["median_ms"] = median;
    state.counters["max_ms"] = milliseconds.back();
    state.counters["attributes"] = static_cast<double>(values);
    state.counters["frames"] = frames;
    std::printf(
        "attributes of one selected object among %zu: median %.2f ms, max %.2f ms over %zu selections, "
        "%d frames (goal <= 20 ms)\n",
        elements.size(), median, milliseconds.back(), milliseconds.size(), frames);
}

// The fixed count also sets the number of samples behind the median and the maximum.
BENCHMARK(BM_SelectedObjectAttributes)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
