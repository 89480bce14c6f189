// Searching a documents' full-text index: the streaming index reader with the case-insensitive text test
// of the document search, against the same test over the same decompressed index read whole and walked
// with protozero. After the benchmarks the ratio of their throughputs is printed (goal: at least 0.8).

#include <benchmark/benchmark.h>

#include <protozero/pbf_reader.hpp>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/text/Utf8.h"
#include "model/files/DocumentSearchIndexDeserializer.h"
#include "model/files/ZipUtils.h"
#include "model/schema/DocumentMessages.h"

namespace {

namespace SM = qzr::model::SerializationModel;
using qzr::model::ZipUtils;

// Written with a capital S while the documents contain "separator", so a hit depends on the
// comparison ignoring case.
constexpr const char* SearchText = "Separator";

// The zipped index together with its size before compression. Throughput is worked out from
// plainSize, the amount of text data handled, not from the size of the container.
struct Fixture {
    std::vector<std::uint8_t> container;
    std::size_t plainSize = 0;
};

// 400 documents of about 25 KB of text each; every tenth names the separator.
const Fixture& Data() {
    static const Fixture fixture = [] {
        SM::DocumentSearchIndex index;
        for (int i = 0; i < 400; ++i) {
            std::string text;
            // Lines are added until the text reaches 25,000 bytes, so the last one may run a
            // little past that.
            for (int line = 0; text.size() < 25'000; ++line) {
                text += "Line " + std::to_string(line) + " of data sheet " + std::to_string(i) +
                        ": nozzle schedule, design pressure 16 bar, material 1.4571. ";
            }
            // True for 0, 10, 20 and so on up to 390, which makes 40 hits. The word stands at the
            // very end of the text, so even a matching document has to be searched through to its
            // last bytes.
            if (i % 10 == 0) {
                text += "V-102 separator";
            }
            index.Drawings.push_back({"DS-" + std::to_string(i) + ".pdf", std::move(text), "Data sheets"});
        }
        Fixture f;
        const auto plain = ZipUtils::Serialize(index);
        f.plainSize = plain.size();
        f.container = ZipUtils::Zip(plain);
        return f;
    }();
    return fixture;
}

// Receives the entries one by one from the streaming reader and counts those whose text contains
// the search word. An entry without text counts as no hit.
class CountHits final : public qzr::model::IDocumentSearchIndexDeserializeHandler {
public:
    void HandleEntry(SM::DocumentSearchIndexEntry entry) override {
        Hits +=
            entry.TextContent && qzr::core::Utf8::ContainsIgnoreCase(*entry.TextContent, SearchText) ? 1 : 0;
    }
    int Hits = 0;
};

// Unzipping is part of the run, as it is in WholeBufferSearch, so the two differ only in how they
// walk the index.
int StreamingSearch() {
    auto stream = ZipUtils::Unzip(Data().container);
    CountHits hits;
    qzr::model::DocumentSearchIndexDeserializer::Deserialize(*stream, hits);
    return hits.Hits;
}

int WholeBufferSearch() {
    // The buffer must outlive the loops below, because the readers and text views point into it
    // without copying.
    const auto plain = ZipUtils::Unzip(Data().container)->ReadToEnd();
    int hits = 0;
    protozero::pbf_reader index(reinterpret_cast<const char*>(plain.data()), plain.size());
    // Field 1 of the index holds the entries and field 2 of an entry its text; next with a number
    // skips the other fields. These numbers must follow the message schema, or the hit counts in
    // main will differ.
    while (index.next(1)) {
        protozero::pbf_reader entry = index.get_message();
        while (entry.next(2)) {
            const auto text = entry.get_view();
            hits +=
                qzr::core::Utf8::ContainsIgnoreCase(std::string_view(text.data(), text.size()), SearchText)
                    ? 1
                    : 0;
        }
    }
    return hits;
}

void BM_StreamingIndexSearch(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(StreamingSearch());
    }
    // Counted in decompressed bytes for both benchmarks, so their rates can be compared directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Data().plainSize));
}
BENCHMARK(BM_StreamingIndexSearch)->Unit(benchmark::kMillisecond);

void BM_WholeBufferIndexSearch(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(WholeBufferSearch());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Data().plainSize));
}
BENCHMARK(BM_WholeBufferIndexSearch)->Unit(benchmark::kMillisecond);

// Calls the search once untimed, so that first-use costs stay out, and returns the mean of the
// timed repetitions. The repetitions must be above zero because the total is divided by them.
double SecondsPerRun(int (*run)(), int repetitions) {
    benchmark::DoNotOptimize(run());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repetitions; ++i) {
        benchmark::DoNotOptimize(run());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repetitions;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Data();  // built before the clock runs
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Checked before the timing, since a speed ratio means little if the two searches do not find
    // the same documents.
    if (StreamingSearch() != WholeBufferSearch()) {
        std::printf("the two searches disagree\n");
        return 1;
    }
    const double streaming = SecondsPerRun(StreamingSearch, 10);
    const double whole = SecondsPerRun(WholeBufferSearch, 10);
    const double mb = static_cast<double>(Data().plainSize) / 1e6;
    // Both sides handle the same bytes, so the throughput ratio is the inverse ratio of the times:
    // 50 ms streaming against 40 ms whole gives 40 / 50 = 0.80, just at the goal.
    std::printf(
        "document index of %.1f MB (%d hits): streaming reader %.0f MB/s, whole buffer with protozero %.0f "
        "MB/s, "
        "ratio %.2f (goal >= 0.8)\n",
        mb, StreamingSearch(), mb / streaming, mb / whole, whole / streaming);
    return 0;
}
