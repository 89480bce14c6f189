#include "platform/download/FileDownloader.h"

#include <gtest/gtest.h>

#include "platform/auth/AuthenticationDomainRegistry.h"
#include "platform/cache/FileCacheManager.h"
#include "testing/core/NginxServer.h"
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
    auto factory = std::make_shared<FileDownloaderFactory>(nullptr, nullptr, &registry);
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
    auto login = std::make_shared<FileDownloader>(nullptr, nullptr, &registry);
    login->LoginDomain(domain, domain + "Data/projectInfo.bytes",
                       [&](const std::string& t, bool e) { messages.emplace_back(t, e); });
    auto waiting = std::make_shared<FileDownloader>(nullptr, nullptr, &registry);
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

}  // namespace
}  // namespace qzr::platform
