#include "platform/auth/AuthenticationDomain.h"

#include <gtest/gtest.h>

#include "core/jobs/ExecutionController.h"
#include "platform/auth/AuthenticationDomainRegistry.h"
#include "platform/auth/PackageAuthenticationConfiguration.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::platform {
namespace {

// A request that is answered when the test says so and then settles the gate as a downloader does.
class FakeRequest : public IDomainRequest {
public:
    FakeRequest(AuthenticationDomain& domain) : _domain(domain) {}
    core::Routine StartInternal() override {
        started = true;
        while (answer == 0) {
            co_yield nullptr;
        }
        if (answer != 401) {
            _domain.SetAuthIsPending(false);
        }
        finished = true;
    }
    void Cancel() override { canceled = true; }

    bool started = false;
    bool finished = false;
    bool canceled = false;
    int answer = 0;

private:
    AuthenticationDomain& _domain;
};

class FakeOidc : public IOidcHandler {
public:
    std::optional<std::string> AccessToken() const override { return token; }
    core::Event<>& TokenChanged() override { return changed; }
    bool IsError() const override { return false; }
    std::optional<std::string> Error() const override { return std::nullopt; }
    core::Routine LoginAsync() override { co_return; }
    void SetResultZuviverOruziz(const OidcAuthorizeResult& result) override { token = result.AccessToken; }
    std::optional<std::string> token;
    core::Event<> changed;
};

int CountStarted(const std::vector<std::shared_ptr<FakeRequest>>& requests) {
    int n = 0;
    for (const auto& r : requests)
        n += r->started ? 1 : 0;
    return n;
}

TEST(AuthenticationDomainTest, PendingDomainRunsOneRequestUntilTheFirstAnswerThatIsNot401) {
    core::ExecutionController executor;
    auto domain = std::make_shared<AuthenticationDomain>("https://h/p");
    std::vector<std::shared_ptr<FakeRequest>> requests;
    for (int i = 0; i < 10; ++i) {
        requests.push_back(std::make_shared<FakeRequest>(*domain));
        domain->EnqueueRequest(requests.back());
    }
    executor.Step();
    EXPECT_EQ(CountStarted(requests), 1);

    requests[0]->answer = 401;  // refused: the next one is tried, still alone
    executor.Step();
    executor.Step();
    EXPECT_TRUE(domain->AuthIsPending());
    EXPECT_EQ(CountStarted(requests), 2);

    requests[1]->answer = 200;
    executor.Step();
    EXPECT_FALSE(domain->AuthIsPending());
    EXPECT_EQ(CountStarted(requests), 10);  // all released in the same frame
    EXPECT_EQ(domain->QueuedRequestCount(), 0u);

    auto later = std::make_shared<FakeRequest>(*domain);
    domain->EnqueueRequest(later);
    EXPECT_TRUE(later->started);
}

TEST(AuthenticationDomainTest, CancelEndsEveryQueuedRequest) {
    core::ExecutionController executor;
    auto domain = std::make_shared<AuthenticationDomain>("https://h/p");
    auto first = std::make_shared<FakeRequest>(*domain);
    auto second = std::make_shared<FakeRequest>(*domain);
    auto third = std::make_shared<FakeRequest>(*domain);
    for (auto& r : {first, second, third})
        domain->EnqueueRequest(r);
    domain->CancelOutstandingRequests();
    EXPECT_FALSE(first->canceled);  // already running
    EXPECT_TRUE(second->canceled);
    EXPECT_TRUE(third->canceled);
    first->answer = 401;
    executor.Step();
    executor.Step();
    EXPECT_FALSE(second->started);
}

TEST(AuthenticationDomainTest, BearerHeaderFollowsTheTokenAndConfiguredHeadersWin) {
    AuthenticationDomain domain("https://h/p");
    auto oidc = std::make_shared<FakeOidc>();
    domain.SetOidcClient(oidc);
    EXPECT_EQ(domain.Headers().at("Authorization"), "Bearer ");
    oidc->token = "t1";
    oidc->changed();
    EXPECT_EQ(domain.Headers().at("authorization"), "Bearer t1");

    auto config = AuthenticationConfigurationModel::Parse(
        R"({"oidc":{"authorizationheaders":{"authorization":"Token abc","X-Extra":"1"}}})");
    domain.SetAuthConfig(config);
    domain.UpdateOidcHeader();
    EXPECT_EQ(domain.Headers().size(), 2u);
    EXPECT_EQ(domain.Headers().at("Authorization"), "Token abc");
    EXPECT_EQ(domain.Headers().at("x-extra"), "1");

    domain.SetOidcClient(nullptr);
    oidc->token = "t2";
    oidc->changed();  // no longer listened to
    EXPECT_EQ(domain.Headers().at("Authorization"), "Token abc");
}

TEST(AuthenticationConfigurationTest, KeysMatchInAnyCaseAndTheSecretStaysOutOfLogForm) {
    auto config = AuthenticationConfigurationModel::Parse(
        R"({"BASIC":{"remember":true},"Oidc":{"Authority":"https://id","CLIENTSECRET":"s","EnableLog":true,)"
        R"("Flow":"code","Unknown":1}})");
    ASSERT_TRUE(config.Basic);
    EXPECT_TRUE(config.Basic->Remember);
    ASSERT_TRUE(config.Oidc);
    EXPECT_EQ(config.Oidc->ClientSecret, "s");
    EXPECT_TRUE(config.Oidc->EnableLog);
    EXPECT_EQ(config.Oidc->ClientOptions.size(), 1u);
    EXPECT_EQ(config.ToJsonText(false).find("\"s\""), std::string::npos);
    auto back = AuthenticationConfigurationModel::Parse(config.ToJsonText());
    EXPECT_EQ(back.Oidc->ClientSecret, "s");
    EXPECT_EQ(back.Oidc->ClientOptions, config.Oidc->ClientOptions);
    // The log form names the addresses without their user info; the stored form keeps them.
    config.Oidc->Authority = "https://ann:pw@id/realm";
    config.Oidc->RedirectUri = "https://id/cb?client_secret=s2";
    EXPECT_EQ(config.ToJsonText(false).find("pw@"), std::string::npos);
    EXPECT_EQ(config.ToJsonText(false).find("s2"), std::string::npos);
    EXPECT_EQ(AuthenticationConfigurationModel::Parse(config.ToJsonText()).Oidc->Authority,
              "https://ann:pw@id/realm");

    auto basicOnly = AuthenticationConfigurationModel::Parse(R"({"Basic":{"Remember":true}})");
    EXPECT_FALSE(basicOnly.Oidc);
}

TEST(AuthenticationConfigurationTest, PackageConfigurationsConfigureOnlyTheirOwnPartOfAServer) {
    testing::ScopedLogCapture log;
    EXPECT_FALSE(PackageAuthenticationConfiguration::Parse("{oops", "Data/authenticationConfig.json"));
    EXPECT_EQ(log->Count(core::LogLevel::Error, "[Data/authenticationConfig.json] - Parsing content failed"),
              1);

    const std::string package = "https://plant.example.com/site/model/";
    AuthenticationConfigurationModel config;
    EXPECT_EQ(PackageAuthenticationConfiguration::DomainKey(config, package), package);
    config.AuthenticationDomain = "https://plant.example.com/site";
    EXPECT_EQ(PackageAuthenticationConfiguration::DomainKey(config, package),
              "https://plant.example.com/site");
    for (const char* foreign : {"https://plant.example.com/si", "https://other.example.com/",
                                "https://plant.example.com/site/model/deeper", "example.com"}) {
        log->Clear();
        config.AuthenticationDomain = foreign;
        EXPECT_EQ(PackageAuthenticationConfiguration::DomainKey(config, package), package) << foreign;
        EXPECT_EQ(log->Count(core::LogLevel::Error, "needs to be a subdomain of [" + package + "]"), 1);
    }
}

TEST(AuthenticationDomainRegistryTest, TheDeepestCoveringDomainWins) {
    AuthenticationDomainRegistry registry;
    auto server = registry.InitEntry("https://h");
    auto site = registry.InitEntry("https://h/site/");
    registry.InitEntry("https://h/site-b");
    EXPECT_EQ(registry.InitEntry("https://h"), server);
    EXPECT_EQ(registry.GetDomainEntry("https://h/site/x"), site);
    EXPECT_EQ(registry.GetDomainEntry("https://h/site-c/x"), server);
    EXPECT_EQ(registry.GetDomainEntry("https://h.evil/site/x"), nullptr);
    registry.ResetDomain("https://h/site/");
    EXPECT_EQ(registry.GetDomainEntry("https://h/site/x"), server);
}

}  // namespace
}  // namespace qzr::platform
