// libFuzzer target for the container reader and the schema reader behind it: any input must end in a
// result or an error of ours, never a crash, a sanitizer report or an unbounded allocation.
//
// With QZR_FUZZ_SEEDS=<folder> the target first writes its seed files there, made by our own writers:
// small valid containers of project info, octree and mesh messages.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "model/io/LZ4Stream.h"
#include "model/schema/MeshCollection.h"
#include "model/schema/MeshSerializer.h"
#include "model/schema/ModelInfo.h"
#include "model/schema/ProjectInfo.h"
#include "shared/io/ChunkedStream.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

namespace SM = qzr::model::SerializationModel;
using qzr::model::LZ4DecoderStream;
using qzr::model::LZ4EncoderStream;
using qzr::model::LZ4StreamFlags;
using qzr::model::MeshSerializer;
using qzr::shared::MemoryStream;

std::vector<std::uint8_t> Zip(const std::vector<std::uint8_t>& plain, int blockSize, LZ4StreamFlags flags) {
    auto target = std::make_shared<MemoryStream>();
    {
        LZ4EncoderStream writer(target, flags | LZ4StreamFlags::IsolateInnerStream, blockSize);
        writer.Write(plain);
    }
    return target->ToArray();
}

void WriteSeeds(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    SM::ProjectInfo info;
    info.DataModelMajorVersion = 6;
    info.ConverterVersion = "6.0";
    info.AllowDownload = true;
    info.Sessions = {{"a.qzrc", "s", {1, 2, 3}, u'/'}};
    info.DataHash = std::vector<std::uint8_t>(32, 7);
    info.SplashTextTime = 2;
    SM::ModelInfo model;
    model.ViewBounds = {{0, 0, 0}, {10, 10, 10}};
    model.Aspects.insert({1, "Pipe"});
    model.RasterSizePerLod = {0.1f, 0.2f, 0.4f, 0.8f, 1.6f, 3.2f};
    for (int i = 0; i < 3; ++i) {
        SM::ObjectInfo object;
        object.Uid = qzr::core::Guid::FromHalves(i + 1, 99);
        auto mesh = std::make_shared<SM::MeshPartInfo>();
        mesh->LodInfos = {{12, 1}, {4, 2}};
        mesh->Id = 1;
        auto procedural = std::make_shared<SM::ProceduralPartInfo>();
        procedural->LodInfos = {{8}};
        procedural->NodeId = 3;
        procedural->Id = 2;
        object.Parts = {mesh, procedural};
        model.ObjectInfos.push_back(object);
    }
    SM::MeshCollection meshes;
    meshes.MeshObjects = {SM::MeshObject{{}, 1, {{}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {}}};
    const std::vector<std::vector<std::uint8_t>> messages = {MeshSerializer::SerializeToBytes(info),
                                                             MeshSerializer::SerializeToBytes(model),
                                                             MeshSerializer::SerializeToBytes(meshes)};
    int n = 0;
    for (const auto& message : messages) {
        for (const auto flags : {LZ4StreamFlags::None, LZ4StreamFlags::HighCompression}) {
            const auto container = Zip(message, 64, flags);
            std::ofstream(folder / ("seed" + std::to_string(n++) + ".bytes"), std::ios::binary)
                .write(reinterpret_cast<const char*>(container.data()),
                       static_cast<std::streamsize>(container.size()));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        WriteSeeds(*folder);
    }
    return 0;
}

// The input as a download holds it: blocks small enough that the container's blocks lie across them.
qzr::shared::ChunkedData InBlocks(const std::uint8_t* data, std::size_t size, std::size_t blockSize) {
    auto chain = std::make_shared<qzr::shared::ChunkedStream::Data>();
    for (std::size_t at = 0; at < size; at += blockSize) {
        chain->Chunks.emplace_back(data + at, data + std::min(size, at + blockSize));
    }
    chain->Length = static_cast<std::int64_t>(size);
    return chain;
}

// Decoded from blocks, where the container's blocks are gathered from several, the input must give what
// it gives from one buffer: the same bytes, or an error too.
void CheckDecodedFromBlocks(const std::uint8_t* data, std::size_t size,
                            const std::optional<std::vector<std::uint8_t>>& expected) {
    const auto chain = InBlocks(data, size, 97);
    std::optional<std::vector<std::uint8_t>> streamed;
    try {
        LZ4DecoderStream reader(std::make_shared<qzr::shared::ChunkedStream>(chain));
        streamed = reader.ReadToEnd();
    } catch (const qzr::base::Error&) {
    }
    std::optional<std::vector<std::uint8_t>> whole;
    try {
        const auto all = qzr::model::LZ4Container::DecodeAll(chain, 2);
        whole.emplace(all.Span().begin(), all.Span().end());
    } catch (const qzr::base::Error&) {
    }
    if (streamed != expected || whole != expected) {
        std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> plain;
    try {
        LZ4DecoderStream reader(std::make_shared<MemoryStream>(std::vector<std::uint8_t>(data, data + size)));
        plain = reader.ReadToEnd();
    } catch (const qzr::base::Error&) {
        CheckDecodedFromBlocks(data, size, std::nullopt);
        return 0;
    }
    CheckDecodedFromBlocks(data, size, plain);
    const std::span<const std::uint8_t> bytes(plain);
    // The same bytes as each root type: the wire carries no type, so every reader must cope with any of them.
    try {
        MeshSerializer::Deserialize<SM::ProjectInfo>(bytes);
    } catch (const qzr::base::Error&) {
    }
    try {
        MeshSerializer::Deserialize<SM::ModelInfo>(bytes);
    } catch (const qzr::base::Error&) {
    }
    try {
        MeshSerializer::Deserialize<SM::MeshCollection>(bytes);
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
