#include "platform/auth/AuthenticationManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <tuple>

#include "platform/auth/AppAuthClient.h"
#include "platform/settings/StoredSettings.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::platform {
namespace {

class AuthenticationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        folder = std::filesystem::temp_directory_path() / ("qzr-manager-" + std::to_string(rd()));
        settings = std::make_unique<StoredSettings>(folder / "settings.json");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::unique_ptr<AuthenticationManager> Start() {
        return std::make_unique<AuthenticationManager>(
            std::make_shared<ProjectAuthenticationRepository>(*settings));
    }

    static AuthenticationConfigurationModel BasicConfig(bool remember) {
        AuthenticationConfigurationModel config;
        config.Basic = BasicConfigurationModel{remember};
        return config;
    }

    std::filesystem::path folder;
    std::unique_ptr<StoredSettings> settings;
    testing::ScopedLogCapture log;
};

const std::string K = "https://plant.example.com/site/";
const std::string L = "https://plant.example.com/site/unit7/";

TEST_F(AuthenticationManagerTest, StoredDomainsComeBackWithTheirOwnCredentialsAndTheDeepestCoversAnAddress) {
    {
        auto manager = Start();
        // The deeper domain first: once K is registered, InitEntry(L) gives K's entry.
        manager->SetBasicAuthCredentials(manager->InitEntry(L), NetworkCredential{"lee", "l-pw"}, true);
        manager->SetBasicAuthCredentials(manager->InitEntry(K), NetworkCredential{"kim", "k-pw"}, true);
        // Under a registered domain a new key gets that domain's entry.
        EXPECT_EQ(manager->InitEntry(K + "other/"), manager->GetDomainEntry(K));
        EXPECT_TRUE(log->Contains("Entry already exists"));
    }
    auto manager = Start();
    ASSERT_EQ(manager->Count(), 2u);
    auto k = manager->GetDomainEntry(K + "Data/x.bytes");
    auto l = manager->GetDomainEntry("HTTPS://PLANT.EXAMPLE.COM/SITE/UNIT7/DATA/X.BYTES");
    ASSERT_TRUE(k && l);
    EXPECT_EQ(k->Domain(), K);
    EXPECT_EQ(l->Domain(), L);
    EXPECT_EQ(k->Credentials()->UserName, "kim");
    EXPECT_EQ(l->Credentials()->Password, "l-pw");
    // Neither a look-alike host nor plain http nor a sibling path belongs to them.
    EXPECT_FALSE(manager->GetDomainEntry("https://plant.example.com.evil.net/site/unit7/x"));
    EXPECT_FALSE(manager->GetDomainEntry("http://plant.example.com/site/x"));
    EXPECT_FALSE(manager->GetDomainEntry("https://plant.example.com/site-b/x"));

    manager->ResetDomain(K);
    EXPECT_EQ(manager->Keys(), std::vector<std::string>{K});
    EXPECT_TRUE(manager->GetDomainEntry(K)->AuthIsPending());

    manager->ClearBasicAuthCredentials(K);
    manager->ResetDomain(K);
    EXPECT_EQ(manager->Count(), 0u);
}

TEST_F(AuthenticationManagerTest, KeysThatDifferInHostCaseOrADefaultPortStayTheirOwnDomainsAfterARestart) {
    // Written as callers and stored files have them: a host in capitals, a default port spelled out.
    const std::string l = "https://Plant.example.com/site/unit7/";
    const std::string m = "HTTPS://plant.example.com:443/Site/unit8/";
    {
        ProjectAuthenticationRepository repository(*settings);
        ProjectAuthenticationRepository::ProjectMap map;
        map.try_emplace(K,
                        ProjectAuthenticationRepository::AuthenticationValues{"kim", "k-pw", std::nullopt});
        map.try_emplace(l,
                        ProjectAuthenticationRepository::AuthenticationValues{"lee", "l-pw", std::nullopt});
        map.try_emplace(m,
                        ProjectAuthenticationRepository::AuthenticationValues{"max", "m-pw", std::nullopt});
        repository.SetProjectAuthenticationData(map);
    }
    auto manager = Start();
    ASSERT_EQ(manager->Count(), 3u);
    const std::pair<std::string, std::string> owners[] = {
        {K + "Data/x.bytes", "kim"},
        {"https://plant.example.com/site/unit7/Data/x.bytes", "lee"},
        {"https://PLANT.example.com:443/site/unit8/Data/x.bytes", "max"},
    };
    for (const auto& [url, user] : owners) {
        auto entry = manager->GetDomainEntry(url);
        ASSERT_TRUE(entry && entry->Credentials()) << url;
        EXPECT_EQ(entry->Credentials()->UserName, user) << url;
    }
    EXPECT_EQ(manager->GetDomainEntry(L)->Domain(), "https://plant.example.com/site/unit7/");
    EXPECT_FALSE(log->Contains("Entry already exists"));

    // Writing the domain again replaces its record, however it was spelled, instead of adding another.
    manager->SetBasicAuthCredentials(manager->GetDomainEntry(L), NetworkCredential{"lou", "l2"}, true);
    const auto stored = manager->GetProjectsAuthenticationData();
    EXPECT_EQ(stored.size(), 3u);
    EXPECT_FALSE(stored.contains(l));
    EXPECT_EQ(stored.at("https://plant.example.com/site/unit7/").UserName, "lou");
    EXPECT_EQ(Start()->GetDomainEntry(L)->Credentials()->UserName, "lou");
}

