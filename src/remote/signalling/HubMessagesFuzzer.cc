// libFuzzer target for what the signalling hub sends on its web socket: any bytes, cut into socket
// messages of the length the first byte gives, end in hub messages whose calls reach the streaming party's
// and the watchdog's handlers as records or logged warnings, never a crash. The rest of the input is the
// text.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "remote/signalling/HubConnection.h"
#include "remote/signalling/HubMessages.h"
#include "remote/signalling/SignalingClients.h"
#include "remote/signalling/SignalingDtos.h"
#include "remote/signalling/SignalingLog.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

using namespace qzr::remote::signalling;

// Stands in for both parties at once. Adding up the sizes makes each handler read from the record
// it was given, so a badly built one has a chance to show. The two GetRemoteLogMessage overloads
// differ in their parameters and serve the two interfaces.
class Party final : public ISignalingClient, public IWatchdogClient {
public:
    void GetOffer(const OfferDto& offer) override { Seen += offer.sdp.size(); }
    void GetAnswer(const AnswerDto& answer) override { Seen += answer.sdp.size(); }
    void GetCandidate(const CandidateContainerDto& candidate) override {
        Seen += candidate.candidates.size();
    }
    void GetRemoteLogMessage(const StatusUpdateDto& status) override { Seen += status.message.size(); }
    void GetQzrApiCommand(const std::string& command) override { Seen += command.size(); }
    void StartConnection(const StartQzrInstanceDto& instance) override { Seen += instance.ModelPath.size(); }
    void GetRemoteLogMessage(const std::string& message, const std::string& code) override {
        Seen += message.size() + code.size();
    }
    std::size_t Seen = 0;
};

}  // namespace

// Limits the input to 64 KiB and, when a seed folder is given, writes two starting inputs with the
// same text but different cuts.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        OfferDto offer;
        offer.connectionId = "browser-1";
        offer.sdp = "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\n";
        StartQzrInstanceDto start;
        start.ModelPath = "https://models.example/north";
        start.Width = 1280;
        start.Height = 720;
        // HubInvocationMessage ends its text with the separator itself; only the records written
        // out by hand need one added.
        const std::string text =
            std::string(R"({})") + HubRecordSeparator +
            HubInvocationMessage("GetOffer", Json::array({ToJson(offer)}), std::nullopt) +
            HubInvocationMessage("StartConnection", Json::array({ToJson(start)}), "7") +
            HubInvocationMessage("GetQzrApiCommand", Json::array({R"({"Command":"Quit"})"}), std::nullopt) +
            R"({"type":3,"invocationId":"1","result":{"sessionId":"s"}})" + HubRecordSeparator +
            R"({"type":7,"error":"bye"})" + HubRecordSeparator;
        // The first byte plus one is the piece length: 0x1f cuts the text every 32 bytes, 0xff
        // every 256.
        qzr::testing::WriteSeed(*folder, "calls", std::string(1, '\x1f') + text);
        qzr::testing::WriteSeed(*folder, "whole", std::string(1, '\xff') + text);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // Ranges from 1 to 256. The added one matters: with a piece of 0 the loop below would not
    // advance.
    const std::size_t piece = data[0] + 1U;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    static SignalingLog log;
    static const auto party = std::make_shared<Party>();
    // Built once and kept for all inputs, after the log and the party it uses. The merge keeps an
    // entry already present, so the signalling callback stays if both tables name the same target.
    static const HubCallbacks calls = [] {
        HubCallbacks all = SignalingClientCallbacks(party, log);
        all.merge(WatchdogClientCallbacks(party, log));
        return all;
    }();
    // Smaller than the input limit, so a long text without separators also reaches the refusal in
    // Append, which ends the run.
    HubRecordReader reader(16 * 1024);
    for (std::size_t at = 0; at < text.size(); at += piece) {
        if (!reader.Append(text.substr(at, piece))) {
            return 0;
        }
        // Takes out all whole messages before the next Append, which would invalidate the received
        // view.
        while (const auto received = reader.Next()) {
            const auto message = ReadHubMessage(*received);
            if (message && message->Type == 1) {
                if (const auto call = calls.find(message->Target); call != calls.end()) {
                    // The arguments go in as they came, whatever their number or types, so the
                    // callbacks' own checks are exercised.
                    call->second(message->Arguments);
                }
            }
        }
    }
    return 0;
}
