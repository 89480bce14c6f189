// libFuzzer target for the octree file's streaming reader behind the container reader: any input must
// end in a result or an error of ours. With QZR_FUZZ_SEEDS=<folder> the target first writes its seed
// files there: small valid octree files made by our own writers, and damaged forms of one.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "model/files/ModelInfoDeserializer.h"
#include "model/io/LZ4Stream.h"
#include "model/schema/MeshSerializer.h"
#include "model/schema/ModelInfo.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

namespace SM = qzr::model::SerializationModel;
using qzr::model::LZ4DecoderStream;
using qzr::model::LZ4EncoderStream;
using qzr::model::LZ4StreamFlags;
using qzr::shared::MemoryStream;

// Writes four valid files and three damaged ones. The variant number drives the differences:
// variant 0 has one object and session index 0, variant 3 has four objects and session index 1,
// and the encoder's last argument alternates between 64 and 1 << 20.
void WriteSeeds(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (int variant = 0; variant < 4; ++variant) {
        SM::ModelInfo model;
        model.ViewBounds = {{0, 0, 0}, {10, 10, 10}};
        model.GeometryTranslation = {1, 2, 3};
        model.Aspects.insert({variant, "Laserscan"});
        model.RasterSizePerLod = {0.1f, 0.2f};
        for (int i = 0; i <= variant; ++i) {
            SM::ObjectInfo object;
            // `i + 1` gives each object of a file its own id.
            object.Uid = qzr::core::Guid::FromHalves(i + 1, 7);
            object.SessionIndex = variant % 2;
            auto mesh = std::make_shared<SM::MeshPartInfo>();
            mesh->LodInfos = {{12, 1}, {4, 2}};
            mesh->Aspect = variant;
            auto procedural = std::make_shared<SM::ProceduralPartInfo>();
            procedural->LodInfos = {{8}};
            procedural->NodeId = 3;
            procedural->Id = 1;
            // One part of each kind, so that the seeds lead the fuzzer into both forms of part
            // data.
            object.Parts = {mesh, procedural};
            model.ObjectInfos.push_back(object);
        }
        auto target = std::make_shared<MemoryStream>();
        {
            // The braces around the writer end its life before the target's bytes are read, so
            // whatever it writes on destruction is included.
            LZ4EncoderStream writer(target,
                                    LZ4StreamFlags::HighCompression | LZ4StreamFlags::IsolateInnerStream,
                                    variant % 2 == 0 ? 64 : 1 << 20);
            writer.Write(qzr::model::MeshSerializer::SerializeToBytes(model));
        }
        const auto& bytes = target->Bytes();
        std::ofstream(folder / ("octree" + std::to_string(variant) + ".bytes"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (variant == 3) {
            // The damaged forms a download meets: cut short, a garbled byte, nothing at all.
            std::vector<std::uint8_t> truncated(bytes.begin(), bytes.begin() + bytes.size() / 2);
            std::vector<std::uint8_t> garbled = bytes;
            // XOR with a non-zero value is certain to change the byte, so this seed differs from
            // the valid file in exactly one place.
            garbled[garbled.size() / 2] ^= 0x5A;
            qzr::testing::WriteSeed(folder, "octree-truncated.bytes", truncated);
            qzr::testing::WriteSeed(folder, "octree-garbled.bytes", garbled);
            qzr::testing::WriteSeed(folder, "octree-empty.bytes", std::string_view());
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

// Treats the input as compressed data, so it passes the decoder before the deserializer sees it.
// Only the project's own error type is caught; another exception, such as std::bad_alloc, escapes
// and libFuzzer reports it as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        // Built inside the try block, so an error thrown while the decoder is set up counts as an
        // expected end too. The bytes are copied into a vector that the stream can own.
        LZ4DecoderStream reader(std::make_shared<MemoryStream>(std::vector<std::uint8_t>(data, data + size)));
        SM::Vector3D translation;
        qzr::math::types::Bounds bounds;
        std::optional<qzr::model::ModelInfoDeserializer::AspectTable> aspects;
        std::optional<std::vector<float>> raster;
        std::size_t parts = 0;
        qzr::model::ModelInfoDeserializer::Deserialize(
            reader,
            [&](const SM::ObjectInfo& object) {
                // Reads a field of each part handed over, so the callback uses the objects instead
                // of ignoring them.
                for (const auto& part : object.Parts) {
                    parts += static_cast<std::size_t>(part->Id != 0);
                }
            },
            translation, bounds, aspects, raster);
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
