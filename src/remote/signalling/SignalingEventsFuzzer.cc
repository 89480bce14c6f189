// libFuzzer target for the signalling service's event stream: any bytes, cut into pieces of the length
// the first byte gives, end in events, logged warnings or the stream's errors, never a crash. The rest of
// the input is the stream.

#include <cstdint>
#include <string>
#include <string_view>

#include "remote/signalling/ServerSentEvents.h"
#include "remote/signalling/SignalingDtos.h"
#include "remote/signalling/SignalingJson.h"
#include "remote/signalling/SignalingLog.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

using namespace qzr::remote::signalling;

// An event as the service writes it: its name, its id and its record's JSON as a JSON string literal.
std::string Event(const std::string& name, int id, const std::string& json) {
    return "event: " + name + "\nid: " + std::to_string(id) + "\ndata: " + Json(json).dump() + "\n\n";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        StartQzrInstanceDto start;
        start.WatchdogId = "wd-0000000001";
        start.ModelPath = "https://models.example/north";
        start.ClientId = "client-123456789";
        start.Width = 1280;
        start.Height = 720;
        QuitInstanceDto quit;
        quit.WatchdogId = "wd-0000000001";
        HealthCheckDto health;
        health.HealthCheckId = "hc-1";
        StartConnectionDto connection;
        connection.ClientId = "client-123456789";
        connection.IsCancelled = true;
        const std::string stream =
            Event(ServerSentEventNames::StartInstance, 1, ToJsonText(start)) +
            Event(ServerSentEventNames::QuitInstance, 2, ToJsonText(quit)) +
            Event(ServerSentEventNames::ClientStartConnection, 3, ToJsonText(connection)) +
            "event: healthCheck\nid: 4\ndata: " + ToJsonText(health);
        qzr::testing::WriteSeed(*folder, "events", std::string(1, '\x07') + stream);
        qzr::testing::WriteSeed(*folder, "whole", std::string(1, '\xff') + stream);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = data[0] + 1U;
    const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    SignalingLog log;
    SseFactory reader(log);
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        for (const auto& event : reader.ProcessSseInput(stream.substr(at, piece)).Events) {
            event->ToString();
            event->GetSerializeData().dump();
        }
    }
    return 0;
}
