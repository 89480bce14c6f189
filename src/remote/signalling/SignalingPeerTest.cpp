#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>

#include "platform/auth/BackchannelHandler.h"
#include "remote/signalling/HubConnector.h"
#include "remote/signalling/Signaling.h"
#include "remote/signalling/SignalingSession.h"
#include "testing/core/ReadyProcess.h"
#include "testing/core/TempFolder.h"
#include "testing/platform/RequestTestEnvironment.h"


namespace qzr::remote::signalling {
namespace {

// The stand-in service (SignalingStandIn.py beside this file), started on its own ports; it says when it
// listens, and every request it got is in its record file.
class StandIn {
public:
    explicit StandIn(const std::string& auth, const std::string& secret = "stand-in-secret",
                     std::vector<std::string> extra = {}) {
        _record = (_folder.Path() / "record.jsonl").string();
        const std::string script = std::string(QZR_SOURCE_DIR) + "/src/remote/signalling/SignalingStandIn.py";
        std::vector<std::string> arguments{"/usr/bin/python3", script, _record, "--auth", auth,
                                           "--secret",         secret};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        _process = std::make_unique<testing::ReadyProcess>(std::move(arguments));
        const auto ports = _process->Ports();
        if (ports.size() >= 2) {
            _httpPort = ports[0];
            _hubPort = ports[1];
        }
    }
    bool Running() const { return _httpPort > 0 && _hubPort > 0; }
    std::string HttpUrl() const { return "http://127.0.0.1:" + std::to_string(_httpPort); }
    std::string HubUrl() const { return "http://127.0.0.1:" + std::to_string(_hubPort) + "/sighub/qzr"; }
    int HubPort() const { return _hubPort; }
    std::string HubSignalingUrl() const {
        return "http://127.0.0.1:" + std::to_string(_hubPort) + "/signaling";
    }

    std::vector<Json> Records() const {
        std::vector<Json> records;
        std::ifstream file(_record);
        for (std::string line; std::getline(file, line);) {
            Json record = Json::parse(line, nullptr, false);
            if (record.is_object()) {
                records.push_back(std::move(record));
            }
        }
        return records;
    }
    // The HTTP requests to one path.
    std::vector<Json> Requests(const std::string& path) const {
        std::vector<Json> matching;
        for (auto& record : Records("http")) {
            if (record["path"] == path) {
                matching.push_back(record);
            }
        }
        return matching;
    }
    std::vector<Json> Records(const std::string& kind) const {
        std::vector<Json> matching;
        for (auto& record : Records()) {
            if (record["kind"] == kind) {
                matching.push_back(record);
            }
        }
        return matching;
    }

private:
    static inline int _count = 0;
    testing::TempFolder _folder{"qzr-signalling-" + std::to_string(++_count) + "-"};
    std::string _record;
    std::unique_ptr<testing::ReadyProcess> _process;
    int _httpPort = 0;
    int _hubPort = 0;
};

std::string Header(const Json& record, const std::string& name) {
    for (const auto& header : record["headers"]) {
        if (header[0].get<std::string>() == name) {
            return header[1].get<std::string>();
        }
    }
    return "<none>";
}

std::vector<std::string> HeaderNames(const Json& record) {
    std::vector<std::string> names;
    for (const auto& header : record["headers"]) {
        names.push_back(header[0].get<std::string>());
    }
    return names;
}

// The hub messages of one method, in order.
std::vector<Json> HubCalls(const StandIn& standIn, const std::string& target) {
    std::vector<Json> calls;
    for (auto& record : standIn.Records("hub")) {
        if (record["message"].value("target", "") == target) {
            calls.push_back(record["message"]);
        }
    }
    return calls;
}

// A test certificate authority and two server certificates it signed, made with openssl: one for
// "localhost" and 127.0.0.1, one for another host only.
class TestCertificates {
public:
    TestCertificates() {
        const std::string dir = _folder.Path().string();
        std::ofstream(_folder / "local.cnf") << "subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n";
        std::ofstream(_folder / "elsewhere.cnf") << "subjectAltName=DNS:elsewhere.example\nextendedKeyUsage=serverAuth\n";
        const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        std::string script = "cd '" + dir + "' && openssl req -x509" + key +
                             " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Streaming Test CA'"
                             " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=keyCertSign,cRLSign";
        for (const char* name : {"local", "elsewhere"}) {
            const std::string n = name;
            script += " && openssl req" + key + " -keyout " + n + ".key -out " + n + ".csr -subj '/CN=" + n +
                      "' && openssl x509 -req -in " + n + ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -out " +
                      n + ".pem -extfile " + n + ".cnf";
        }
        Made = std::system(("(" + script + ") >/dev/null 2>&1").c_str()) == 0;
    }
    std::string operator/(const std::string& name) const { return (_folder / name).string(); }
    bool Made = false;

private:
    testing::TempFolder _folder{"qzr-hub-tls-"};
};

// Starts a connection and waits for its outcome: connected, or the reason it failed.
std::pair<bool, std::string> ConnectOnce(HubConnection& hub) {
    auto outcome = std::make_shared<std::promise<std::pair<bool, std::string>>>();
    auto decided = outcome->get_future();
    auto once = std::make_shared<std::once_flag>();
    hub.SetConnectedHandler([outcome, once](bool connected, std::string error) {
        std::call_once(*once, [&] { outcome->set_value({connected, std::move(error)}); });
    });
    hub.Start();
    if (decided.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        return {false, "no outcome"};
    }
    return decided.get();
}

class SignalingPeerTest : public ::testing::Test {
protected:
    RenderStreamingConfig Config(const std::string& url, bool hub) {
        RenderStreamingConfig config;
        config.UrlSignaling = url;
        config.UseWebSocket = hub;
        config.SignalingApiCredential = "stand-in-secret";
        return config;
    }
    bool RunToEnd(SignalingSession& session, std::string id) {
        InstanceDescription instance{"streaming-host", "file:///plants/demo/Data/"};
        core::ExecutionController::StartRoutine(session.Run(std::move(id), instance));
        return env.RunUntil([&] {
            return session.State() == SignalingSessionState::Ready ||
                   session.State() == SignalingSessionState::Failed;
        });
    }

