// Decoding mesh node files into the shared mesh storage, in triangles per second: the plain node stream of
// each layout, and the whole file through the chunk container as the node job reads it, against bare
// LZ4_decompress_safe of the same container's blocks. A decoded mesh derives its normals when they are
// first read; the container case is timed once as decoded and once with every mesh's normals read (the
// whole work of a mesh that is drawn). The input is made once and read in place, so only the decoding is
// timed. The figures are printed again after the run for comparison.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "Lz4Blocks.h"
#include "model/elements/IElementStorage.h"
#include "model/files/OctreeNodeDeserializer.h"
#include "model/io/LZ4Stream.h"
#include "testing/model/MeshNodeWriter.h"

namespace {

using qzr::core::Guid;
using qzr::model::OctreeNodeDeserializer;
using qzr::model::elements::ElementIdentifier;
using qzr::model::streaming::MeshStorage;
using qzr::model::streaming::PartIdentifier;
using qzr::shared::MemoryStream;
using qzr::testing::MeshNodePart;
using qzr::testing::MeshNodeWriter;

class Elements final : public qzr::model::elements::IElementStorage {
public:
    void Add(const Guid& uid, std::int32_t id) {
        _elements[uid] = ElementIdentifier(id, qzr::model::elements::ElementSource::ThreeD);
    }
    qzr::model::elements::ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(
        const Guid& uid) override {
        return qzr::model::elements::ElementIdentifierEnumerator::Create(*this, uid);
    }
    std::int32_t InternalGetElementCount(const Guid& uid) override { return _elements.contains(uid) ? 1 : 0; }
    ElementIdentifier InternalGetValueAt(const Guid& uid, std::int32_t) override { return _elements.at(uid); }
    void InternalEnterReadLock() override {}
    void InternalExitReadLock() override {}
    qzr::base::Generator<ElementIdentifier> Ids() const override {
        for (const auto& entry : _elements) {
            co_yield entry.second;
        }
    }
    bool IsInitialized() const override { return true; }

private:
    std::unordered_map<Guid, ElementIdentifier> _elements;
};

constexpr int kParts = 400;
constexpr int kGrid = 24;  // 24 x 24 quads: 1152 triangles and 625 vertices a part

struct Fixture {
    Elements elements;
    std::vector<MeshNodePart> parts;
    std::int64_t triangles = 0;
};

const Fixture& Data() {
    static const Fixture fixture = [] {
        Fixture f;
        for (int p = 0; p < kParts; ++p) {
            MeshNodePart part;
            part.PartId = p % 3;
            // Spread like real GUIDs: halves that differ only by a constant would give every part the
            // same std::hash (the XOR of the words), and the lookups would time the collisions.
            part.Uid = Guid::FromHalves(0x0123'4567'89ab'0000ULL + p, (p + 1) * 0x9E37'79B9'7F4A'7C15ULL);
            f.elements.Add(part.Uid, p);
            for (int y = 0; y <= kGrid; ++y) {
                for (int x = 0; x <= kGrid; ++x) {
                    part.Vertices.push_back({p * 30.0 + x, 0.1 * ((x * y) % 7), y * 1.0});
                    part.Uvs.push_back({x / float(kGrid), y / float(kGrid)});
                }
            }
            for (int y = 0; y < kGrid; ++y) {
                for (int x = 0; x < kGrid; ++x) {
                    const int a = y * (kGrid + 1) + x;
                    part.Indices.insert(part.Indices.end(),
                                        {a, a + 1, a + kGrid + 1, a + 1, a + kGrid + 2, a + kGrid + 1});
                }
            }
            f.triangles += static_cast<std::int64_t>(part.Indices.size() / 3);
            f.parts.push_back(std::move(part));
        }
        return f;
    }();
    return fixture;
}

std::map<std::string, double> g_rates;

void Record(benchmark::State& state, std::int64_t triangles) {
    state.counters["triangles/s"] =
        benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["triangles"] = static_cast<double>(triangles);
}

// The node file of a layout, plain and in its container, made once: the runs read the same bytes in
// place, rewound each time, so that no copy of the input is timed.
struct NodeFile {
    std::shared_ptr<MemoryStream> plain;
    std::shared_ptr<MemoryStream> contained;
    std::size_t plainLength = 0;
    // The container's bytes and its blocks, for the bare decompression.
    std::vector<std::uint8_t> containerBytes;
    std::vector<qzr::bench::Lz4Block> blocks;
};

const NodeFile& FileOf(int majorVersion) {
    static std::map<int, NodeFile> files;
    auto& file = files[majorVersion];
    if (!file.plain) {
        const auto plain = MeshNodeWriter::WritePlain(Data().parts, MeshNodeWriter::OptionsFor(majorVersion));
        file.plainLength = plain.size();
        file.containerBytes = MeshNodeWriter::Contain(plain);
        file.blocks = qzr::bench::Lz4BlocksOf(file.containerBytes);
        file.contained = std::make_shared<MemoryStream>(file.containerBytes);
        file.plain = std::make_shared<MemoryStream>(plain);
    }
    return file;
}

std::map<std::string, double> g_seconds;

// The CPU time of this thread: on a shared machine, the ratio of two runs then does not depend on what
// else the machine did during each.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Decode(benchmark::State& state, const char* name, int majorVersion, bool throughContainer,
            bool readNormals = false) {
    const auto& data = Data();
    const NodeFile& file = FileOf(majorVersion);
    auto storage = std::make_shared<MeshStorage>();
    auto& elements = const_cast<Elements&>(data.elements);
    const OctreeNodeDeserializer::PartFilter all = [](const PartIdentifier&) { return true; };
    OctreeNodeDeserializer deserializer;

    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadSeconds();
    std::int64_t runs = 0;
    for (auto _ : state) {
        std::vector<qzr::model::AppMeshObject> result;
        if (throughContainer) {
            file.contained->SetPosition(0);
            qzr::model::LZ4DecoderStream stream(file.contained,
                                                qzr::model::LZ4StreamFlags::IsolateInnerStream);
            result = deserializer.DeserializeOctreeNode(stream, *storage, elements, all, majorVersion > 4,
                                                        majorVersion > 5);
        } else {
            file.plain->SetPosition(0);
            result = deserializer.DeserializeOctreeNode(*file.plain, *storage, elements, all,
                                                        majorVersion > 4, majorVersion > 5);
        }
        if (readNormals) {
            for (const auto& object : result) {
                benchmark::DoNotOptimize(object.Mesh->Normals()->Count());
            }
        }
        benchmark::DoNotOptimize(result.data());
        ++runs;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Record(state, data.triangles);
    g_rates[name] = seconds > 0 ? static_cast<double>(data.triangles * runs) / seconds : 0;
    g_seconds[name] = runs > 0 ? (ThreadSeconds() - cpuStart) / static_cast<double>(runs) : 0;
}

// The baseline of the decoding: bare LZ4_decompress_safe of the same container's blocks, into one buffer
// kept across runs; no stream of ours is involved.
void BM_Lz4DecompressionAlone(benchmark::State& state) {
    const NodeFile& file = FileOf(6);
    std::vector<std::uint8_t> plain(file.plainLength);
    const double cpuStart = ThreadSeconds();
    std::int64_t runs = 0;
    for (auto _ : state) {
        const std::size_t total = qzr::bench::DecompressBare(file.containerBytes, file.blocks, plain);
        if (total != plain.size()) {
            state.SkipWithError("the container's blocks do not give the node file");
            break;
        }
        benchmark::DoNotOptimize(plain.data());
        ++runs;
    }
    Record(state, Data().triangles);
    g_seconds["lz4"] = runs > 0 ? (ThreadSeconds() - cpuStart) / static_cast<double>(runs) : 0;
}

// The normal derivation alone, on the same parts in single precision, as a decoded mesh gives them: the
// share of the normals in the decoding with normals read.
void BM_NormalsAlone(benchmark::State& state) {
    struct Part {
        std::vector<qzr::math::types::Vector3> vertices;
        std::span<const std::int32_t> indices;
    };
    std::vector<Part> parts;
    std::size_t largest = 0;
    for (const auto& part : Data().parts) {
        Part& p = parts.emplace_back();
        for (const auto& vertex : part.Vertices) {
            p.vertices.push_back(
                {static_cast<float>(vertex.X), static_cast<float>(vertex.Y), static_cast<float>(vertex.Z)});
        }
        p.indices = part.Indices;
        largest = std::max(largest, p.vertices.size());
    }
    std::vector<qzr::model::streaming::NumberCompressor::CompressedNormal> normals(largest);
    std::vector<float> scratch;
    const double cpuStart = ThreadSeconds();
    std::int64_t runs = 0;
    for (auto _ : state) {
        for (const Part& p : parts) {
            OctreeNodeDeserializer::ComputeNormals(p.vertices, p.indices, scratch,
                                                   std::span(normals).first(p.vertices.size()));
        }
        benchmark::DoNotOptimize(normals.data());
        ++runs;
    }
    Record(state, Data().triangles);
    g_seconds["normals"] = runs > 0 ? (ThreadSeconds() - cpuStart) / static_cast<double>(runs) : 0;
}

void BM_ObjectLayoutFloats(benchmark::State& state) {
    Decode(state, "object layout, 12-byte vertices", 4, false);
}
void BM_ObjectLayoutDoubles(benchmark::State& state) {
    Decode(state, "object layout, 24-byte vertices", 5, false);
}
void BM_BlockLayout(benchmark::State& state) {
    Decode(state, "block layout", 6, false);
}
void BM_BlockLayoutThroughContainer(benchmark::State& state) {
    Decode(state, "block layout in its container", 6, true);
}
void BM_BlockLayoutThroughContainerNormalsRead(benchmark::State& state) {
    Decode(state, "block layout, container, normals", 6, true, true);
}

BENCHMARK(BM_ObjectLayoutFloats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectLayoutDoubles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockLayoutThroughContainer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockLayoutThroughContainerNormalsRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4DecompressionAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalsAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("Mesh node decoding, %d parts of %lld triangles in all:\n", kParts,
                static_cast<long long>(Data().triangles));
    for (const auto& [name, rate] : g_rates) {
        std::printf("  %-34s %8.1f million triangles per second\n", name.c_str(), rate / 1e6);
    }
    const double decode = g_seconds["block layout in its container"];
    const double withNormals = g_seconds["block layout, container, normals"];
    const double lz4 = g_seconds["lz4"];
    if (decode > 0 && lz4 > 0) {
        std::printf(
            "  the block layout file, CPU time a run: bare LZ4_decompress_safe %.2f ms, decoding %.2f ms, "
            "ratio %.2f of the bare decompression rate (goal >= 0.5)\n",
            lz4 * 1e3, decode * 1e3, lz4 / decode);
    }
    if (withNormals > 0 && lz4 > 0) {
        std::printf("  decoding and then reading every mesh's normals %.2f ms, ratio %.2f (goal >= 0.5)\n",
                    withNormals * 1e3, lz4 / withNormals);
    }
    if (const double normals = g_seconds["normals"]; normals > 0) {
        std::printf("  deriving the normals alone %.2f ms\n", normals * 1e3);
    }
    return 0;
}
