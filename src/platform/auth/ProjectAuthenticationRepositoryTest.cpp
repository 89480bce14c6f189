/*
 * Checks how project credentials are written to a settings store and read back, on a store in a
 * temporary folder. SetProjectAuthenticationData turns a map into JSON text behind an "AES:"
 * prefix, encrypts it and stores it as Base64 under "ProjectsAuthentication"; reading goes the
 * same way back. Some tests put hand-made values under that setting instead, to reach the paths
 * for a missing prefix, for damaged values and for the older cipher form. The key file lies beside
 * settings.json, so the folder decides which values can be read.
 */
#include "platform/auth/ProjectAuthenticationRepository.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "base/Errors.h"
#include "platform/settings/StoredSettings.h"
#include "shared/crypto/Base64.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::platform {
namespace {

using Values = ProjectAuthenticationRepository::AuthenticationValues;

class ProjectAuthenticationRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        folder = std::filesystem::temp_directory_path() / ("qzr-auth-" + std::to_string(rd()));
        settings = std::make_unique<StoredSettings>(folder / "settings.json");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::unique_ptr<StoredSettings> settings;
};

TEST_F(ProjectAuthenticationRepositoryTest, ProjectsComeBackInOrderWithTheirValues) {
    ProjectAuthenticationRepository repository(*settings);
    ProjectAuthenticationRepository::ProjectMap map;
    AuthenticationConfigurationModel config;
    config.Basic = BasicConfigurationModel{true};
    config.Oidc = OpenIdConnectModel{};
    config.Oidc->ClientId = "viewer";
    config.Oidc->ClientSecret = "s3cret";
    // Inserted with b before a, so a map that sorted its keys would hand them back the other way
    // round and fail the order checks below.
    map.try_emplace("https://b.example/plant/", Values{"bob", "pw", config});
    map.try_emplace("https://a.example/", Values{std::nullopt, std::nullopt, std::nullopt});
    repository.SetProjectAuthenticationData(map);

    // Nothing of the plain text is visible in the store.
    auto stored = settings->GetString("ProjectsAuthentication");
    ASSERT_TRUE(stored);
    auto bytes = shared::Base64::Decode(*stored);
    ASSERT_TRUE(bytes);
    std::string raw(bytes->begin(), bytes->end());
    // The search runs on the decoded bytes, since Base64 would hide the plain words even if
    // nothing were encrypted.
    EXPECT_EQ(raw.find("bob"), std::string::npos);
    EXPECT_EQ(raw.find("s3cret"), std::string::npos);

    // A second store on the same file proves that the values reached the disk and that a new
    // repository finds the key again, with nothing taken from the first one's memory.
    StoredSettings reread(folder / "settings.json");
    auto back = ProjectAuthenticationRepository(reread).GetProjectsWithAuthenticationData();
    ASSERT_EQ(back.size(), 2u);
    auto it = back.begin();
    EXPECT_EQ(it->first, "https://b.example/plant/");
    EXPECT_EQ(it->second.UserName, "bob");
    EXPECT_EQ(it->second.Password, "pw");
    ASSERT_TRUE(it->second.AuthConfig && it->second.AuthConfig->Oidc);
    EXPECT_EQ(it->second.AuthConfig->Oidc->ClientSecret, "s3cret");
    EXPECT_TRUE(it->second.AuthConfig->Basic->Remember);
    ++it;
    EXPECT_EQ(it->first, "https://a.example/");
    EXPECT_FALSE(it->second.UserName || it->second.Password || it->second.AuthConfig);
}

TEST_F(ProjectAuthenticationRepositoryTest, TheKeyIsRandomPerUserAndReadableByItsOwnerOnly) {
    ProjectAuthenticationRepository repository(*settings);
    auto first = repository.Encrypt("AES:{}");
    auto second = repository.Encrypt("AES:{}");
    EXPECT_NE(first, second);  // fresh nonce each time
    struct stat st {};
    auto keyFile = folder / "credentials.key";
    ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    EXPECT_EQ(repository.Decrypt(first), "AES:{}");

    // Another user's folder has another key: the value does not decrypt there.
    auto otherFolder = folder / "other";
    StoredSettings other(otherFolder / "settings.json");
    ProjectAuthenticationRepository otherRepository(other);
    // Encrypting once first gives this folder a key of its own, so the failure below comes from a
    // different key and not from a missing one.
    otherRepository.Encrypt("x");
    EXPECT_THROW(otherRepository.Decrypt(first), base::FormatError);
}

