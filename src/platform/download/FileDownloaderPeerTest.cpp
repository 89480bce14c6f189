#include "platform/download/FileDownloader.h"

#include <gtest/gtest.h>

#include "platform/auth/AppAuthClient.h"
#include "platform/auth/AuthenticationDomainRegistry.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/cache/FileCacheManager.h"
#include "testing/core/NginxServer.h"
#include "testing/platform/LoopbackHttpServer.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::platform {
namespace {

constexpr const char* Locations = R"(
    location /protected/ { auth_basic "plant"; auth_basic_user_file {prefix}/htpasswd; }
)";

struct Lookup {
    std::string content;
};

class ScriptedDialog : public IBasicAuthenticationDialog {
public:
    bool IsWaitingForInput() const override { return waiting; }
    void SetWaitingForInput() override { waiting = true; }
    bool IsCanceled() const override { return false; }
    std::string UserName() const override { return "ann"; }
    std::string Password() const override { return password; }
    bool Remember() const override { return false; }
    void PlayFailedAnimation() override { ++shakes; }
    void Close() override { closed = true; }
    bool waiting = true;
    bool closed = false;
    int shakes = 0;
    std::string password;
};

int CountLines(const std::string& log, const std::string& part) {
    int count = 0;
    for (std::size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
        ++count;
    return count;
}

class FileDownloaderPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::NginxServer::Available()) {
            GTEST_SKIP() << "nginx is not installed";
        }
        server = std::make_unique<testing::NginxServer>(Locations);
        ASSERT_TRUE(server->Running()) << server->Error();
        FileCacheManager::Reset();
    }
    void TearDown() override { FileCacheManager::Reset(); }

    std::unique_ptr<testing::NginxServer> server;
    testing::RequestTestEnvironment env;
    AuthenticationDomainRegistry registry;
};

TEST_F(FileDownloaderPeerTest, SeveralWaitersOfOneUrlCostOneTransfer) {
    const std::string content = server->WriteRandomFile("Data/lookup.bin", 300000);
    FileCacheManager::RegisterFileCache<Lookup>(
        std::make_shared<FileCache<Lookup>>(5), [](const shared::ChunkedData& d) {
            auto bytes = d->ToArray();
            return std::make_shared<Lookup>(Lookup{std::string(bytes.begin(), bytes.end())});
        });
    auto factory = std::make_shared<FileDownloaderFactory>(env.Handlers(), nullptr, nullptr, &registry);
    std::vector<std::shared_ptr<Lookup>> results;
    for (int i = 0; i < 4; ++i) {
        auto path = std::make_shared<RequestPath>(server->BaseUrl() + "/Data/lookup.bin");
        core::ExecutionController::StartRoutine(FileCacheManager::DownloadAndCacheFile<Lookup>(
            factory, path, [&](std::shared_ptr<Lookup> l) { results.push_back(std::move(l)); }));
    }
    ASSERT_TRUE(env.RunUntil([&] { return results.size() == 4; }));
    ASSERT_TRUE(results[0]);
    EXPECT_EQ(results[0]->content, content);
    for (const auto& r : results)
        EXPECT_EQ(r, results[0]);
    const std::string log = server->WaitForLog("GET /Data/lookup.bin");
    EXPECT_EQ(CountLines(log, "GET /Data/lookup.bin"), 1) << log;
}