TEST_F(AuthenticationManagerTest, ForgottenPasswordsAndClearedConfigurationsKeepTheRest) {
    std::vector<std::tuple<bool, std::string, std::string>> shown;
    {
        auto manager = Start();
        manager->SetConfig(L, BasicConfig(true));
        manager->SetConfig(K, BasicConfig(true));
        manager->SetBasicAuthCredentials(manager->GetDomainEntry(L), NetworkCredential{"lee", "secret"},
                                         false);
        EXPECT_TRUE(log->Contains("Persist credentials"));
        EXPECT_FALSE(log->Contains("secret"));
        manager->SetConfig("https://other.example.com/", AuthenticationConfigurationModel{});
        auto cleared = manager->ClearDomainConfiguration(K);
        std::sort(cleared.begin(), cleared.end());
        EXPECT_EQ(cleared, (std::vector<std::string>{K, L}));
        manager->SetConfig(L, BasicConfig(true));
    }
    auto manager = Start();
    auto stored = manager->GetProjectsAuthenticationData();
    EXPECT_EQ(stored.at(L).UserName, "lee");
    EXPECT_EQ(stored.at(L).Password, "");
    EXPECT_FALSE(stored.at(K).AuthConfig);
    EXPECT_TRUE(stored.at("https://other.example.com/").AuthConfig);
    manager->SetDialogFactory(
        [&](const auto&, bool offer, const std::string& user, const std::string& password) {
            shown.emplace_back(offer, user, password);
            return nullptr;
        });
    manager->ShowBasicAuthenticationUi(manager->GetDomainEntry(L));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_tuple(true, std::string("lee"), std::string()));
    // The stored text names neither the password nor the user in the clear.
    const std::string file = [&] {
        std::ifstream in(folder / "settings.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // (As a JSON text of its own: the three letters may well turn up inside the encrypted Base64 text.)
    EXPECT_EQ(file.find("\"lee\""), std::string::npos) << file;

    manager->Remove(L);
    EXPECT_FALSE(manager->GetProjectsAuthenticationData().contains(L));
}

TEST(AuthenticationManagerFolderTest, AServiceDomainIsTheFolderOfItsEndpoint) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://cam.example.com/api/v2", "https://cam.example.com/api/"},
        {"https://cam.example.com/api/v2/", "https://cam.example.com/api/v2/"},
        {"https://cam.example.com", "https://cam.example.com/"},
        {"https://cam.example.com/login?x=/a/b", "https://cam.example.com/"},
    };
    for (const auto& [url, folder] : cases) {
        EXPECT_EQ(AuthenticationManager::FolderOf(url), folder) << url;
    }
}

TEST(AppAuthClientTest, RefreshWaitsUntilAMinuteBeforeExpiryAndNeverLoops) {
    testing::RequestTestEnvironment env;
    OpenIdConnectModel model;
    auto client = std::make_shared<AppAuthClient>(model);
    EXPECT_TRUE(env.Log->Contains("Authority is required"));
    EXPECT_TRUE(env.Log->Contains("RedirectUri is required"));
    const std::pair<int, double> cases[] = {{3600, 3540}, {61, 1}, {30, 0}, {0, 0}, {INT32_MIN, 0}};
    for (const auto& [lifetime, wait] : cases) {
        client->ScheduleRefresh(lifetime);
        ASSERT_TRUE(client->LastRefreshDelay()) << lifetime;
        EXPECT_EQ(*client->LastRefreshDelay(), wait) << lifetime;
    }
    // Without a login there is nothing to refresh with: each refresh due at once ends with the error, and
    // a rescheduled one replaces the one it follows.
    env.Frames.RunFrames(3);
    EXPECT_EQ(env.Log->Count(core::LogLevel::Error, "Wrong state - Refresh not possible"), 3);
}

TEST(NativeBrowserTest, OnlyTheWaitingLoginsOwnRedirectCompletesIt) {
    testing::RequestTestEnvironment env;
    std::vector<std::string> opened;
    NativeBrowser::SetOpener([&](const std::string& url) { opened.push_back(url); });
    auto browser = std::make_shared<NativeBrowser>("qzrapi://auth");
    // Nothing waits: only the slot is cleared.
    NativeBrowser::SetBrowserWaitingForResolve(browser);
    EXPECT_FALSE(browser->FinishAuth("code=1&state=s"));
    EXPECT_FALSE(NativeBrowser::BrowserWaitingForResolve());

    auto pending = browser->InvokeAsync({"https://idp.example.com/auth?state=s", "qzrapi://auth", "s"});
    NativeBrowser::SetBrowserWaitingForResolve(browser);
    EXPECT_EQ(opened, std::vector<std::string>{"https://idp.example.com/auth?state=s"});
    EXPECT_FALSE(browser->FinishAuth("code=1&state=other"));
    EXPECT_FALSE(browser->FinishAuth("code=1"));
    EXPECT_FALSE(pending->IsDone());
    EXPECT_EQ(NativeBrowser::BrowserWaitingForResolve(), browser);
    EXPECT_TRUE(browser->FinishAuth("code=1&state=s"));
    EXPECT_EQ(pending->Value().Response, "qzrapi://auth?code=1&state=s");
    // A second redirect for the finished login does nothing.
    EXPECT_FALSE(browser->FinishAuth("code=2&state=s"));
    EXPECT_EQ(pending->Value().Response, "qzrapi://auth?code=1&state=s");
    NativeBrowser::SetOpener(nullptr);
}

}  // namespace
}  // namespace qzr::platform
