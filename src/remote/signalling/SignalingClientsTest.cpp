/*
 * Checks both callback tables by calling their entries directly with parsed JSON, without a hub
 * connection. One recorder plays the streaming party, the watchdog and the logger, so typed calls
 * and warnings land in the same list. Each case clears that list, makes one call and compares the
 * whole list with one expected line.
 */
#include <gtest/gtest.h>

#include <vector>

#include "remote/signalling/SignalingClients.h"
#include "remote/signalling/SignalingLog.h"

namespace qzr::remote::signalling {
namespace {

class Heard final : public ISignalingClient, public IWatchdogClient, public ISignalingLogger {
public:
    void GetOffer(const OfferDto& offer) override { Calls.push_back("offer " + offer.connectionId + " " + offer.sdp); }
    void GetAnswer(const AnswerDto& answer) override { Calls.push_back("answer " + answer.connectionId); }
    void GetCandidate(const CandidateContainerDto& candidate) override {
        // Only the number of candidates is recorded, so their contents are not compared.
        Calls.push_back("candidate " + candidate.connectionId + " " + std::to_string(candidate.candidates.size()));
    }
    // Both client interfaces declare this overload, and the one override serves them both; the
    // overload with two texts belongs to the watchdog alone.
    void GetRemoteLogMessage(const StatusUpdateDto& status) override {
        Calls.push_back("status " + status.message + " / " + status.Code);
    }
    void GetQzrApiCommand(const std::string& command) override { Calls.push_back("command " + command); }
    void StartConnection(const StartQzrInstanceDto& instance) override {
        Calls.push_back("start " + instance.WatchdogId + " " + instance.ModelPath + " " +
                        std::to_string(instance.Width) + "x" + std::to_string(instance.Height));
    }
    void GetRemoteLogMessage(const std::string& message, const std::string& code) override {
        Calls.push_back("texts " + message + " / " + code);
    }
    // Debug lines are not recorded, so they cannot upset the exact comparison of the list.
    void Debug(const std::string&) override {}
    void Warning(const std::string& message) override { Calls.push_back("warning " + message); }
    void Error(const std::string& message) override { Calls.push_back("error " + message); }

    std::vector<std::string> Calls;
};

TEST(SignalingClientsTest, TheServicesCallsReachTheClientAsRecordsAndUnreadableOnesAreOnlyLogged) {
    auto heard = std::make_shared<Heard>();
    SignalingLog log;
    // The recorder also listens to the log, which makes a dropped call visible as a "warning ..."
    // line.
    log.AddInstance(heard);
    const HubCallbacks party = SignalingClientCallbacks(heard, log);
    const HubCallbacks watchdog = WatchdogClientCallbacks(heard, log);
    const struct {
        const HubCallbacks* Table;
        std::string Method;
        std::string Arguments;
        // The one line the call must leave behind, with the prefix its recording method puts in
        // front.
        std::string Heard;
    } cases[] = {
        {&party, "GetOffer", R"([{"connectionId":"c-1","sdp":"v=0"}])", "offer c-1 v=0"},
        {&party, "GetAnswer", R"([{"connectionId":"c-2","sdp":"v=0"}])", "answer c-2"},
        {&party, "GetCandidate",
         R"([{"connectionId":"c-3","candidates":[{"candidate":"a","sdpMid":"0","sdpMLineIndex":0}]}])",
         "candidate c-3 1"},
        {&party, "GetRemoteLogMessage", R"([{"message":"ready","Code":"200","LogLevel":2}])", "status ready / 200"},
        {&party, "GetQzrApiCommand", R"(["{\"Command\":\"Zoom\"}"])", R"(command {"Command":"Zoom"})"},
        {&party, "GetQzrApiCommand", R"([42])",
         "warning The hub's GetQzrApiCommand cannot be read: argument 1 is no text"},
        {&party, "GetOffer", R"([])", "warning The hub's GetOffer cannot be read: no argument"},
        {&watchdog, "StartConnection",
         R"([{"WatchdogId":"w-1","ModelPath":"/plants/demo","ClientId":"k","Width":1280,"Height":720}])",
         "start w-1 /plants/demo 1280x720"},
        {&watchdog, "GetRemoteLogMessage", R"([{"message":"busy","Code":"503","LogLevel":1}])", "status busy / 503"},
        {&watchdog, "GetRemoteLogMessage", R"(["busy","503"])", "texts busy / 503"},
        {&watchdog, "GetRemoteLogMessage", R"(["busy",7])",
         "warning The hub's GetRemoteLogMessage cannot be read: argument 2 is no text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Method + " " + c.Arguments);
        // The recorder is shared by the cases, so lines of the case before would spoil the
        // comparison.
        heard->Calls.clear();
        const auto callback = c.Table->find(c.Method);
        // Stops the test on a missing entry, since the end iterator must not be called through
        // below.
        ASSERT_NE(callback, c.Table->end());
        callback->second(Json::parse(c.Arguments));
        // Comparing the whole list also fails a call that reaches the client and is logged as
        // well.
        EXPECT_EQ(heard->Calls, std::vector<std::string>{c.Heard});
    }
}

}  // namespace
}  // namespace qzr::remote::signalling
