/*
 * Drives sign-ins against a real OpenID provider, with a loopback web server as the package host
 * that accepts bearer tokens. The usual path sets a configuration on the manager, starts a login
 * request, catches the address a browser would open, lets a simulated user sign in there and hands
 * the redirect's query to the static FinishAuth. Routines move on as the environment runs frames,
 * so a test pumps frames before it looks at a result. The last two tests leave the manager out and
 * run OidcClient directly with substitute browsers and backchannels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/json/OrderedJson.h"
#include "platform/auth/AppAuthClient.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/auth/BackchannelHandler.h"
#include "platform/auth/IdTokenValidator.h"
#include "platform/auth/OidcCrypto.h"
#include "platform/download/FileDownloader.h"
#include "shared/crypto/Base64.h"
#include "testing/platform/LoopbackHttpServer.h"
#include "testing/platform/OpenIdProvider.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::platform {
namespace {

using testing::FakeResponse;
using testing::OpenIdProvider;
using testing::RecordedRequest;

// A package host that lets a request in only with a bearer token the provider says is active.
FakeResponse CheckBearer(const std::string& issuer, const RecordedRequest& request) {
    // The scheme and its space are 7 characters, so a header with nothing after them fails the
    // size test and gets the 401 at the end without a question to the provider. A missing header
    // is read as empty text and ends the same way.
    const std::string header = request.Header("Authorization").value_or("");
    if (header.rfind("Bearer ", 0) == 0 && header.size() > 7) {
        const std::string basic = shared::Base64::Encode(std::string(OpenIdProvider::IntrospectionClient) +
                                                         ":" + OpenIdProvider::IntrospectionSecret);
        // The provider is asked on each request and its answer is not kept, so a token revoked
        // between two requests is refused on the second.
        auto answer = testing::HttpPostForm(issuer + "/token/introspection", {{"token", header.substr(7)}},
                                            {{"Authorization", "Basic " + basic}});
        // With exceptions switched off, a malformed body parses to a discarded value. That is no
        // object, so it leads to the 401 instead of throwing inside the server's handler.
        auto json = nlohmann::json::parse(answer.Body, nullptr, false);
        if (answer.Status == 200 && json.is_object() && json.value("active", false)) {
            // The body names the token's subject, which lets a test tell whose token arrived:
            // subject "bo" gives "model of bo".
            return {200, "model of " + json.value("sub", std::string()), "application/octet-stream"};
        }
    }
    return {401, "", "text/plain", {{"WWW-Authenticate", "Bearer"}}};
}

// Gives a test a running provider, a package host and an opener that records addresses instead of
// showing pages. `opened` and `messages` keep growing through a test, so a second login needs them
// cleared first. `env` is declared before `manager` and therefore outlives it on destruction.
class OidcLoginPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here keeps the test body from running without a provider. TearDown still runs
        // after a skip, so it touches just the static hooks.
        if (!OpenIdProvider::Available()) {
            GTEST_SKIP() << "the OpenID provider is not installed (scripts/setup)";
        }
        StartProvider(3600);
        NativeBrowser::SetOpener([this](const std::string& url) { opened.push_back(url); });
    }
    void TearDown() override {
        // The hooks are static and outlive the fixture. The opener holds `this`, so a login
        // started after this test would otherwise write into a destroyed `opened`.
        NativeBrowser::SetOpener(nullptr);
        NativeBrowser::SetBrowserWaitingForResolve(nullptr);
    }

    void StartProvider(int accessTokenSeconds) {
        // A test may call this again for another token lifetime. Provider and host are both
        // replaced, so Config() and Domain() have to be read afterwards.
        provider = std::make_unique<OpenIdProvider>(accessTokenSeconds);
        ASSERT_TRUE(provider->Running()) << provider->Error();
        const std::string issuer = provider->Issuer();
        // The issuer is captured by value, so the host does not depend on the provider object,
        // which a test may destroy or replace.
        host = std::make_unique<testing::LoopbackHttpServer>(
            [issuer](const RecordedRequest& r) { return CheckBearer(issuer, r); });
    }

    AuthenticationConfigurationModel Config() const {
        AuthenticationConfigurationModel config;
        OpenIdConnectModel oidc;
        oidc.Authority = provider->Issuer();
        oidc.ClientId = OpenIdProvider::ClientId;
        oidc.Scope = "openid profile";
        oidc.RedirectUri = OpenIdProvider::RedirectUri;
        oidc.PostLogoutRedirectUri = OpenIdProvider::RedirectUri;
        config.Oidc = oidc;
        return config;
    }

    // The closing slash matters: tests append relative paths such as "Data/projectInfo.bytes"
    // straight to it.
    std::string Domain() const { return host->BaseUrl() + "/plant/"; }

    // Starts the package's login request and waits until the browser would open.
    std::shared_ptr<FileDownloader> StartLogin() {
        // The wait ends as soon as `opened` holds something, so an address left from an earlier
        // login would end it at once. The request is still unfinished on return; it completes
        // after FinishAuth has been given an answer and more frames have run.
        auto downloader = std::make_shared<FileDownloader>(env.Handlers(), nullptr, nullptr, &manager);
        downloader->LoginDomain(
            Domain(), Domain() + "Data/authenticationCheck.bytes",
            [this](const std::string& text, bool error) { messages.emplace_back(text, error); });
        EXPECT_TRUE(env.RunUntil([&] { return !opened.empty(); })) << "the browser was never opened";
        return downloader;
    }

    // Plays the user in the browser and returns the query of the redirect the provider ends with.
    std::string SignInInBrowser(const std::string& user = "ann") {
        // The newest address is used. A redirect "x?code=a&state=b" gives "code=a&state=b";
        // without a '?' npos + 1 wraps to 0 and the whole text comes back. EXPECT is used because
        // ASSERT works just in functions that return void, so a failed sign-in goes on with empty
        // text.
        auto redirect = browser.Login(opened.back(), OpenIdProvider::RedirectUri, user, "any");
        EXPECT_TRUE(redirect) << browser.Error();
        return redirect ? redirect->substr(redirect->find('?') + 1) : std::string();
    }

    std::shared_ptr<FileDownloader> Get(const std::string& relative) {
        // The request goes through the same manager as the login, so it gets the domain's headers
        // without the test handing it a token.
        auto downloader = std::make_shared<FileDownloader>(env.Handlers(), nullptr, nullptr, &manager);
        downloader->Init(Domain() + relative);
        EXPECT_TRUE(env.RunUntil([&] { return downloader->IsDone(); }));
        return downloader;
    }

    std::shared_ptr<AppAuthClient> Handler() {
        // The cast gives null for a client of another type, just as for an absent entry or client,
        // so callers assert on the result before they use it.
        auto entry = manager.GetDomainEntry(Domain());
        return entry ? std::dynamic_pointer_cast<AppAuthClient>(entry->OidcClient()) : nullptr;
    }

    bool HasMessage(const std::string& text, bool error) const {
        // The whole list is searched, so a test depends neither on the order of the messages nor
        // on how many there are.
        for (const auto& m : messages) {
            if (m.first == text && m.second == error)
                return true;
        }
        return false;
    }

    testing::RequestTestEnvironment env;
    std::unique_ptr<OpenIdProvider> provider;
    std::unique_ptr<testing::LoopbackHttpServer> host;
    AuthenticationManager manager{nullptr};
    std::vector<std::string> opened;
    std::vector<std::pair<std::string, bool>> messages;
    testing::TestBrowser browser;
};

TEST_F(OidcLoginPeerTest, FullLoginCarriesTheBearerTokenUntilTheSessionEnds) {
    manager.SetConfig(Domain(), Config());
    auto login = StartLogin();
    ASSERT_EQ(opened.size(), 1u);
    const std::string& start = opened[0];
    // These parameters tie the later steps to this login: the challenge binds the code to the
    // verifier the client keeps, the nonce binds the identity token and the state binds the
    // redirect.
    EXPECT_NE(start.find("code_challenge_method=S256"), std::string::npos);
    EXPECT_NE(start.find("nonce="), std::string::npos);
    EXPECT_NE(start.find("state="), std::string::npos);

    // FinishAuth tells whether a waiting login took the redirect. The exchange of the code for
    // tokens takes further frames, hence the wait after it.
    EXPECT_TRUE(AuthenticationManager::FinishAuth(SignInInBrowser()));
    ASSERT_TRUE(env.RunUntil([&] { return login->IsDone(); }));
    EXPECT_EQ(login->ResponseCode(), 200);
    EXPECT_TRUE(HasMessage("Waiting for external authentication...", false));
    EXPECT_TRUE(HasMessage("Logged in", false));

    auto handler = Handler();
    ASSERT_TRUE(handler);
    EXPECT_FALSE(handler->IsError());
    EXPECT_EQ(handler->GetUserName(), "Operator ann");
    EXPECT_EQ(handler->Result()->Claims.value("sub", std::string()), "ann");
    const std::string token = *handler->AccessToken();
    EXPECT_EQ(manager.GetDomainEntry(Domain())->Headers().at("Authorization"), "Bearer " + token);
    // The log shows how long the tokens are, never what they are.
    EXPECT_TRUE(env.Log->Contains("AppAuthClient::AccessToken: " + std::to_string(token.size())));
    EXPECT_TRUE(env.Log->Contains("AppAuthClient::Signed in."));
    EXPECT_FALSE(env.Log->Contains(token));
    EXPECT_FALSE(env.Log->Contains(*handler->RefreshToken()));
    EXPECT_FALSE(env.Log->Contains(handler->Result()->IdentityToken));
    // The refresh waits until a minute before the token expires.
    ASSERT_TRUE(handler->LastRefreshDelay());
    // A lifetime of 3600 less 60 gives 3540; the tolerance of 5 allows for seconds that pass
    // before the refresh is scheduled.
    EXPECT_NEAR(*handler->LastRefreshDelay(), 3540, 5);

    auto file = Get("Data/projectInfo.bytes");
    EXPECT_EQ(file->ResponseCode(), 200);
    EXPECT_EQ(file->Text(), "model of ann");

    auto ended = std::make_shared<bool>(false);
    // Emptied so that the wait ends on the logout page and not on the login address still in the
    // list.
    opened.clear();
    env.Executor.StartRoutine(handler->LogoutAsync(ended));
    ASSERT_TRUE(env.RunUntil([&] { return !opened.empty(); }));
    EXPECT_NE(opened[0].find("/session/end?id_token_hint="), std::string::npos);
    // The same browser that signed in, so the provider finds the session it ends.
    EXPECT_TRUE(browser.Logout(opened[0])) << browser.Error();
    // The test runs no more frames once the page has opened, so the flag has to be set by the same
    // run that opened it: the logout does not wait for the user's side.
    EXPECT_TRUE(*ended);
    // The browser session held the only grant: ending it revokes the tokens, and the host refuses them.
    auto refused = Get("Data/projectInfo.bytes");
    EXPECT_EQ(refused->ResponseCode(), 401);
}

TEST_F(OidcLoginPeerTest, RefreshBeforeExpiryGetsNewTokensThatTheHostAccepts) {
    // Replaces the provider from SetUp, so it comes before Config() and Domain() are read. 66
    // seconds less the 60 kept in reserve leave about 6 until the first refresh.
    StartProvider(66);
    manager.SetConfig(Domain(), Config());
    auto login = StartLogin();
    AuthenticationManager::FinishAuth(SignInInBrowser("bo"));
    ASSERT_TRUE(env.RunUntil([&] { return login->IsDone(); }));
    auto handler = Handler();
    ASSERT_TRUE(handler && handler->AccessToken());
    // Copies, because a refresh replaces both values in the handler. If one has already run, these
    // are its tokens and the wait further down sees the next.
    const std::string first = *handler->AccessToken();
    const std::string firstRefresh = *handler->RefreshToken();
    // Frames run faster than the clock here, so the refresh may already have run: the login's own line
    // tells the lifetime it scheduled from.
    EXPECT_TRUE(env.Log->Contains("AppAuthClient::ExpiresInSeconds: 6"));

    // The token is optional and a refused refresh clears it, so it is tested before it is
    // compared; in that case the wait runs out instead of dereferencing nothing.
    ASSERT_TRUE(env.RunUntil([&] { return handler->AccessToken() && *handler->AccessToken() != first; }));
    EXPECT_TRUE(env.Log->Contains("] - Refreshing AccessToken"));
    EXPECT_NE(*handler->RefreshToken(), firstRefresh);
    // Compared directly, since the host would go on accepting the old token while it lives and a
    // stale header would not show in a response.
    EXPECT_EQ(manager.GetDomainEntry(Domain())->Headers().at("Authorization"),
              "Bearer " + *handler->AccessToken());
    // A lifetime this short would refresh again at once: the next one waits the minimum instead.
    EXPECT_NEAR(*handler->LastRefreshDelay(), AppAuthClient::MinimumRefreshDelaySeconds, 1);
    EXPECT_EQ(Get("Data/projectInfo.bytes")->Text(), "model of bo");
}

TEST_F(OidcLoginPeerTest, ForeignRedirectsAreRefusedAndACancelledBrowserEndsTheLogin) {
    manager.SetConfig(Domain(), Config());
    auto first = StartLogin();
    const std::string firstAnswer = SignInInBrowser();
    ASSERT_TRUE(AuthenticationManager::FinishAuth(firstAnswer));
    ASSERT_TRUE(env.RunUntil([&] { return first->IsDone(); }));
    // No login waits now: a redirect is not taken.
    EXPECT_FALSE(AuthenticationManager::FinishAuth(firstAnswer));

    // Cleared so that the messages checked at the end belong to the second login, and so that
    // StartLogin waits for that login's page.
    messages.clear();
    opened.clear();
    // As after a logout: the domain holds no login any more.
    manager.GetDomainEntry(Domain())->SetOidcClient(nullptr);
    auto second = StartLogin();
    // The old answer is replayed, then one with a made-up state: the login keeps waiting for its own.
    EXPECT_FALSE(AuthenticationManager::FinishAuth(firstAnswer));
    // Neither answer carries the state of the login now waiting: the replayed one has the state of
    // the first login, this one an invented one.
    EXPECT_FALSE(AuthenticationManager::FinishAuth("code=stolen&state=guess"));
    // These frames give the routine the chance to react, so the next check shows that it still
    // waits and not merely that it has not run yet.
    env.Frames.RunFrames(5);
    EXPECT_FALSE(second->IsDone());
    // The user closes the wait box.
    EXPECT_TRUE(AuthenticationManager::FinishAuth(std::nullopt));
    ASSERT_TRUE(env.RunUntil([&] { return second->IsDone(); }));
    EXPECT_EQ(second->ResponseCode(), 401);
    EXPECT_TRUE(HasMessage("External authentication error\nMissing authorization code", true));
    // An entry without a client is the state from which the second login could start above, so a
    // cancelled login can be followed by another.
    EXPECT_FALSE(manager.GetDomainEntry(Domain())->OidcClient());
    // The scheme stays with an empty token behind it. Those are 7 characters, so the host's size
    // test fails, which fits the 401 above.
    EXPECT_EQ(manager.GetDomainEntry(Domain())->Headers().at("Authorization"), "Bearer ");
}

TEST_F(OidcLoginPeerTest, TheProvidersIdentityTokenIsRefusedWhenTamperedOrOutOfPlace) {
    manager.SetConfig(Domain(), Config());
    auto login = StartLogin();
    AuthenticationManager::FinishAuth(SignInInBrowser());
    ASSERT_TRUE(env.RunUntil([&] { return login->IsDone(); }));
    auto handler = Handler();
    ASSERT_TRUE(handler);
    const std::string token = handler->Result()->IdentityToken;
    // Fetched straight from the provider and not through the client, so that the validator is
    // tried on its own.
    const auto keys = core::OrderedJson::parse(testing::HttpGet(provider->Issuer() + "/jwks").Body);
    // Cuts out the claims between the first and the last dot. In "h.p.s" the dots are at 1 and 3,
    // so the slice starts at 2 and is 3 - 1 - 1 = 1 long: "p".
    const auto claims = nlohmann::json::parse(*OidcCrypto::Base64UrlDecode(
        token.substr(token.find('.') + 1, token.rfind('.') - token.find('.') - 1)));

    IdTokenValidator valid;
    valid.Issuer = provider->Issuer();
    valid.ClientId = OpenIdProvider::ClientId;
    valid.Nonce = claims.at("nonce").get<std::string>();
    // The control case: the unchanged token passes, so a refusal below comes from the one thing
    // its case changes.
    EXPECT_EQ(valid.Validate(token, keys).value("sub", std::string()), "ann");

    auto tamperedClaims = claims;
    tamperedClaims["sub"] = "mallory";
    // Header and signature stay as the provider wrote them. The signature covers the text of
    // header and claims together, so it no longer fits once the claims differ.
    const std::string tampered = token.substr(0, token.find('.') + 1) +
                                 OidcCrypto::Base64UrlEncode(tamperedClaims.dump()) +
                                 token.substr(token.rfind('.'));
    struct Case {
        const char* name;
        std::string token;
        IdTokenValidator validator;
        // A fragment the error text has to contain; it ties a refusal to its reason, where a bare
        // exception could come from some other check.
        const char* message;
    };
    IdTokenValidator otherClient = valid;
    otherClient.ClientId = "another-app";
    IdTokenValidator otherNonce = valid;
    otherNonce.Nonce = "another-login";
    IdTokenValidator later = valid;
    // The validator's clock is moved and the token left alone, because a changed expiry in the
    // token would also break its signature.
    later.Now = std::chrono::system_clock::now() + std::chrono::hours(2);
    IdTokenValidator otherIssuer = valid;
    otherIssuer.Issuer = "https://login.example.com";
    const Case cases[] = {
        {"tampered claims", tampered, valid, "signature is not valid"},
        {"wrong audience", token, otherClient, "issued for another client"},
        {"wrong nonce", token, otherNonce, "nonce mismatch"},
        {"expired", token, later, "has expired"},
        {"other issuer", token, otherIssuer, "another issuer"},
    };
    for (const Case& c : cases) {
        try {
            // A token that passes reaches ADD_FAILURE, which records the case and lets the loop go
            // on. An exception of another type is not caught here and fails the test.
            c.validator.Validate(c.token, keys);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const TokenValidationError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
            // The reason for a refusal may end up in a log, so it must not quote the token.
            EXPECT_EQ(std::string(e.what()).find(token), std::string::npos);
        }
    }
}

// The flag is set once the inner routine has ended. `done` points to a variable of the caller, who
// has to wait for it before returning and set it back to false before using it for another
// routine.
core::Routine RunThenFlag(core::Routine routine, bool* done) {
    co_yield std::move(routine);
    *done = true;
}

// Stands in for a user who has already answered: it is neither waiting nor cancelled from the
// first look, so code that polls it can take the name and password at once.
class AcceptingDialog : public IBasicAuthenticationDialog {
public:
    bool IsWaitingForInput() const override { return false; }
    void SetWaitingForInput() override {}
    bool IsCanceled() const override { return false; }
    std::string UserName() const override { return "ann"; }
    std::string Password() const override { return "pw"; }
    bool Remember() const override { return false; }
    void PlayFailedAnimation() override {}
    void Close() override {}
};

// Signs in to several servers through one manager and then reads what they received, because a
// header sent to the wrong domain need not show in the response codes.
TEST_F(OidcLoginPeerTest, SeveralDomainsLogInInTheirOrderAndEachRequestCarriesOnlyItsOwnDomainsCredentials) {
    const std::string basic = "Basic " + shared::Base64::Encode(std::string("ann:pw"));
    testing::LoopbackHttpServer package([&](const RecordedRequest& r) -> FakeResponse {
        if (r.Header("Authorization") == basic)
            return {200, "package", "application/octet-stream"};
        return {401, "", "text/plain", {{"WWW-Authenticate", "Basic realm=\"plant\""}}};
    });
    testing::LoopbackHttpServer camera([](const RecordedRequest& r) -> FakeResponse {
        if (r.Method == "POST" && r.Path == "/cam/api/authorize") {
            // The quote in the user name is there to test escaping. Written unescaped it would end
            // the JSON text early, the parse would give a discarded value and the answer would be
            // 400 instead of the tokens.
            auto body = nlohmann::json::parse(r.Body, nullptr, false);
            if (body.is_object() && body.value("grant_type", "") == "password" &&
                body.value("application", "") == "viewer" && body.value("username", "") == "o\"neil" &&
                body.value("password", "") == "cam-pw") {
                return {200, R"({"access_token":"cam-token","refresh_token":"cam-refresh","scope":"x"})"};
            }
            return {400, "{}"};
        }
        return r.Header("Authorization") == "Bearer cam-token" ? FakeResponse{200, "{}"}
                                                               : FakeResponse{401, ""};
    });
    testing::LoopbackHttpServer isolation([](const RecordedRequest& r) -> FakeResponse {
        // Both headers are required, so losing either of the two set on the entry turns the 200
        // into a 403.
        return r.Header("Token") == "t1" && r.Header("X-Api-Key") == "k1" ? FakeResponse{200, "[]"}
                                                                          : FakeResponse{403, ""};
    });
    manager.SetDialogFactory([](const auto&, bool, const std::string&, const std::string&) {
        return std::make_shared<AcceptingDialog>();
    });
    auto fetch = [&](const std::string& url) {
        auto d = std::make_shared<FileDownloader>(env.Handlers(), nullptr, nullptr, &manager);
        d->Init(url);
        EXPECT_TRUE(env.RunUntil([&] { return d->IsDone(); }));
        // The status is enough, because the servers above answer 200 just for the right
        // credentials.
        return d->ResponseCode();
    };

    // 1. The model package: its configuration, then the login probe, answered by the credentials dialog.
    AuthenticationConfigurationModel packageConfig;
    packageConfig.Basic = BasicConfigurationModel{false};
    const std::string packageDomain = package.BaseUrl() + "/plant/";
    manager.ResetDomain(packageDomain);
    manager.SetConfig(packageDomain, packageConfig);
    auto probe = std::make_shared<FileDownloader>(env.Handlers(), nullptr, nullptr, &manager);
    // No message callback is given, as this sign-in is judged by its status. The dialog factory
    // has to be set by now, since the dialog supplies the name and password.
    probe->LoginDomain(packageDomain, packageDomain + "Data/authenticationCheck.bytes", {});
    ASSERT_TRUE(env.RunUntil([&] { return probe->IsDone(); }));
    EXPECT_EQ(probe->ResponseCode(), 200);

    // 2. The workflow server: a configuration made in code, then a login request of its identity path.
    const std::string workflow = host->BaseUrl() + "/plant/workflow/";
    manager.SetConfig(Domain(), Config());
    auto identity = std::make_shared<FileDownloader>(env.Handlers(), nullptr, nullptr, &manager);
    // The login is for the parent "/plant/" while the requested address lies deeper, at
    // "/plant/workflow/identity", so the domain's token has to reach the paths below it.
    identity->LoginDomain(Domain(), workflow + "identity", {});
    // The basic login went through the dialog and opened no page, so the first address in the list
    // belongs to this login.
    ASSERT_TRUE(env.RunUntil([&] { return !opened.empty(); }));
    AuthenticationManager::FinishAuth(SignInInBrowser("wf"));
    ASSERT_TRUE(env.RunUntil([&] { return identity->IsDone(); }));
    EXPECT_EQ(identity->ResponseCode(), 200);

    // 3. The site camera service: its password grant, then its requests carry the bearer token.
    bool done = false;
    env.Executor.StartRoutine(RunThenFlag(
        manager.TryZuviverOruzizLoginResourceOwnerGrant(camera.BaseUrl() + "/cam/api", "o\"neil", "cam-pw"),
        &done));
    ASSERT_TRUE(env.RunUntil([&] { return done; }));
    // The grant was given an address ending in "/cam/api", yet an entry is found for the level
    // above it, "/cam/".
    EXPECT_TRUE(manager.GetDomainEntry(camera.BaseUrl() + "/cam/"));
    EXPECT_EQ(fetch(camera.BaseUrl() + "/cam/api/account"), 200);
    EXPECT_FALSE(env.Log->Contains("cam-pw"));

    // 4. The isolation-plan service: two fixed headers on its entry.
    auto plan = manager.InitEntry(isolation.BaseUrl() + "/plan/");
    SetHeader(plan->Headers(), "Token", "t1");
    SetHeader(plan->Headers(), "X-Api-Key", "k1");
    EXPECT_EQ(fetch(isolation.BaseUrl() + "/plan/points"), 200);

    // 5. Isolation points: basic credentials for one file, the password not remembered.
    auto points = manager.InitEntry(package.BaseUrl() + "/points/file.json");
    // This entry is for a single file on the server that also holds the package, so two entries of
    // one server keep their credentials side by side.
    manager.SetBasicAuthCredentials(points, NetworkCredential{"ann", "pw"}, false);
    EXPECT_EQ(fetch(package.BaseUrl() + "/points/file.json"), 200);

    // Every domain got its own credentials and nothing of the others.
    for (const auto& r : package.Requests()) {
        // rfind from position 0 is a prefix test: it gives 0 when the header begins with the
        // scheme and npos otherwise. An absent header is read as empty text and passes too.
        EXPECT_NE(r.Header("Authorization").value_or("").rfind("Bearer", 0), 0u) << r.Path;
        EXPECT_FALSE(r.Header("X-Api-Key")) << r.Path;
    }
    for (const auto& r : camera.Requests()) {
        EXPECT_NE(r.Header("Authorization").value_or("").rfind("Basic", 0), 0u) << r.Path;
    }
    for (const auto& r : isolation.Requests()) {
        EXPECT_FALSE(r.Header("Authorization")) << r.Path;
    }
    const auto hostRequests = host->Requests();
    // Stops the test here, since back() on an empty list is undefined. That the identity request
    // is the last one shows that the steps after it sent nothing to this host.
    ASSERT_FALSE(hostRequests.empty());
    EXPECT_EQ(hostRequests.back().Path, "/plant/workflow/identity");
}

TEST_F(OidcLoginPeerTest, ARefreshTheProviderRefusesEndsTheSessionAndItsTokens) {
    manager.SetConfig(Domain(), Config());
    auto login = StartLogin();
    AuthenticationManager::FinishAuth(SignInInBrowser("cy"));
    ASSERT_TRUE(env.RunUntil([&] { return login->IsDone(); }));
    auto handler = Handler();
    ASSERT_TRUE(handler && handler->AccessToken() && handler->RefreshToken());
    const std::string access = *handler->AccessToken();

    // The provider revokes the refresh token: the next refresh is refused, the tokens go, and the
    // domain's requests no longer carry them.
    const auto discovery = nlohmann::json::parse(
        testing::HttpGet(provider->Issuer() + "/.well-known/openid-configuration").Body);
    // Sent directly to the provider, so the handler knows nothing of it and still holds the token
    // when its next refresh begins.
    const auto revoked = testing::HttpPostForm(discovery.at("revocation_endpoint").get<std::string>(),
                                               {{"token", *handler->RefreshToken()},
                                                {"token_type_hint", "refresh_token"},
                                                {"client_id", OpenIdProvider::ClientId}});
    ASSERT_EQ(revoked.Status, 200) << revoked.Body;
    int changes = 0;
    // Waiting for the event and not for the tokens to vanish shows that listeners hear of the
    // loss. The callback writes to a local variable, so the subscription is taken back before the
    // test ends.
    const auto token = handler->TokenChanged().Subscribe([&] { ++changes; });
    // A delay of 0 brings the refresh forward, which would otherwise wait 3540 seconds.
    handler->ScheduleRefresh(0);
    ASSERT_TRUE(env.RunUntil([&] { return changes > 0; }));
    handler->TokenChanged().Unsubscribe(token);
    EXPECT_FALSE(handler->AccessToken());
    EXPECT_FALSE(handler->RefreshToken());
    EXPECT_TRUE(handler->IsError());
    EXPECT_TRUE(env.Log->Contains("AppAuthClient::Refresh refused: "));
    EXPECT_EQ(manager.GetDomainEntry(Domain())->Headers().at("Authorization"), "Bearer ");
    // The header now holds the scheme alone, which the host turns away without asking the
    // provider. The 401 therefore does not depend on whether the old access token is still active.
    EXPECT_EQ(Get("Data/projectInfo.bytes")->ResponseCode(), 401);
    EXPECT_FALSE(env.Log->Contains(access)) << "no token reaches the log";
}

TEST_F(OidcLoginPeerTest, ARefreshThatCannotReachTheProviderIsTriedAgainLaterEachTimeLonger) {
    manager.SetConfig(Domain(), Config());
    auto login = StartLogin();
    AuthenticationManager::FinishAuth(SignInInBrowser("dee"));
    ASSERT_TRUE(env.RunUntil([&] { return login->IsDone(); }));
    auto handler = Handler();
    ASSERT_TRUE(handler && handler->AccessToken());
    const std::string access = *handler->AccessToken();
    // With the provider gone nobody answers, which is a failure on the way and not a refusal. The
    // login had to finish first.
    provider.reset();
    handler->ScheduleRefresh(0);
    // Each failed attempt schedules the next after twice the wait, up to the maximum; the frames here
    // run on a clock of their own, so the waits pass quickly.
    std::vector<double> waits;
    ASSERT_TRUE(env.RunUntil(
        [&] {
            const auto wait = handler->LastRefreshDelay();
            // The same wait is seen in many polls, so a value is added just when it differs from
            // the last one. Starting from the 0 scheduled above and a first retry of F, the list
            // grows to 0, F, 2F, 4F and the polling stops at four entries.
            if (wait && (waits.empty() || waits.back() != *wait)) {
                waits.push_back(*wait);
            }
            return waits.size() >= 4;
        },
        std::chrono::seconds(60)));
    // Exact comparison works here because doubling a floating-point number does not round it. The
    // list also relies on four times the first retry staying within the maximum wait.
    EXPECT_EQ(waits,
              (std::vector<double>{0, AppAuthClient::FirstRetrySeconds, 2 * AppAuthClient::FirstRetrySeconds,
                                   4 * AppAuthClient::FirstRetrySeconds}));
    EXPECT_EQ(handler->AccessToken(), access) << "the tokens stay until the provider says otherwise";
    // A failed attempt leaves the client signed in, whereas a refused refresh sets the error and
    // clears the tokens.
    EXPECT_FALSE(handler->IsError());
    EXPECT_TRUE(env.Log->Contains("AppAuthClient::Refresh failed: "));
}

// The key id in a token's header.
std::string KeyIdOf(const std::string& token) {
    // A header that does not decode, or that names no key, gives empty text. One that decodes to
    // something other than JSON makes the parse throw.
    const auto header = OidcCrypto::Base64UrlDecode(token.substr(0, token.find('.')));
    return header ? nlohmann::json::parse(*header).value("kid", std::string()) : std::string();
}

TEST_F(OidcLoginPeerTest, ARefreshSignedWithARotatedKeyLoadsTheProvidersKeysOnceMoreAndGoesOn) {
    std::random_device rd;
    // The file carries the provider's state over its restart. A random number in the name keeps
    // runs on one machine from sharing it.
    const std::filesystem::path state =
        std::filesystem::temp_directory_path() / ("qzr-provider-" + std::to_string(rd()) + ".json");
    provider = std::make_unique<OpenIdProvider>(3600, state.string());
    ASSERT_TRUE(provider->Running()) << provider->Error();
    const std::string issuer = provider->Issuer();
    // Built anew because the host from SetUp holds the issuer of the provider just replaced and
    // would ask that one about the tokens.
    host = std::make_unique<testing::LoopbackHttpServer>(
        [issuer](const RecordedRequest& r) { return CheckBearer(issuer, r); });
    manager.SetConfig(Domain(), Config());
    auto login = StartLogin();
    AuthenticationManager::FinishAuth(SignInInBrowser("eve"));
    ASSERT_TRUE(env.RunUntil([&] { return login->IsDone(); }));
    auto handler = Handler();
    ASSERT_TRUE(handler && handler->AccessToken());
    const std::string first = *handler->AccessToken();
    const std::string firstKey = KeyIdOf(handler->Result()->IdentityToken);

    // The provider starts again with a new signing key; its sessions and tokens live on.
    ASSERT_TRUE(provider->Restart()) << provider->Error();
    handler->ScheduleRefresh(0);
    // Ends on a lost token as well, so a refused refresh is reported below with its reason and not
    // by a wait that runs out.
    ASSERT_TRUE(env.RunUntil([&] { return !handler->AccessToken() || *handler->AccessToken() != first; }));
    EXPECT_FALSE(handler->IsError()) << handler->Error().value_or("");
    ASSERT_TRUE(handler->AccessToken());
    const std::string refreshedKey = KeyIdOf(handler->Result()->IdentityToken);
    // An empty id would differ from the first one too and let the next check pass without any new
    // key.
    EXPECT_FALSE(refreshedKey.empty());
    EXPECT_NE(refreshedKey, firstKey) << "the refreshed identity token is signed with the new key";
    EXPECT_EQ(Get("Data/projectInfo.bytes")->Text(), "model of eve");
    std::filesystem::remove(state);
}

// Passes every request to the provider except the user info, which it answers itself.
class DoctoredUserInfo final : public IBackchannel {
public:
    explicit DoctoredUserInfo(std::string body) : _body(std::move(body)) {}
    std::shared_ptr<Pending<BackchannelResponse>> SendAsync(BackchannelRequest request) override {
        if (request.Uri.ends_with("/me")) {
            // The answer is completed before it is handed back, so the client finds it done at its
            // first poll.
            auto answer = std::make_shared<Pending<BackchannelResponse>>();
            answer->Complete(BackchannelResponse{200, "OK", _body});
            return answer;
        }
        return _provider.SendAsync(std::move(request));
    }

private:
    std::string _body;
    BackchannelHandler _provider{false};
};

// The user in the browser, at once: signs in and hands back the redirect.
class SigningInBrowser final : public IOidcBrowser {
public:
    std::shared_ptr<Pending<BrowserResult>> InvokeAsync(const BrowserOptions& options) override {
        // A new browser object for each call, so one login does not build on the session of
        // another.
        testing::TestBrowser browser;
        auto redirect = browser.Login(options.StartUrl, options.EndUrl, "fay", "any");
        auto result = std::make_shared<Pending<BrowserResult>>();
        // Without a redirect the result is marked as failed, with an empty response and the
        // browser's error text for the client to report.
        result->Complete(BrowserResult{redirect.has_value(), redirect.value_or(""), browser.Error()});
        return result;
    }
    void OpenHidden(const std::string&) override {}
};

// Passes every request to the provider, but answers requests for the signing keys with a server error
// while told to.
class KeylessBackchannel final : public IBackchannel {
public:
    // Switched by the test while a client already holds this object: off for the login, which
    // needs the keys, and on for the refresh.
    bool FailKeys = false;
    std::shared_ptr<Pending<BackchannelResponse>> SendAsync(BackchannelRequest request) override {
        if (FailKeys && request.Uri.ends_with("/jwks")) {
            auto answer = std::make_shared<Pending<BackchannelResponse>>();
            // A 503 speaks of trouble that may pass, so the client has to report a failure to be
            // tried again and not a refused token.
            answer->Complete(BackchannelResponse{503, "Service Unavailable", ""});
            return answer;
        }
        return _provider.SendAsync(std::move(request));
    }

private:
    BackchannelHandler _provider{false};
};

TEST_F(OidcLoginPeerTest, ARefreshWhoseNewKeysCannotLoadKeepsTheRotatedRefreshTokenForTheNextAttempt) {
    std::random_device rd;
    const std::filesystem::path state =
        std::filesystem::temp_directory_path() / ("qzr-provider-" + std::to_string(rd()) + ".json");
    provider = std::make_unique<OpenIdProvider>(3600, state.string());
    ASSERT_TRUE(provider->Running()) << provider->Error();
    OidcClientOptions options;
    options.Settings = *Config().Oidc;
    options.Browser = std::make_shared<SigningInBrowser>();
    // Kept under its own type, because the options hold it as IBackchannel, which has no FailKeys.
    auto backchannel = std::make_shared<KeylessBackchannel>();
    options.Backchannel = backchannel;
    auto client = std::make_shared<OidcClient>(options);
    auto login = std::make_shared<LoginResult>();
    bool done = false;
    env.Executor.StartRoutine(RunThenFlag(client->Login({}, login), &done));
    ASSERT_TRUE(env.RunUntil([&] { return done; }));
    ASSERT_FALSE(login->IsError) << login->Error;

    // After a rotation of the signing key the provider answers the refresh, but its new key cannot be
    // loaded: the refresh fails as one that may pass, and hands back the refresh token the provider issued
    // in place of the one it spent.
    ASSERT_TRUE(provider->Restart()) << provider->Error();
    // Set after the login, which had to load the first keys. The refreshed identity token names a
    // key the client lacks, and loading the set once more now fails.
    backchannel->FailKeys = true;
    auto failed = std::make_shared<RefreshTokenResult>();
    // Reset, or the wait would end at once on the value the login left behind.
    done = false;
    env.Executor.StartRoutine(RunThenFlag(client->Refresh(login->RefreshToken, failed), &done));
    ASSERT_TRUE(env.RunUntil([&] { return done; }));
    EXPECT_TRUE(failed->IsError);
    EXPECT_FALSE(failed->IsRefused) << failed->Error;
    // Checked first, since empty text would also differ from the login's token and satisfy the
    // next line.
    ASSERT_FALSE(failed->RefreshToken.empty());
    EXPECT_NE(failed->RefreshToken, login->RefreshToken);

    // Once the keys load, the handed-back token refreshes; the spent one would not have.
    backchannel->FailKeys = false;
    auto refreshed = std::make_shared<RefreshTokenResult>();
    done = false;
    env.Executor.StartRoutine(RunThenFlag(client->Refresh(failed->RefreshToken, refreshed), &done));
    ASSERT_TRUE(env.RunUntil([&] { return done; }));
    EXPECT_FALSE(refreshed->IsError) << refreshed->Error;
    EXPECT_FALSE(refreshed->AccessToken.empty());
    // The spent token is sent last, because a provider may answer its reuse by ending the whole
    // grant, and the refresh with the newer token would then fail as well.
    auto spent = std::make_shared<RefreshTokenResult>();
    done = false;
    env.Executor.StartRoutine(RunThenFlag(client->Refresh(login->RefreshToken, spent), &done));
    ASSERT_TRUE(env.RunUntil([&] { return done; }));
    EXPECT_TRUE(spent->IsError && spent->IsRefused) << "the provider spends a refresh token it answered";
    std::filesystem::remove(state);
}

TEST_F(OidcLoginPeerTest, AUserInfoAnswerOfAnotherShapeAddsNothingAndTheLoginStands) {
    // The subject is of a wrong type, null, absent or another user's, or the answer is no JSON
    // object at all. OpenID Connect wants the subject of the user info to equal that of the
    // identity token, so none of these may be merged.
    const char* answers[] = {R"({"sub": 42, "name": "Mallory"})",
                             R"({"sub": ["fay"], "name": "Mallory"})",
                             R"({"sub": null})",
                             R"({"name": "Mallory"})",
                             R"([{"sub": "fay"}])",
                             R"("fay")",
                             "not json at all",
                             R"({"sub": "someone-else", "name": "Mallory"})"};
    for (const char* answer : answers) {
        OidcClientOptions options;
        options.Settings = *Config().Oidc;
        options.Browser = std::make_shared<SigningInBrowser>();
        options.Backchannel = std::make_shared<DoctoredUserInfo>(answer);
        // A new client for each answer, so that no discovery document or key set carries over from
        // the round before.
        auto client = std::make_shared<OidcClient>(options);
        auto result = std::make_shared<LoginResult>();
        bool done = false;
        env.Executor.StartRoutine(RunThenFlag(client->Login({}, result), &done));
        ASSERT_TRUE(env.RunUntil([&] { return done; })) << answer;
        EXPECT_FALSE(result->IsError) << answer << ": " << result->Error;
        EXPECT_EQ(result->Claims.value("sub", std::string()), "fay") << answer;
        // contains() comes first because operator[] on a non-const object would add a null "name"
        // to the claims.
        EXPECT_FALSE(result->Claims.contains("name") && result->Claims["name"] == "Mallory") << answer;
    }
    // The real answer is merged.
    OidcClientOptions options;
    options.Settings = *Config().Oidc;
    options.Browser = std::make_shared<SigningInBrowser>();
    // The provider's own answer brings the name in, so its absence in the loop comes from the
    // altered answers and not from claims that are not merged at all.
    options.Backchannel = std::make_shared<BackchannelHandler>(false);
    auto result = std::make_shared<LoginResult>();
    bool done = false;
    auto client = std::make_shared<OidcClient>(options);
    env.Executor.StartRoutine(RunThenFlag(client->Login({}, result), &done));
    ASSERT_TRUE(env.RunUntil([&] { return done; }));
    EXPECT_EQ(result->Claims.value("name", std::string()), "Operator fay");
}

}  // namespace
}  // namespace qzr::platform
