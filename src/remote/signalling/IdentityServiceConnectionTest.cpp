/*
 * Runs the token handling against a scripted back channel and a frame driver, without any network.
 * Script sets the answers of the signalling service and the identity server, Fetch and Run drive a
 * routine to its end, and the tests then look at the connection's state and at the requests in
 * Asked. Time is either the fixture's `now`, moved by hand, or the system clock where a test
 * passes none.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/jobs/ExecutionController.h"
#include "platform/auth/OidcClient.h"
#include "remote/signalling/IdentityServiceConnection.h"
#include "remote/signalling/SignalingLog.h"
#include "testing/core/FrameDriver.h"

namespace qzr::remote::signalling {
namespace {

// Answers by address at once, and keeps what was asked.
class ScriptedBackchannel final : public platform::IBackchannel {
public:
    // The answer is complete before it is returned, so a waiting routine finds it done at its
    // first check. An address without a scripted answer gets a 404.
    std::shared_ptr<platform::Pending<platform::BackchannelResponse>> SendAsync(
        platform::BackchannelRequest request) override {
        // The body follows the address after a space, which lets tests check the form that was
        // sent and search it for the credential.
        Asked.push_back(request.Uri + (request.Content ? " " + *request.Content : ""));
        auto pending = std::make_shared<platform::Pending<platform::BackchannelResponse>>();
        const auto answer = Answers.find(request.Uri);
        pending->Complete(answer != Answers.end() ? answer->second
                                                  : platform::BackchannelResponse{404, "", ""});
        return pending;
    }
    std::map<std::string, platform::BackchannelResponse> Answers;
    std::vector<std::string> Asked;
};

// Connections keep a reference to `log`, and some read `now` through their clock, so tests create
// them as locals that end before the fixture does.
class IdentityServiceConnectionTest : public ::testing::Test {
protected:
    // Scripts the three answers a full sign-in needs: settings, discovery document and token. With
    // an empty authority the settings answer alone matters, since it means anonymous access and
    // nothing more is asked.
    void Script(const std::string& service, const std::string& authority) {
        backchannel->Answers[service + "/AuthenticationSettings"] = {200, "",
                                                                     R"({"authority":")" + authority + "\"}"};
        backchannel->Answers[authority + "/.well-known/openid-configuration"] = {
            200, "",
            R"({"issuer":")" + authority + R"(","authorization_endpoint":")" + authority +
                R"(/auth","token_endpoint":")" + authority + R"(/token","jwks_uri":")" + authority +
                R"(/jwks"})"};
        backchannel->Answers[authority + "/token"] = {200, "",
                                                      R"({"access_token":"tok-123","expires_in":3600})"};
    }
    void Run(core::Routine routine) {
        bool done = false;
        // The lambda captures nothing and takes all it needs as parameters. Parameters are kept in
        // the coroutine's frame, while captures would be gone with the temporary lambda after this
        // statement.
        core::ExecutionController::StartRoutine([](core::Routine r, bool& d) -> core::Routine {
            co_yield std::move(r);
            d = true;
        }(std::move(routine), done));
        EXPECT_TRUE(frames.RunUntil([&] { return done; }, 100));
    }
    // Like Run, but hands back what GetTokenAsync left in the result. The cell is shared with the
    // routine, so both sides see the same value.
    std::optional<TokenResponse> Fetch(IdentityServiceConnection& connection) {
        auto result = std::make_shared<std::optional<TokenResponse>>();
        bool done = false;
        core::ExecutionController::StartRoutine([](IdentityServiceConnection& c,
                                                   std::shared_ptr<std::optional<TokenResponse>> r,
                                                   bool& d) -> core::Routine {
            core::Routine fetch = c.GetTokenAsync(r);
            co_yield std::move(fetch);
            d = true;
        }(connection, result, done));
        EXPECT_TRUE(frames.RunUntil([&] { return done; }, 100));
        return *result;
    }

    // Declared before `frames`, which is built on it; members are constructed in this order.
    core::ExecutionController executor;
    testing::FrameDriver frames{executor};
    SignalingLog log;
    std::shared_ptr<ScriptedBackchannel> backchannel = std::make_shared<ScriptedBackchannel>();
    // An arbitrary fixed start: only the distance from it matters to the tests.
    std::chrono::system_clock::time_point now{std::chrono::seconds(1000000)};
};

TEST_F(IdentityServiceConnectionTest, ATokenCountsAsValidForItsLifetimeLessTheMarginAndA401DropsIt) {
    Script("https://signal.example/api", "https://id.example");
    IdentityServiceConnection connection("signaling-api", "s3cret", "tav_api", "https://signal.example/api",
                                         6, backchannel, log, [this] { return now; });
    const auto token = Fetch(connection);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->AccessToken, "tok-123");
    EXPECT_EQ(
        backchannel->Asked.back(),
        "https://id.example/token grant_type=client_credentials&client_id=signaling-api&client_secret=s3cret&"
        "scope=tav_api");
    // 3600 seconds of lifetime less the margin of 6 leave 3594. At exactly that moment the token
    // is still valid, and one second later it is not.
    now += std::chrono::seconds(3594);
    EXPECT_TRUE(connection.HasValidToken());
    now += std::chrono::seconds(1);
    EXPECT_FALSE(connection.HasValidToken());
    // Back to 3585 seconds after the fetch, where the token is valid again by the clock, so it can
    // only be the 401 that makes it invalid.
    now -= std::chrono::seconds(10);
    connection.CheckHttpErrorCode(401);
    EXPECT_FALSE(connection.HasValidToken());
    // The next fetch asks the known identity server again, not the signalling service.
    const std::size_t asked = backchannel->Asked.size();
    ASSERT_TRUE(Fetch(connection));
    // Two requests, discovery and token. A third would mean that the settings were fetched again.
    ASSERT_EQ(backchannel->Asked.size(), asked + 2);
    EXPECT_EQ(backchannel->Asked[asked], "https://id.example/.well-known/openid-configuration");
    // The first 24 characters are the token address; the form body comes after them.
    EXPECT_EQ(backchannel->Asked.back().substr(0, 24), "https://id.example/token");
}

TEST_F(IdentityServiceConnectionTest, ATokenIsRenewedOnlyOnceItIsNoLongerValidAndAFailedRenewalSaysSo) {
    Script("https://signal.example/api", "https://id.example");
    IdentityServiceConnection connection("signaling-api", "s3cret", "tav_api", "https://signal.example/api",
                                         6, backchannel, log, [this] { return now; });
    auto renewed = std::make_shared<bool>(false);
    struct Step {
        const char* what;
        std::chrono::seconds later;
        bool tokenEndpointAnswers;
        bool renewed;
        bool valid;
        std::size_t requests;
    };
    // The steps build on one another, as the clock and the connection carry over. The first fetch
    // takes three requests: settings, discovery and token. A renewal takes two because the address
    // is known, and a valid token takes none. The renewal at 3595 seconds starts a new lifetime,
    // which the last step's 3600 seconds outrun.
    const Step steps[] = {
        {"no token yet", std::chrono::seconds(0), true, true, true, 3},
        {"the token is still valid", std::chrono::seconds(3594), true, false, true, 0},
        {"the token has expired", std::chrono::seconds(1), true, true, true, 2},
        {"the identity server no longer answers", std::chrono::seconds(3600), false, false, false, 2},
    };
    for (const Step& step : steps) {
        now += step.later;
        if (!step.tokenEndpointAnswers) {
            // Discovery still answers, so the failing step makes both requests and breaks only at
            // the token.
            backchannel->Answers["https://id.example/token"] = {500, "", ""};
        }
        const std::size_t asked = backchannel->Asked.size();
        *renewed = !step.renewed;
        // `renewed` was set to the opposite of what is expected, so a routine that never wrote it
        // would fail the check.
        Run(connection.NeedsUpdateAsync(renewed));
        EXPECT_EQ(*renewed, step.renewed) << step.what;
        EXPECT_EQ(connection.HasValidToken(), step.valid) << step.what;
        EXPECT_EQ(backchannel->Asked.size() - asked, step.requests) << step.what;
    }
}

TEST_F(IdentityServiceConnectionTest, TheHubIsAuthenticatedWithTheTokenOrAnonymouslyOrFailsWithTheReason) {
    struct Case {
        std::string service;
        std::string authority;
        bool succeeds;
        std::string uri;
        std::string reason;
    };
    // A token goes into the query, anonymous access leaves the address as it is, and an identity
    // server on plain http is refused. Script provides a discovery document in that last case too,
    // so the refusal comes from the address and not from a missing answer.
    const Case cases[] = {
        {"https://signal.example", "https://id.example", true, "wss://hub.example/sighub/qzr?id=1&access_token=tok-123",
         ""},
        {"https://signal.example", "", true, "wss://hub.example/sighub/qzr?id=1", ""},
        {"https://signal.example", "http://id.example", false, "",
         "Cannot get discovery doc from http://id.example ! The authority must be an https address"},
    };
    static_assert(HubAuthenticationProvider::IsPreAuthRequired());
    for (const Case& c : cases) {
        backchannel->Answers.clear();
        Script(c.service, c.authority);
        // Without a clock the connection uses the system time, and a token of 3600 seconds easily
        // lasts through the test.
        auto connection = std::make_shared<IdentityServiceConnection>("signaling-api", "s3cret", "tav_api",
                                                                      c.service, 6, backchannel, log);
        // Each callback fills its own variable, so the checks below show that exactly one of them
        // ran. Both are captured by reference, and Run waits for the routine before they are read.
        std::optional<HubAuthenticationProvider> provider;
        std::optional<std::string> reason;
        Run(HubAuthenticationProvider::StartAuthentication(
            connection, [&](HubAuthenticationProvider p) { provider = p; },
            [&](std::string r) { reason = std::move(r); }));
        ASSERT_EQ(provider.has_value(), c.succeeds) << c.authority;
        ASSERT_EQ(reason.has_value(), !c.succeeds) << c.authority;
        if (provider) {
            EXPECT_EQ(provider->PrepareUri("wss://hub.example/sighub/qzr?id=1"), c.uri) << c.authority;
        } else {
            EXPECT_EQ(*reason, c.reason);
        }
    }
}

TEST_F(IdentityServiceConnectionTest,
       TokensGoOnlyToHttpsOrLoopbackServicesAndAnEmptyAuthorityMeansAnonymous) {
    struct Case {
        std::string service;
        std::string authority;
        bool token;
        bool anonymous;
        std::string error;
    };
    // The service and the identity server are judged separately. Plain http passes for both on
    // loopback addresses and for neither elsewhere, except that a service which allows anonymous
    // access needs no token and so works over plain http.
    const Case cases[] = {
        {"https://signal.example", "https://id.example", true, false, ""},
        {"http://127.0.0.1:9000", "http://127.0.0.1:9001", true, false, ""},
        {"http://signal.example", "https://id.example", false, false,
         "The signalling service http://signal.example is no https address; a token is only fetched for and "
         "sent "
         "to https services"},
        {"https://signal.example", "http://id.example", false, false,
         "Cannot get discovery doc from http://id.example ! The authority must be an https address"},
        {"http://signal.example", "", false, true, ""},
    };
    for (const Case& c : cases) {
        backchannel->Answers.clear();
        // Cleared for each case, so the search for the credential below covers this case's
        // requests alone.
        backchannel->Asked.clear();
        Script(c.service, c.authority);
        IdentityServiceConnection connection("signaling-api", "s3cret", "tav_api", c.service, 6, backchannel,
                                             log);
        const auto token = Fetch(connection);
        EXPECT_EQ(token.has_value(), c.token) << c.service;
        EXPECT_EQ(connection.AllowAnonymous(), c.anonymous) << c.service;
        // Anonymous access counts as valid although the fetch returned no token.
        EXPECT_EQ(connection.HasValidToken(), c.token || c.anonymous) << c.service;
        EXPECT_EQ(connection.LastError(), c.error) << c.service;
        // Where no token was obtained, the credential must not have left either, in an address or
        // in a body.
        if (!c.token) {
            for (const auto& asked : backchannel->Asked) {
                EXPECT_EQ(asked.find("s3cret"), std::string::npos) << c.service;
            }
        }
    }
    EXPECT_TRUE(IsSafeForTokens("wss://h/x"));
    // User information, brackets and port all have to be removed before the host "::1" is
    // recognised.
    EXPECT_TRUE(IsSafeForTokens("http://user@[::1]:8080/x"));
    // A host name that merely begins with a loopback address is not loopback.
    EXPECT_FALSE(IsSafeForTokens("http://127.0.0.1.example/x"));
    // Other schemes are refused even for this machine.
    EXPECT_FALSE(IsSafeForTokens("ftp://127.0.0.1/x"));
}

}  // namespace
}  // namespace qzr::remote::signalling