    testing::RequestTestEnvironment env;
    SignalingLog log;
    std::shared_ptr<platform::IBackchannel> backchannel =
        std::make_shared<platform::BackchannelHandler>(false);

    void SetUp() override { log.AddInstance(std::make_shared<ApplicationSignalingLogger>()); }
};

TEST_F(SignalingPeerTest, TheInstanceSignsInConnectsToTheHubCreatesItsSessionAndHearsOffers) {
    StandIn standIn("oidc");
    ASSERT_TRUE(standIn.Running());
    SignalingSession session(Config(standIn.HubSignalingUrl(), true), backchannel, log);
    std::mutex offersMutex;
    std::vector<std::string> offers;
    session.OnOffer = [&](const OfferDto& offer) {
        std::lock_guard lock(offersMutex);
        offers.push_back(offer.connectionId + " " + offer.sdp);
    };
    ASSERT_TRUE(RunToEnd(session, "instance-0042-abcdef"));
    ASSERT_EQ(session.State(), SignalingSessionState::Ready) << session.Error();
    EXPECT_EQ(session.SessionId(), "instance-0042-abcdef");
    ASSERT_TRUE(session.IceServers());
    ASSERT_EQ(session.IceServers()->config.iceServers.size(), 1U);
    EXPECT_EQ(session.IceServers()->config.iceServers[0].urls,
              std::vector<std::string>{"stun:127.0.0.1:3478"});
    ASSERT_TRUE(env.RunUntil([&] {
        std::lock_guard lock(offersMutex);
        return !offers.empty();
    }));
    EXPECT_EQ(offers[0], "c0ffee00-1 v=0");

    // The token went to the negotiation as a bearer token and to the socket in its query.
    const auto token = session.Hub()->Identity()->AccessToken();
    ASSERT_FALSE(token.empty());
    const auto negotiations = standIn.Requests("/sighub/qzr/negotiate");
    ASSERT_EQ(negotiations.size(), 1U);
    EXPECT_EQ(negotiations[0]["method"], "POST");
    EXPECT_EQ(negotiations[0]["query"], "negotiateVersion=1");
    EXPECT_EQ(Header(negotiations[0], "Authorization"), "Bearer " + token);
    const auto sockets = standIn.Records("hub-socket");
    ASSERT_EQ(sockets.size(), 1U);
    EXPECT_NE(sockets[0]["query"].get<std::string>().find("&access_token=" + token), std::string::npos);
    // The session request names this instance as the server party.
    const auto creates = HubCalls(standIn, "CreateSession");
    ASSERT_EQ(creates.size(), 1U);
    const Json& request = creates[0]["arguments"][0];
    EXPECT_EQ(request["streamingConnectionId"], "instance-0042-abcdef");
    EXPECT_EQ(request["streamingConnectionType"], "server");
    EXPECT_EQ(request["streamingConnectionHostName"], "streaming-host");
    EXPECT_EQ(request["streamingConnectionModel"], "file:///plants/demo/Data/");
    EXPECT_EQ(request["streamingConnectionAllowScreenSharing"], false);
    ASSERT_TRUE(env.RunUntil([&] { return !HubCalls(standIn, "UpdatePeerStatus").empty(); }));
    EXPECT_EQ(HubCalls(standIn, "UpdatePeerStatus")[0]["arguments"], Json::array({0}));
    // The status message the hub pushed is logged; the token never is.
    ASSERT_TRUE(env.RunUntil([&] { return env.Log->Contains("UpdateStatus: welcome / 200"); }));
    for (const auto& line : env.Log->Lines()) {
        EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
    }

    // Ending deletes the session with a one-way message.
    core::ExecutionController::StartRoutine(session.End());
    ASSERT_TRUE(env.RunUntil([&] { return session.State() == SignalingSessionState::Idle; }));
    ASSERT_TRUE(env.RunUntil([&] { return !HubCalls(standIn, "DeleteSession").empty(); }));
    const Json deleted = HubCalls(standIn, "DeleteSession")[0];
    EXPECT_FALSE(deleted.contains("invocationId"));
    EXPECT_EQ(deleted["arguments"][0]["sessionId"], "instance-0042-abcdef");
    EXPECT_TRUE(env.Log->Contains("Session instance deleted successfully"));
}

TEST_F(SignalingPeerTest, AnAnonymousServiceGetsNoTokenAndAWrongSecretGetsNoConnection) {
    {
        StandIn standIn("anonymous");
        ASSERT_TRUE(standIn.Running());
        SignalingSession session(Config(standIn.HubSignalingUrl(), true), backchannel, log);
        ASSERT_TRUE(RunToEnd(session, ""));
        ASSERT_EQ(session.State(), SignalingSessionState::Ready) << session.Error();
        EXPECT_FALSE(session.SessionId().empty());
        EXPECT_TRUE(session.Hub()->Identity()->AllowAnonymous());
        EXPECT_EQ(Header(standIn.Requests("/sighub/qzr/negotiate").at(0), "Authorization"), "<none>");
        EXPECT_TRUE(standIn.Requests("/identity/token").empty()) << "no identity server was asked";
        EXPECT_EQ(HubCalls(standIn, "CreateSession")[0]["arguments"][0]["streamingConnectionId"], "");
    }
    {
        StandIn standIn("oidc", "another-secret");
        ASSERT_TRUE(standIn.Running());
        SignalingSession session(Config(standIn.HubSignalingUrl(), true), backchannel, log);
        ASSERT_TRUE(RunToEnd(session, ""));
        EXPECT_EQ(session.State(), SignalingSessionState::Failed);
        EXPECT_EQ(session.Hub()->LastError(), "Failed to get valid token");
        EXPECT_FALSE(session.Hub()->IsConnected());
        EXPECT_TRUE(standIn.Records("hub-socket").empty());
        EXPECT_TRUE(env.Log->Contains("Authentication token error: "));
        EXPECT_FALSE(env.Log->Contains("another-secret"));
        EXPECT_FALSE(env.Log->Contains("stand-in-secret"));
    }
}

TEST_F(SignalingPeerTest, TheRestClientSendsEachOperationWithItsMethodAddressAndHeaders) {
    StandIn standIn("oidc");
    ASSERT_TRUE(standIn.Running());
    RenderStreamingConfig config = Config(standIn.HttpUrl(), false);
    config.AllowScreenSharing = true;
    config.MaxClientIdleTime = 30;
    SignalingSession session(config, backchannel, log);
    ASSERT_TRUE(RunToEnd(session, "rest-session-0001"));
    ASSERT_EQ(session.State(), SignalingSessionState::Ready) << session.Error();
    EXPECT_EQ(session.SessionId(), "rest-session-0001");
    Signaling& rest = *session.Rest();
    const std::string token = rest.Identity()->AccessToken();

    std::vector<std::shared_ptr<WebRequest>> requests{
        rest.GetOffer("s1", 1700000000123, 2),
        rest.PostPeerStatusUpdate("s1", PeerStatus::Connected),
        rest.PostAnswer("s1", "c1", "v=0 answer"),
        rest.PostCandidate("s1", "c1", "candidate:1", "0", 1),
        rest.GetCandidate("s1", 5),
        rest.GetAnswer("s1", "c1", 6),
        rest.Delete("s1", true),
        rest.Delete("s1", false),
    };
    ASSERT_TRUE(env.RunUntil([&] {
        for (const auto& request : requests) {
            if (!request->IsDone()) {
                return false;
            }
        }
        return true;
    }));
    for (const auto& request : requests) {
        EXPECT_FALSE(HasAnyError(*request, log)) << request->Request.Uri;
    }
    ASSERT_NE(DownloadHandlerJsonOf<OfferListDto>(*requests[0]), nullptr);
    EXPECT_EQ(DownloadHandlerJsonOf<OfferListDto>(*requests[0])->GetObject().offers.size(), 1U);
    EXPECT_EQ(DownloadHandlerJsonOf<None>(*requests[1]), nullptr);

    const auto records = standIn.Records("http");
    const auto find = [&](const std::string& method, const std::string& path, int nth = 0) -> Json {
        for (const auto& record : records) {
            if (record["method"] == method && record["path"] == path && nth-- == 0) {
                return record;
            }
        }
        return Json::object();
    };
    // The session: every header of the instance (the platform's client sends them sorted by name).
    const Json create = find("PUT", "/signaling");
    ASSERT_FALSE(create.empty());
    std::vector<std::string> names;
    for (const auto& name : HeaderNames(create)) {
        if (name.rfind("streaming", 0) == 0 || name == "maxClientIdleTime" || name == "re-init") {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"maxClientIdleTime", "streamingConnectionAllowScreenSharing",
                                               "streamingConnectionHostName", "streamingConnectionId",
                                               "streamingConnectionModel", "streamingConnectionType"}));
    EXPECT_EQ(Header(create, "streamingConnectionType"), "server");
    EXPECT_EQ(Header(create, "streamingConnectionAllowScreenSharing"), "True");
    EXPECT_EQ(Header(create, "maxClientIdleTime"), "30");
    EXPECT_EQ(Header(create, "Authorization"), "Bearer " + token);

