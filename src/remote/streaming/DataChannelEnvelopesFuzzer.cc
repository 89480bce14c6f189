// libFuzzer target for what a browser client sends on its back link and command channel: any frames end
// in envelopes put together into uploads and API commands, or in the logged errors and the empty messages
// that carry them, never a crash. The input is the frames, each ended by a NUL byte.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "remote/signalling/SignalingLog.h"
#include "remote/streaming/DataChannelMessages.h"
#include "remote/streaming/DataChannels.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

using namespace qzr::remote::streaming;

// The envelopes of a message as the factory cuts it, each a frame.
template <class Message>
std::string Frames(const Message& message) {
    std::string frames;
    DataChannelMessageFactory::SerializeMessage(message, [&frames](std::string envelope) {
        frames += envelope;
        frames += '\0';
    });
    return frames;
}

template <class Message>
void Read(const std::vector<RemoteBackLinkMessageContainer>& containers,
          const qzr::remote::signalling::SignalingLog& log) {
    Message message = DataChannelMessageFactory::DeserializeMessage<Message>(containers, log);
    qzr::remote::signalling::ToJsonText(message);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    // An upload of a few pieces is longer than a few kilobytes.
    qzr::testing::SetMaxInputLength(argc, argv, 256 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        RemoteApiCommandMessage command;
        command.Id = "browser-command-1";
        command.Command = R"({"Command":"GetCameraView","RequestId":9})";
        qzr::testing::WriteSeed(*folder, "command", Frames(command));
        StreamingClientUploadMessage upload;
        upload.FileName = "plan.pdf";
        upload.Data = Base64Bytes{std::vector<std::uint8_t>(50'000, 'p')};
        upload.Length = 50'000;
        qzr::testing::WriteSeed(*folder, "upload", Frames(upload));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const qzr::remote::signalling::SignalingLog log;
    EnvelopeCollector collector(RemoteBackLink::MaxUploadPieces);
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        const std::string_view frame = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto container = DataChannelMessageFactory::DeserializeMessageContainer(
            std::span(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()), log);
        if (!container) {
            continue;
        }
        Read<RemoteApiCommandMessage>({*container}, log);
        std::vector<RemoteBackLinkMessageContainer> complete;
        if (collector.Add(*container, complete) == EnvelopeCollector::Result::Complete) {
            Read<StreamingClientUploadMessage>(complete, log);
            Read<RemoteApiCommandMessage>(complete, log);
        }
    }
    return 0;
}