TEST_F(FileDownloaderPeerTest, LoginRetriesTheDialogUntilTheServerTakesTheCredentials) {
    ASSERT_TRUE(server->AddBasicUser("ann", "s3cret"));
    server->WriteFile("protected/Data/projectInfo.bytes", "info");
    server->WriteFile("protected/Data/n1.bytes", "node");
    auto dialog = std::make_shared<ScriptedDialog>();
    registry.SetDialogFactory([&](const auto&) { return dialog; });
    const std::string domain = server->BaseUrl() + "/protected/";

    std::vector<std::pair<std::string, bool>> messages;
    auto login = std::make_shared<FileDownloader>(env.Handlers(), nullptr, nullptr, &registry);
    login->LoginDomain(domain, domain + "Data/projectInfo.bytes",
                       [&](const std::string& t, bool e) { messages.emplace_back(t, e); });
    auto waiting = std::make_shared<FileDownloader>(env.Handlers(), nullptr, nullptr, &registry);
    waiting->Init(domain + "Data/n1.bytes");

    ASSERT_TRUE(env.RunUntil([&] { return dialog->waiting && CountLines(server->ReadLog(), " 401 ") == 1; }));
    dialog->password = "wrong";
    dialog->waiting = false;
    ASSERT_TRUE(env.RunUntil([&] { return dialog->shakes == 1; }));
    dialog->password = "s3cret";
    dialog->waiting = false;
    ASSERT_TRUE(env.RunUntil([&] { return login->IsDone() && waiting->IsDone(); }));
    EXPECT_EQ(login->ResponseCode(), 200);
    EXPECT_EQ(login->Text(), "info");
    EXPECT_EQ(waiting->ResponseCode(), 200);
    EXPECT_EQ(waiting->Text(), "node");
    EXPECT_TRUE(dialog->closed);
    EXPECT_EQ(messages,
              (std::vector<std::pair<std::string, bool>>{{"Waiting for authentication...", false}}));
    server->WaitForLog("GET /protected/Data/projectInfo.bytes 200 \"ann\"");
    const std::string log = server->WaitForLog("GET /protected/Data/n1.bytes 200 \"ann\"");
    EXPECT_EQ(CountLines(log, "GET /protected/Data/projectInfo.bytes 200 \"ann\""), 1) << log;
    EXPECT_EQ(CountLines(log, "GET /protected/Data/n1.bytes 200 \"ann\""), 1) << log;
}

TEST_F(FileDownloaderPeerTest, WithoutAnAuthenticationManagerABasicChallengeIsTheAnswer) {
    ASSERT_TRUE(server->AddBasicUser("ann", "s3cret"));
    server->WriteFile("protected/Data/n1.bytes", "node");
    // No manager given and none registered: as before start-up registers one, and after it goes.
    auto downloader = std::make_shared<FileDownloader>(env.Handlers(), nullptr, nullptr, nullptr);
    downloader->Init(server->BaseUrl() + "/protected/Data/n1.bytes");
    ASSERT_TRUE(env.RunUntil([&] { return downloader->IsDone(); }));
    EXPECT_EQ(downloader->ResponseCode(), 401);
    env.Frames.RunFrames(20);
    EXPECT_TRUE(downloader->IsDone());
    const std::string log = server->WaitForLog("GET /protected/Data/n1.bytes 401");
    EXPECT_EQ(CountLines(log, "GET /protected/Data/n1.bytes"), 1) << log;
}

// A package whose server sends its files on to other origins: another host (127.0.0.2), the same host on
// another port, and inside its own origin. The domain carries every kind of header a domain can: the
// bearer token of its login, the configuration's own authorisation header, and fixed keys.
class FileDownloaderRedirectPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::NginxServer::Available()) {
            GTEST_SKIP() << "nginx is not installed";
        }
        std::string locations = "location = /plant/Data/proxied { proxy_pass http://127.0.0.1:" +
                                std::to_string(nearHost.Port()) + "/inside-landing; }\n" +
                                "location = /plant/Data/inside { return 302 /plant/Data/proxied; }\n" +
                                "location = /moved/Data/authenticationCheck.bytes { return 302 " +
                                farHost.BaseUrl() + "/landing; }\n";
        for (const char* code : {"301", "302", "303", "307", "308"}) {
            locations += std::string("location = /plant/Data/far") + code + " { return " + code + " " +
                         farHost.BaseUrl() + "/landing; }\n";
            locations += std::string("location = /plant/Data/near") + code + " { return " + code + " " +
                         nearHost.BaseUrl() + "/landing; }\n";
        }
        server = std::make_unique<testing::NginxServer>(locations);
        ASSERT_TRUE(server->Running()) << server->Error();
    }

    static testing::FakeResponse Challenge(const testing::RecordedRequest& request) {
        if (request.Header("Authorization")) {
            return {200, "let in", "text/plain", {}};
        }
        return {401, "", "text/plain", {{"WWW-Authenticate", "Basic realm=\"elsewhere\""}}};
    }

    std::shared_ptr<FileDownloader> Fetch(const std::string& url) {
        auto downloader = std::make_shared<FileDownloader>(env.Handlers(), nullptr, nullptr, &manager);
        downloader->Init(url);
        EXPECT_TRUE(env.RunUntil([&] { return downloader->IsDone(); })) << url;
        return downloader;
    }

    testing::RequestTestEnvironment env;
    testing::LoopbackHttpServer farHost{Challenge, "127.0.0.2"};
    testing::LoopbackHttpServer nearHost{Challenge};
    std::unique_ptr<testing::NginxServer> server;
    AuthenticationManager manager{nullptr};
};

