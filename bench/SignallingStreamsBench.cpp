// The signalling readers on the inputs a hostile peer sends: the hub's web socket message of 4.17 MB holding
// 1.39 million empty messages `{}` each ended by the record separator, read into hub messages; the event
// stream's unfinished data line of 1 MiB arriving in 64-byte pieces, and 1 MB of `[` arriving so. Each
// beside its baseline, the same bytes scanned once. Both readers are to grow with their input.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "remote/signalling/HubMessages.h"
#include "remote/signalling/ServerSentEvents.h"
#include "remote/signalling/SignalingLog.h"

namespace {

using namespace qzr::remote::signalling;

constexpr std::size_t kEmptyMessages = 1'390'000;
constexpr std::size_t kPiece = 64;

const std::string& HubText() {
    static const std::string text = [] {
        std::string messages;
        messages.reserve(3 * kEmptyMessages);
        for (std::size_t i = 0; i < kEmptyMessages; ++i) {
            messages += "{}";
            messages += HubRecordSeparator;
        }
        return messages;
    }();
    return text;
}

void BM_HubMessageOfEmptyMessages(benchmark::State& state) {
    for (auto _ : state) {
        HubRecordReader reader(4 << 20);
        reader.Append(HubText());
        std::size_t read = 0;
        while (const auto message = reader.Next()) {
            read += ReadHubMessage(*message).has_value() ? 1 : 0;
        }
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * HubText().size()));
}
BENCHMARK(BM_HubMessageOfEmptyMessages)->Unit(benchmark::kMillisecond);

void BM_HubBaselineScan(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t separators = 0;
        for (const char c : HubText()) {
            separators += c == HubRecordSeparator ? 1 : 0;
        }
        benchmark::DoNotOptimize(separators);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * HubText().size()));
}
BENCHMARK(BM_HubBaselineScan)->Unit(benchmark::kMillisecond);

// The stream's bytes fed in pieces; returns the events read.
std::size_t Feed(const std::string& text) {
    SignalingLog log;
    SseFactory stream(log);
    std::size_t events = 0;
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
        events += stream.ProcessSseInput(std::string_view(text).substr(at, kPiece)).Events.size();
    }
    return events;
}

void BM_EventStreamUnfinishedDataLine(benchmark::State& state) {
    // A health check whose identifier is almost 1 MiB long, its data line never ended.
    const std::string text =
        "event: healthCheck\nid: 1\ndata: \"{\\\"HealthCheckId\\\":\\\"" + std::string((1 << 20) - 64, 'h');
    for (auto _ : state) {
        benchmark::DoNotOptimize(Feed(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EventStreamUnfinishedDataLine)->Unit(benchmark::kMillisecond);

void BM_EventStreamOfOpeningBrackets(benchmark::State& state) {
    const std::string text = "event: healthCheck\nid: 1\ndata: " + std::string(1'000'000, '[');
    for (auto _ : state) {
        benchmark::DoNotOptimize(Feed(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EventStreamOfOpeningBrackets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
