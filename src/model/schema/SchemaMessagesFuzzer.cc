// libFuzzer target for the schema messages of a package and of the host channel that the other
// targets leave out: document indexes, drawing and texture mappings, links, host-framework messages,
// attribute keys and the GUID and string stores. The first byte picks the message type; any input must
// end in a message or an error of ours.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "model/schema/AttributeMessages.h"
#include "model/schema/DocumentMessages.h"
#include "model/schema/DrawingMappingMessages.h"
#include "model/schema/ExternalFrameworkMessages.h"
#include "model/schema/LinkMessages.h"
#include "model/schema/MeshSerializer.h"
#include "model/schema/TextureMessages.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

namespace SM = qzr::model::SerializationModel;
namespace EF = qzr::model::SerializationModel::ExternalFramework;
using qzr::model::MeshSerializer;

constexpr int kTypes = 10;

void Read(int type, std::span<const std::uint8_t> bytes) {
    switch (type) {
        case 0:
            MeshSerializer::Deserialize<SM::DocumentSearchIndex>(bytes);
            break;
        case 1:
            MeshSerializer::Deserialize<SM::DrawingObjectMapping>(bytes);
            break;
        case 2:
            MeshSerializer::Deserialize<SM::SorviPidDrawingObjectMapping>(bytes);
            break;
        case 3:
            MeshSerializer::Deserialize<SM::PidGraphicObjectMapping>(bytes);
            break;
        case 4:
            MeshSerializer::Deserialize<SM::LinkMapping>(bytes);
            break;
        case 5:
            MeshSerializer::Deserialize<SM::TextureCollection>(bytes);
            MeshSerializer::Deserialize<SM::TextureInfoCollection>(bytes);
            MeshSerializer::Deserialize<SM::TextureFrameCollection>(bytes);
            break;
        case 6:
            MeshSerializer::DeserializeAbstract<EF::MessageBase>(bytes);
            break;
        case 7:
            MeshSerializer::Deserialize<SM::AttributeKeyList>(bytes);
            break;
        case 8:
            MeshSerializer::Deserialize<SM::ObjectGuidStore>(bytes);
            break;
        default:
            MeshSerializer::Deserialize<SM::AttributeStringStore>(bytes);
            break;
    }
}

template <class T, class Message>
void Seed(const std::filesystem::path& folder, int type, const Message& message, const std::string& name) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(type)};
    const auto body = MeshSerializer::SerializeToBytes<T>(message);
    bytes.insert(bytes.end(), body.begin(), body.end());
    qzr::testing::WriteSeed(folder, name, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        const auto pump = qzr::core::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
        SM::DocumentSearchIndex documents;
        documents.Drawings = {{"a.pdf", "pump P-100 inlet", "sheets"}, {"b.pdf", std::nullopt, std::nullopt}};
        Seed<SM::DocumentSearchIndex>(*folder, 0, documents, "documents");
        SM::LinkMapping links;
        links.Links = {{"Manual", "http://docs/a.pdf", "Name=P-1", SM::LinkSource::UserConfig, std::nullopt}};
        links.Mapping.insert_or_assign(pump, std::vector<std::int32_t>{0});
        Seed<SM::LinkMapping>(*folder, 4, links, "links");
        SM::ObjectGuidStore guids;
        guids.Store = {pump, qzr::core::Guid::FromHalves(1, 2)};
        Seed<SM::ObjectGuidStore>(*folder, 8, guids, "guids");
        SM::AttributeStringStore strings{{"Tag", "P-100", ""}};
        Seed<SM::AttributeStringStore>(*folder, 9, strings, "strings");
        EF::HttpRequestMessage request;
        request.Method = "Get";
        request.Uri = "https://plant.example/a";
        request.ChunkSize = 4096;
        request.AdditionalHeaders.insert_or_assign("X-Key", "1");
        Seed<EF::MessageBase>(*folder, 6, request, "host-request");
        EF::DownloadSummary summary;
        summary.ResponseCode = 200;
        summary.Headers.insert_or_assign("Content-Type", std::vector<std::string>{"text/plain"});
        Seed<EF::MessageBase>(*folder, 6, summary, "host-summary");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    try {
        Read(data[0] % kTypes, std::span(data + 1, size - 1));
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
