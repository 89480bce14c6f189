// Decoding a package file's chunk container straight from its download blocks, against bare
// LZ4_decompress_safe of the same blocks from one contiguous buffer. The download receives 64 KiB
// pieces, as the HTTP transport hands them over, and gathers them into blocks of 1 MiB. After the
// benchmarks the ratio of the decoders' throughputs is printed (goal: at least 0.95), and what receiving
// the pieces costs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "Lz4Blocks.h"
#include "model/files/ZipUtils.h"
#include "model/io/LZ4Stream.h"
#include "model/schema/MeshSerializer.h"
#include "model/schema/ModelInfo.h"
#include "shared/io/ChunkedStream.h"

namespace {

namespace SM = qzr::model::SerializationModel;
using qzr::model::ZipUtils;
using qzr::shared::ChunkedStream;

struct Fixture {
    std::vector<std::uint8_t> plain;
    std::vector<std::uint8_t> container;
    std::unique_ptr<ChunkedStream> download;
    std::vector<qzr::bench::Lz4Block> blocks;
};

// An octree message of 200,000 objects: the file kind the container carries in bulk.
const Fixture& Data() {
    static const Fixture fixture = [] {
        SM::ModelInfo model;
        model.RasterSizePerLod = {0.1f, 0.2f, 0.4f, 0.8f, 1.6f, 3.2f};
        for (int i = 0; i < 200'000; ++i) {
            SM::ObjectInfo object;
            object.Uid =
                qzr::core::Guid::FromHalves(0x1234'5678'0000'0000ull + i, 0x9abc'def0'1111'0000ull ^ i);
            auto part = std::make_shared<SM::MeshPartInfo>();
            part->Id = 1;
            part->LodInfos = {{1000 + i % 97, i / 64}, {200 + i % 13, i / 256}, {20, i / 1024}};
            part->Bounds = {{i * 0.5, (i % 50) * 1.0, i * 0.25}, {1.5, 2.0, 0.75}};
            part->DefaultColor = {120, 130, 140, 255};
            object.Parts.push_back(part);
            model.ObjectInfos.push_back(std::move(object));
        }
        Fixture f;
        f.plain = qzr::model::MeshSerializer::SerializeToBytes(model);
        f.container = ZipUtils::Zip(f.plain);
        f.download = std::make_unique<ChunkedStream>();
        for (std::size_t at = 0; at < f.container.size(); at += 65536) {
            f.download->AddChunk(std::vector<std::uint8_t>(
                f.container.begin() + at, f.container.begin() + std::min(f.container.size(), at + 65536)));
        }
        f.blocks = qzr::bench::Lz4BlocksOf(f.container);
        return f;
    }();
    return fixture;
}

// Both sides decode into a buffer allocated once, so that the figure compares decoding and not the
// first touch of fresh memory.
std::size_t DecodeThroughChunkedStream() {
    static std::vector<std::uint8_t> plain(Data().plain.size());
    auto reader = ZipUtils::Unzip(Data().download->ToStream());
    std::size_t total = 0;
    while (const auto n = reader->Read(std::span<std::uint8_t>(plain).subspan(total))) {
        total += n;
    }
    return total;
}

double g_chunkedSeconds = 0;
double g_bareSeconds = 0;

void BM_ChunkedStream(benchmark::State& state) {
    const auto& f = Data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeThroughChunkedStream());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.plain.size()));
}
BENCHMARK(BM_ChunkedStream)->Unit(benchmark::kMillisecond);

std::size_t DecompressBare() {
    static std::vector<std::uint8_t> plain(Data().plain.size());
    return qzr::bench::DecompressBare(Data().container, Data().blocks, plain);
}

void BM_BareLZ4(benchmark::State& state) {
    const auto& f = Data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecompressBare());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.plain.size()));
}
BENCHMARK(BM_BareLZ4)->Unit(benchmark::kMillisecond);

double SecondsPerRun(void (*run)(), int repetitions) {
    run();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repetitions; ++i) {
        run();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repetitions;
}

// Seconds for a download to take the container's pieces (made beforehand, as the transport makes them).
double ReceiveSeconds(int repetitions) {
    const auto& container = Data().container;
    double total = 0;
    for (int i = 0; i <= repetitions; ++i) {
        std::vector<std::vector<std::uint8_t>> pieces;
        for (std::size_t at = 0; at < container.size(); at += 65536) {
            pieces.emplace_back(container.begin() + at,
                                container.begin() + std::min(container.size(), at + 65536));
        }
        ChunkedStream download;
        const auto start = std::chrono::steady_clock::now();
        for (auto& piece : pieces) {
            download.AddChunk(std::move(piece));
        }
        if (i > 0) {
            total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    return total / repetitions;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto& f = Data();
    g_chunkedSeconds = SecondsPerRun([] { benchmark::DoNotOptimize(DecodeThroughChunkedStream()); }, 20);
    g_bareSeconds = SecondsPerRun([] { benchmark::DoNotOptimize(DecompressBare()); }, 20);
    const double mb = static_cast<double>(f.plain.size()) / 1e6;
    std::printf(
        "container of %.1f MB plain in %zu chunks from 64 KiB download pieces in 1 MiB blocks: "
        "ChunkedStream %.0f MB/s, bare LZ4_decompress_safe %.0f MB/s, ratio %.2f (goal >= 0.95)\n",
        mb, f.blocks.size(), mb / g_chunkedSeconds, mb / g_bareSeconds, g_bareSeconds / g_chunkedSeconds);
    const double received = ReceiveSeconds(20);
    std::printf("receiving the %.1f MB container in 64 KiB pieces: %.0f MB/s (%.2f ms)\n",
                f.container.size() / 1e6, f.container.size() / 1e6 / received, received * 1e3);
    return 0;
}
