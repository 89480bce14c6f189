// The octree file of a plant of 1,000,000 objects: the streaming reader against a bare protozero scan
// of the same decompressed bytes (goal: at least 0.8 of its speed), and the whole repository load from the
// compressed file with the memory the load itself takes (not the benchmark's input). The figures are
// printed after the benchmarks.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <protozero/pbf_reader.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ProcessMemory.h"
#include "model/files/ModelInfoDeserializer.h"
#include "model/files/OctreeRepository.h"
#include "model/files/ZipUtils.h"
#include "model/schema/MeshSerializer.h"
#include "model/schema/ModelInfo.h"
#include "shared/io/ChunkedStream.h"

namespace {

namespace SM = qzr::model::SerializationModel;
using qzr::benchsupport::ResetPeak;
using qzr::benchsupport::StatusKilobytes;
constexpr int ObjectCount = 1'000'000;

void AppendVarint(std::vector<std::uint8_t>& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

// Written object by object, so that the input never exists as one message graph.
const std::vector<std::uint8_t>& Plain() {
    static const std::vector<std::uint8_t> bytes = [] {
        SM::ModelInfo header;
        header.ViewBounds = {{0, 0, 0}, {1000, 50, 1000}};
        header.RasterSizePerLod = {0.01f, 0.02f, 0.05f, 0.1f, 0.5f, 1.0f};
        header.Aspects.insert({1, "Pipe"});
        auto out = qzr::model::MeshSerializer::SerializeToBytes(header);
        SM::ObjectInfo object;
        auto part = std::make_shared<SM::MeshPartInfo>();
        object.Parts = {part};
        for (int i = 0; i < ObjectCount; ++i) {
            object.Uid =
                qzr::core::Guid::FromHalves(0x0123'4567'89ab'0000ull + i, (i + 1) * 0x9E37'79B9'7F4A'7C15ull);
            object.SessionIndex = 0;
            part->Aspect = 1 + i % 3;
            part->Bounds = {{(i % 1000) * 1.0, (i % 50) * 1.0, (i / 1000) * 1.0}, {0.5, 1.5, 0.75}};
            part->DefaultColor = {100, static_cast<std::uint8_t>(i % 255), 50, 255};
            part->LodInfos = {{1200 + i % 100, i / 500}, {300, i / 2000}, {40, i / 8000}};
            const auto encoded = qzr::model::MeshSerializer::SerializeToBytes(object);
            out.push_back(0x1a);
            AppendVarint(out, encoded.size());
            out.insert(out.end(), encoded.begin(), encoded.end());
        }
        return out;
    }();
    return bytes;
}

// One stream over the file for every run, rewound each time: copying the 122 MB into a new stream per
// run would be timed as well, and the scan it is compared with reads the bytes in place.
qzr::shared::MemoryStream& FileStream() {
    static qzr::shared::MemoryStream stream(Plain());
    return stream;
}

std::size_t StreamingRead() {
    qzr::shared::MemoryStream& stream = FileStream();
    stream.SetPosition(0);
    std::size_t parts = 0;
    SM::Vector3D translation;
    qzr::math::types::Bounds bounds;
    std::optional<qzr::model::ModelInfoDeserializer::AspectTable> aspects;
    std::optional<std::vector<float>> raster;
    qzr::model::ModelInfoDeserializer::Deserialize(
        stream, [&](const SM::ObjectInfo& object) { parts += object.Parts.size(); }, translation, bounds,
        aspects, raster);
    return parts;
}

// Visits every field the reader takes, decoding the same values, and builds nothing.
std::size_t ProtozeroScan() {
    const auto& bytes = Plain();
    protozero::pbf_reader top(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t sum = 0;
    while (top.next()) {
        if (top.tag() != 3) {
            top.skip();
            continue;
        }
        protozero::pbf_reader object = top.get_message();
        while (object.next()) {
            if (object.tag() == 2) {
                protozero::pbf_reader part = object.get_message();
                while (part.next()) {
                    if (part.tag() == 20) {
                        protozero::pbf_reader mesh = part.get_message();
                        while (mesh.next()) {
                            protozero::pbf_reader lod = mesh.get_message();
                            while (lod.next()) {
                                sum += static_cast<std::size_t>(lod.get_int32());
                            }
                        }
                    } else if (part.wire_type() == protozero::pbf_wire_type::length_delimited) {
                        protozero::pbf_reader nested = part.get_message();
                        while (nested.next()) {
                            if (nested.wire_type() == protozero::pbf_wire_type::length_delimited) {
                                protozero::pbf_reader inner = nested.get_message();
                                while (inner.next()) {
                                    sum += static_cast<std::size_t>(inner.get_double());
                                }
                            } else {
                                sum += nested.get_uint32();
                            }
                        }
                    } else {
                        sum += static_cast<std::size_t>(part.get_int32());
                    }
                }
            } else if (object.tag() == 1) {
                protozero::pbf_reader guid = object.get_message();
                while (guid.next()) {
                    sum += guid.get_fixed64();
                }
            } else {
                object.skip();
            }
        }
    }
    return sum;
}

void BM_OctreeStreamingReader(benchmark::State& state) {
    Plain();
    for (auto _ : state) {
        benchmark::DoNotOptimize(StreamingRead());
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_OctreeStreamingReader)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareProtozeroScan(benchmark::State& state) {
    Plain();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ProtozeroScan());
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_BareProtozeroScan)->Unit(benchmark::kMillisecond)->Iterations(3);

// The best of a few runs: the figure should not depend on what else the machine does.
template <class F>
double Seconds(F&& run, int runs = 1) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    Plain();
    StreamingRead();
    ProtozeroScan();
    // The two alternate, so that each ratio compares runs made under the same load; the median of them.
    constexpr int Pairs = 7;
    std::vector<double> streamingRuns;
    std::vector<double> scanRuns;
    std::vector<double> ratios;
    for (int i = 0; i < Pairs; ++i) {
        streamingRuns.push_back(Seconds([] { benchmark::DoNotOptimize(StreamingRead()); }));
        scanRuns.push_back(Seconds([] { benchmark::DoNotOptimize(ProtozeroScan()); }));
        ratios.push_back(scanRuns.back() / streamingRuns.back());
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf(
        "octree file of %d objects (%.0f MB plain): streaming reader %.0f ms, bare protozero scan %.0f ms, "
        "ratio %.2f (goal >= 0.8; medians of %d runs, ratios %.2f to %.2f)\n",
        ObjectCount, Plain().size() / 1e6, median(streamingRuns) * 1e3, median(scanRuns) * 1e3,
        median(ratios), Pairs, *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()));

    // The whole load from the compressed file in download blocks, as the start-up step does it.
    const auto container = qzr::model::ZipUtils::Zip(Plain());
    qzr::shared::ChunkedStream download;
    for (std::size_t at = 0; at < container.size(); at += 65536) {
        download.AddChunk(std::vector<std::uint8_t>(
            container.begin() + at, container.begin() + std::min(container.size(), at + 65536)));
    }
    // The load's own memory, apart from the benchmark's input (which stays resident throughout): the
    // growth of the peak over the resident size before the load, and what the loaded model keeps.
    ::malloc_trim(0);
    const bool peakReset = ResetPeak();
    const long before = StatusKilobytes("VmRSS");
    {
        qzr::model::OctreeRepository repository;
        const auto storage = repository.Init(download.GetData());
        const long peak = StatusKilobytes("VmHWM");
        const long kept = StatusKilobytes("VmRSS");
        if (peakReset && before > 0 && peak > 0) {
            std::printf(
                "repository load memory: peak growth %.0f MB (%.0f bytes an object), kept after the load "
                "%.0f MB (%.0f bytes an object; goal <= 200)\n",
                (peak - before) / 1024.0, (peak - before) * 1024.0 / ObjectCount, (kept - before) / 1024.0,
                (kept - before) * 1024.0 / ObjectCount);
        } else {
            std::printf("repository load memory: not measured (no per-process peak reset here)\n");
        }
        benchmark::DoNotOptimize(storage.get());
    }

    // Timed after the memory figure, whose load then starts from memory never used by an earlier load.
    // Each load is timed on its own; the median of them, as loads vary with what else the machine does.
    constexpr int Loads = 5;
    std::vector<double> loads;
    for (int i = 0; i < Loads; ++i) {
        qzr::model::OctreeRepository timed;
        loads.push_back(Seconds([&] { benchmark::DoNotOptimize(timed.Init(download.GetData())); }));
    }
    std::printf(
        "repository load of %d objects from a %.0f MB file: %.0f ms (goal <= 600 ms; median of %d loads, "
        "%.0f to %.0f ms)\n",
        ObjectCount, container.size() / 1e6, median(loads) * 1e3, Loads,
        *std::min_element(loads.begin(), loads.end()) * 1e3,
        *std::max_element(loads.begin(), loads.end()) * 1e3);
    return 0;
}