    struct Case {
        std::string method, path, query, header, value;
        int nth = 0;
    };
    const std::vector<Case> cases{
        {"GET", "/signaling/offer", "fromtime=1700000000123", "ActivePeerConnections", "2"},
        {"POST", "/signaling/updatePeerStatus", "status=2", "Session-Id", "s1"},
        {"GET", "/signaling/candidate", "fromtime=5", "Session-Id", "s1"},
        {"GET", "/signaling/answer", "fromtime=6", "Session-Id", "s1"},
        {"DELETE", "/signaling", "", "session-id", "s1"},
        {"GET", "/IceServers", "", "Session-Id", "rest-session-0001"},
    };
    for (const auto& c : cases) {
        const Json record = find(c.method, c.path, c.nth);
        ASSERT_FALSE(record.empty()) << c.method << " " << c.path;
        EXPECT_EQ(record["query"], c.query) << c.path;
        EXPECT_EQ(Header(record, c.header), c.value) << c.method << " " << c.path << " " << c.header;
    }
    // The two deletions went out at once, in either order: one asks for a re-initialisation.
    std::vector<std::string> reInit{Header(find("DELETE", "/signaling", 0), "re-init"),
                                    Header(find("DELETE", "/signaling", 1), "re-init")};
    std::sort(reInit.begin(), reInit.end());
    EXPECT_EQ(reInit, (std::vector<std::string>{"<none>", "true"}));
    EXPECT_EQ(find("POST", "/signaling/updatePeerStatus")["body"], "");
    EXPECT_EQ(Json::parse(find("POST", "/signaling/answer")["body"].get<std::string>()),
              Json::parse(R"({"connectionId":"c1","sdp":"v=0 answer"})"));
    EXPECT_EQ(
        Json::parse(find("POST", "/signaling/candidate")["body"].get<std::string>()),
        Json::parse(R"({"connectionId":"c1","candidate":"candidate:1","sdpMid":"0","sdpMLineIndex":1})"));
}

TEST_F(SignalingPeerTest, OneWayMessagesEndOnceSentAndANewSetUpDropsTheOldConnectionQuietly) {
    StandIn standIn("anonymous");
    ASSERT_TRUE(standIn.Running());
    HubConnector connector(Config(standIn.HubSignalingUrl(), true), backchannel, log);
    bool initDone = false;
    core::ExecutionController::StartRoutine([](HubConnector& hub, bool& done) -> core::Routine {
        core::Routine init = hub.Init();
        co_yield std::move(init);
        done = true;
    }(connector, initDone));
    ASSERT_TRUE(env.RunUntil([&] { return initDone; }));
    ASSERT_TRUE(connector.IsConnected()) << connector.LastError();
    EXPECT_EQ(connector.Url(), standIn.HubUrl());

    // The stand-in answers PostAnswer's one-way message never; it counts as done once written.
    auto posted = connector.PostAnswer("s1", "c1", "v=0");
    ASSERT_EQ(posted.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(posted.get());
    // Calls with result: both answered, each under its own invocation.
    auto ice = connector.GetIceServers("s1");
    auto created = connector.Create("", false, {});
    ASSERT_EQ(created.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    ASSERT_TRUE(created.get());
    ASSERT_EQ(ice.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(ice.get());

    // A new set-up detaches the old connection first: its close raises nothing.
    int closed = 0;
    connector.HubClosed = [&closed] { ++closed; };
    initDone = false;
    core::ExecutionController::StartRoutine([](HubConnector& hub, bool& done) -> core::Routine {
        core::Routine init = hub.Init();
        co_yield std::move(init);
        done = true;
    }(connector, initDone));
    ASSERT_TRUE(env.RunUntil([&] { return initDone; }));
    EXPECT_TRUE(connector.IsConnected());
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(standIn.Records("hub-socket").size(), 2U);
}

TEST_F(SignalingPeerTest, ACallTheHubNeverAnswersGivesNothingAfterTheTimeLimitAndNotBefore) {
    StandIn standIn("anonymous", "stand-in-secret", {"--mute", "CreateSession"});
    ASSERT_TRUE(standIn.Running());
    HubConnector connector(Config(standIn.HubSignalingUrl(), true), backchannel, log);
    bool initDone = false;
    core::ExecutionController::StartRoutine([](HubConnector& hub, bool& done) -> core::Routine {
        core::Routine init = hub.Init();
        co_yield std::move(init);
        done = true;
    }(connector, initDone));
    ASSERT_TRUE(env.RunUntil([&] { return initDone; }));
    ASSERT_TRUE(connector.IsConnected()) << connector.LastError();
    const auto start = std::chrono::steady_clock::now();
    auto created = connector.Create("", false, {});
    ASSERT_EQ(created.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1990));
    EXPECT_FALSE(created.get());
    EXPECT_EQ(HubCalls(standIn, "CreateSession").size(), 1U);
    // The connection serves on: the next call is answered.
    auto ice = connector.GetIceServers("");
    ASSERT_EQ(ice.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(ice.get());
}

TEST_F(SignalingPeerTest, ASecureHubIsReachedOnlyWithATrustedCertificateThatNamesItsHost) {
    TestCertificates certificates;
    ASSERT_TRUE(certificates.Made);
    StandIn local("anonymous", "stand-in-secret", {"--tls", certificates / "local.pem", certificates / "local.key"});
    StandIn elsewhere("anonymous", "stand-in-secret",
                      {"--tls", certificates / "elsewhere.pem", certificates / "elsewhere.key"});
    ASSERT_TRUE(local.Running() && elsewhere.Running());
    const std::string localPort = std::to_string(local.HubPort());
    const struct {
        std::string Url;
        std::string Authorities;
        std::string Failure;  // empty: connects
    } cases[] = {
        {"https://localhost:" + localPort + "/sighub/qzr", certificates / "ca.pem", ""},
        {"wss://127.0.0.1:" + localPort + "/sighub/qzr", certificates / "ca.pem", ""},
        {"https://localhost:" + std::to_string(elsewhere.HubPort()) + "/sighub/qzr", certificates / "ca.pem",
         "the server's certificate is not trusted (hostname mismatch)"},
        {"https://127.0.0.1:" + std::to_string(elsewhere.HubPort()) + "/sighub/qzr", certificates / "ca.pem",
         "the server's certificate is not trusted (IP address mismatch)"},
        // The system's authorities do not know the test's.
        {"https://localhost:" + localPort + "/sighub/qzr", "", "the server's certificate is not trusted"},
        {"https://localhost:" + localPort + "/sighub/qzr", certificates / "missing.pem", "missing.pem cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Url + " trusting " + c.Authorities);
        HubConnection hub(c.Url, HubAuthenticationProvider(true, ""), HubTls{c.Authorities});
        const auto [connected, error] = ConnectOnce(hub);
        if (c.Failure.empty()) {
            ASSERT_TRUE(connected) << error;
            std::promise<HubConnection::Outcome> answered;
            hub.Invoke("IceServers", Json::array(), std::chrono::seconds(30),
                       [&answered](HubConnection::Outcome outcome) { answered.set_value(std::move(outcome)); });
            const HubConnection::Outcome outcome = answered.get_future().get();
            ASSERT_TRUE(outcome.Result) << outcome.Error.value_or("timed out");
            EXPECT_TRUE(outcome.Result->contains("config"));
        } else {
            EXPECT_FALSE(connected);
            EXPECT_NE(error.find(c.Failure), std::string::npos) << error;
        }
        hub.Stop();
    }
    // No socket of a refused server was ever opened for messages.
    EXPECT_TRUE(elsewhere.Records("hub-socket").empty());
    EXPECT_EQ(local.Records("hub-socket").size(), 2U);
}

TEST_F(SignalingPeerTest, ALostHubConnectionIsClosedAndMadeAgainForTheSameSession) {
    StandIn standIn("anonymous", "stand-in-secret", {"--drop-hub-after-ice"});
    ASSERT_TRUE(standIn.Running());
    SignalingSession session(Config(standIn.HubSignalingUrl(), true), backchannel, log);
    std::atomic<int> closed{0};
    session.OnHubClosed = [&closed] { ++closed; };
    session.SetFirstReconnectWait(std::chrono::milliseconds(20));
    ASSERT_TRUE(RunToEnd(session, ""));
    ASSERT_EQ(session.State(), SignalingSessionState::Ready) << session.Error();
    const std::string id = session.SessionId();
    ASSERT_TRUE(env.RunUntil([&] { return closed == 1; }));

    bool done = false;
    core::ExecutionController::StartRoutine([](SignalingSession& s, bool& d) -> core::Routine {
        core::Routine reconnect = s.Reconnect({"streaming-host", "file:///plants/demo/Data/"});
        co_yield std::move(reconnect);
        d = true;
    }(session, done));
    ASSERT_TRUE(env.RunUntil([&] { return done; }));
    EXPECT_EQ(session.State(), SignalingSessionState::Ready) << session.Error();
    EXPECT_EQ(session.SessionId(), id);
    EXPECT_EQ(session.ReconnectAttempts(), 1);
    EXPECT_TRUE(session.Hub()->IsConnected());
    const auto creates = HubCalls(standIn, "CreateSession");
    ASSERT_EQ(creates.size(), 2U);
    EXPECT_EQ(creates[1]["arguments"][0]["streamingConnectionId"], id);
    EXPECT_EQ(creates[1]["arguments"][0]["reInit"], true);
    EXPECT_EQ(standIn.Records("hub-socket").size(), 2U);
    // The new connection's close is heard as well.
    EXPECT_EQ(closed, 1);
}

TEST(SignalingSessionTest, ReconnectWaitsDoubleUpToTheLongestWait) {
    using std::chrono::milliseconds;
    const struct {
        int Failed;
        milliseconds First;
        milliseconds Wait;
    } cases[] = {{0, milliseconds(1000), milliseconds(1000)}, {1, milliseconds(1000), milliseconds(2000)},
                 {4, milliseconds(1000), milliseconds(16000)}, {5, milliseconds(1000), milliseconds(30000)},
                 {1000, milliseconds(1000), milliseconds(30000)}, {3, milliseconds(20), milliseconds(160)}};
    for (const auto& c : cases) {
        EXPECT_EQ(SignalingSession::ReconnectDelay(c.Failed, c.First), c.Wait) << c.Failed;
    }
}

}  // namespace
}  // namespace qzr::remote::signalling