TEST_F(ProjectAuthenticationRepositoryTest, EmptyMapIsStoredAsAnEmptyList) {
    ProjectAuthenticationRepository repository(*settings);
    repository.SetProjectAuthenticationData({});
    auto bytes = shared::Base64::Decode(*settings->GetString("ProjectsAuthentication"));
    // The literal fixes the stored form byte for byte: the prefix lies inside the encrypted text,
    // and the property name is spelled exactly so. Changing either would no longer match values
    // already saved.
    EXPECT_EQ(repository.Decrypt(*bytes), R"(AES:{"ProjecsWithAuthentication":[]})");
    EXPECT_TRUE(repository.GetProjectsWithAuthenticationData().empty());
}

TEST_F(ProjectAuthenticationRepositoryTest, TextWithoutThePrefixReadsAsNothingWithoutALogLine) {
    ProjectAuthenticationRepository repository(*settings);
    // This value decrypts and holds valid JSON; only the prefix is missing, so the empty result
    // cannot come from damage.
    settings->SetString("ProjectsAuthentication", shared::Base64::Encode(repository.Encrypt(R"({"x":1})")));
    testing::ScopedLogCapture log;
    EXPECT_TRUE(repository.GetProjectsWithAuthenticationData().empty());
    EXPECT_TRUE(log->Lines().empty());
}

TEST_F(ProjectAuthenticationRepositoryTest, UnreadableValuesLogKeepTheReadPartAndAreKeptAside) {
    ProjectAuthenticationRepository repository(*settings);
    auto good = shared::Base64::Encode(repository.Encrypt("AES:{\"ProjecsWithAuthentication\":[]}"));
    auto tampered = *shared::Base64::Decode(good);
    // Flipping one bit of the last byte leaves valid Base64 of the same length, so the error has
    // to arise in decryption or later.
    tampered.back() ^= 1;
    // The first entry is good; the second repeats its project with null values. The read must keep
    // the first and still report an error, hence the expected size of 1.
    std::string twice =
        R"(AES:{"ProjecsWithAuthentication":[{"Project":"p","AuthenticationValues":{"UserName":"u"}},)"
        R"({"Project":"p","AuthenticationValues":null}]})";
    struct Case {
        std::string stored;
        std::size_t expected;
    };
    // The four values fail at successive stages: Base64, decryption, JSON, and one entry of a
    // well-formed list.
    for (const Case& c : {Case{"not base64!", 0}, Case{shared::Base64::Encode(tampered), 0},
                          Case{shared::Base64::Encode(repository.Encrypt("AES:{bad json")), 0},
                          Case{shared::Base64::Encode(repository.Encrypt(twice)), 1}}) {
        settings->SetString("ProjectsAuthentication", c.stored);
        // A new capture for each value, so the count of 1 below holds per value and not for the
        // whole loop.
        testing::ScopedLogCapture log;
        EXPECT_EQ(repository.GetProjectsWithAuthenticationData().size(), c.expected) << c.stored;
        EXPECT_EQ(log->Count(core::LogLevel::Error, "Error while deserializing projects authentication data"),
                  1);
        EXPECT_EQ(settings->GetString("ProjectsAuthentication.Unreadable"), c.stored);
    }
}

TEST_F(ProjectAuthenticationRepositoryTest, TheOlderFixedVectorFormIsStillReadWhenItsKeyIsGiven) {
    // Made with: printf 'AES:{"ProjecsWithAuthentication":[{"Project":"p","AuthenticationValues":
    // {"UserName":"u","Password":"w","AuthConfig":null}}]}' | openssl enc -aes-256-cbc -K <key> -iv <iv>
    // -base64 -A
    ProjectAuthenticationRepository repository(*settings);
    repository.Cipher().SetLegacyKey("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=",
                                     "ICEiIyQlJicoKSorLC0uLw==");
    // Written straight to the setting, so the text under test is the one made outside this program
    // and not the output of the repository's own encryption.
    settings->SetString("ProjectsAuthentication",
                        "zernRm0gicdTwR+0z34z5y0ZA7HsXibySI4LHNhaTyd+Jy3qhANOxNiOH9fgTGR8HUS0fQWCYOwjenQ/"
                        "wsI9loJd4pxgYhZO5ibnPotc/"
                        "AOO8GJxxoCT0KkJc5i09aouK8Nuwg3Vl4/RGSOhIuKPIoD4YapTY11z3Tgh19bh8JM=");
    auto map = repository.GetProjectsWithAuthenticationData();
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->second.Password, "w");
}

}  // namespace
}  // namespace qzr::platform
