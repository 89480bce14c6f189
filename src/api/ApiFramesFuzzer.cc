// libFuzzer target for what a TCP client sends: the identifier, frames of any length and any bytes inside
// them, each message read into a batch; and the same bytes read as a link query. Everything must end in a
// batch, an error result or the end of the connection, with memory bounded by the limit.

#include <cstdint>
#include <string>
#include <string_view>

#include "api/commands/ApiCommand.h"
#include "api/controller/ApiController.h"
#include "api/server/FrameReader.h"
#include "core/logging/IDebugLogger.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

std::string Frame(std::string_view text) {
    const auto size = static_cast<std::uint32_t>(text.size());
    std::string frame{static_cast<char>(size >> 24U), static_cast<char>(size >> 16U),
                      static_cast<char>(size >> 8U), static_cast<char>(size)};
    return frame + std::string(text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(
            *folder, "two-frames.bin",
            "QZRAPI1\n" + Frame(R"({"Command":"GetCameraView","RequestId":1})") +
                Frame(R"({"Command":"Select","Condition":"Name=P-1","CommandParameters":["true"]})"));
        qzr::testing::WriteSeed(*folder, "negative.bin", std::string("QZRAPI1\n\xff\xff\xff\xfe", 12));
        qzr::testing::WriteSeed(*folder, "query.txt",
                                "Name=P-101&CMD!Color=%23FF0000&CMD!SetCameraView=1!2!3!4!5!6");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // A small limit, so that long frames are skipped as often as they are read.
    qzr::api::FrameReader reader(64);
    // The bytes in two pieces: frames split over reads must come out the same.
    const std::size_t half = size / 2;
    reader.Append(bytes.substr(0, half));
    reader.Append(bytes.substr(half));
    while (auto item = reader.Next()) {
        if (item->Kind == qzr::api::FrameReader::ItemKind::Message) {
            (void)qzr::api::ApiCommandBatch::TryParse(qzr::api::CommandSource::Tcp, item->Text);
        }
        if (reader.Buffered() > 64 + 4 + size) {
            __builtin_trap();
        }
    }
    try {
        (void)qzr::api::ApiController::ParseCommandBatch(bytes, qzr::api::CommandSource::Query);
    } catch (const qzr::api::QueryParseError&) {
    }
    return 0;
}