TEST_F(FileDownloaderRedirectPeerTest, ADomainsHeadersAndCredentialsReachOnlyItsOwnOrigin) {
    const std::string domain = server->BaseUrl() + "/plant/";
    AuthenticationConfigurationModel config;
    config.Oidc = OpenIdConnectModel{};
    config.Oidc->AuthorizationHeaders["X-Plant-Auth"] = "p1";
    manager.SetConfig(domain, config);
    auto entry = manager.GetDomainEntry(domain);
    auto login = std::make_shared<AppAuthClient>(OpenIdConnectModel{});
    entry->SetOidcClient(login);
    login->SetResultZuviverOruziz(OidcAuthorizeResult{"bearer-1", "refresh-1"});
    SetHeader(entry->Headers(), "Token", "t1");
    SetHeader(entry->Headers(), "X-Api-Key", "k1");
    entry->SetCredentials(NetworkCredential{"ann", "pw"});
    entry->SetAuthIsPending(false);

    for (const char* status : {"301", "302", "303", "307", "308"}) {
        for (testing::LoopbackHttpServer* destination : {&farHost, &nearHost}) {
            const std::string file =
                (destination == &farHost ? "Data/far" : "Data/near") + std::string(status);
            const std::size_t before = destination->Requests().size();
            auto downloader = Fetch(domain + file);
            EXPECT_EQ(downloader->ResponseCode(), 401) << file;
            const auto requests = destination->Requests();
            ASSERT_EQ(requests.size(), before + 1) << file;
            for (const char* name : {"Authorization", "Token", "X-Api-Key", "X-Plant-Auth"}) {
                EXPECT_FALSE(requests.back().Header(name)) << file << " carried " << name;
            }
        }
    }
    // Inside the origin the request keeps all of them.
    auto inside = Fetch(domain + "Data/inside");
    EXPECT_EQ(inside->ResponseCode(), 200);
    const auto arrived = nearHost.Requests().back();
    EXPECT_EQ(arrived.Path, "/inside-landing");
    EXPECT_EQ(arrived.Header("Authorization"), "Bearer bearer-1");
    EXPECT_EQ(arrived.Header("Token"), "t1");
    EXPECT_EQ(arrived.Header("X-Api-Key"), "k1");
    EXPECT_EQ(arrived.Header("X-Plant-Auth"), "p1");
}

TEST_F(FileDownloaderRedirectPeerTest, ALoginSentToAnotherHostThatAsksForCredentialsEndsAtTheFirstRefusal) {
    int dialogs = 0;
    manager.SetDialogFactory([&](const auto&, bool, const std::string&, const std::string&) {
        ++dialogs;
        return std::shared_ptr<IBasicAuthenticationDialog>();
    });
    const std::string domain = server->BaseUrl() + "/moved/";
    std::vector<std::pair<std::string, bool>> messages;
    auto login = std::make_shared<FileDownloader>(env.Handlers(), nullptr, nullptr, &manager);
    login->LoginDomain(domain, domain + "Data/authenticationCheck.bytes",
                       [&](const std::string& text, bool error) { messages.emplace_back(text, error); });
    ASSERT_TRUE(env.RunUntil([&] { return login->IsDone() && messages.size() >= 2; }));
    env.Frames.RunFrames(20);
    EXPECT_EQ(login->ResponseCode(), 401);
    EXPECT_EQ(dialogs, 0) << "credentials typed in would never be sent there";
    EXPECT_EQ(farHost.Requests().size(), 1u);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1],
              std::make_pair(std::string("Login not possible: the login was sent on to 127.0.0.2, which the "
                                         "credentials of this domain never reach"),
                             true));
}

}  // namespace
}  // namespace qzr::platform
