#include "platform/settings/StoredSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "base/Errors.h"
#include "platform/settings/MiscDataRepository.h"
#include "platform/settings/RecentProjectsRepository.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::platform {
namespace {

class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        _path = std::filesystem::temp_directory_path() / ("qzr-settings-" + std::to_string(rd()));
        std::filesystem::create_directories(_path);
    }
    ~TempFolder() { std::filesystem::remove_all(_path); }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(StoredSettingsTest, ValuesSurviveARestartAndTheFileIsTheOwnersOnly) {
    TempFolder folder;
    auto file = folder.Path() / "sub" / "settings.json";
    {
        StoredSettings settings(file);
        EXPECT_FALSE(settings.HasKey("A"));
        settings.SetString("A", "one");
        settings.SetString("Empty", "");
        settings.Save();
    }
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    StoredSettings again(file);
    EXPECT_EQ(again.GetString("A"), "one");
    EXPECT_EQ(again.GetString("Empty"), "");
    again.DeleteKey("A");
    again.Save();
    EXPECT_FALSE(StoredSettings(file).HasKey("A"));
}

TEST(StoredSettingsTest, MembersThatAreNoTextAreWrittenAgainAsTheyWereRead) {
    TempFolder folder;
    auto file = folder.Path() / "settings.json";
    std::ofstream(file)
        << R"({"Moved":"a;b","Flags":[1,2],"Count":3,"Nested":{"b":true},"Off":null,"Ratio":0.25})";
    StoredSettings settings(file);
    EXPECT_FALSE(settings.GetString("Count"));
    // As start-up moves a setting elsewhere.
    settings.DeleteKey("Moved");
    settings.SetString("Ratio", "a text now");
    settings.Save();
    EXPECT_EQ(nlohmann::json::parse(ReadFile(file)),
              nlohmann::json::parse(
                  R"({"Count":3,"Flags":[1,2],"Nested":{"b":true},"Off":null,"Ratio":"a text now"})"));
}

TEST(StoredSettingsTest, AnUnreadableFileIsKeptAsideBeforeItIsWrittenOver) {
    TempFolder folder;
    auto file = folder.Path() / "settings.json";
    std::ofstream(file) << "{ not json";
    testing::ScopedLogCapture log;
    StoredSettings settings(file);
    EXPECT_FALSE(settings.HasKey("A"));
    settings.SetString("A", "x");
    settings.Save();
    EXPECT_EQ(ReadFile(folder.Path() / "settings.json.unreadable"), "{ not json");
    EXPECT_EQ(log->Count(core::LogLevel::Error, "could not be read"), 1);
}

TEST(StoredSettingsTest, ASaveNeverWritesThroughAPlantedLinkNorIntoAFolderOthersMayWrite) {
    TempFolder folder;
    const auto victim = folder.Path() / "victim.txt";
    std::ofstream(victim) << "keep";
    const auto settingsFolder = folder.Path() / "cfg";
    std::filesystem::create_directories(settingsFolder);
    std::filesystem::create_symlink(victim, settingsFolder / "settings.json.tmp");
    StoredSettings settings(settingsFolder / "settings.json");
    settings.SetString("A", "one");
    settings.Save();
    EXPECT_EQ(ReadFile(victim), "keep");
    EXPECT_EQ(StoredSettings(settingsFolder / "settings.json").GetString("A"), "one");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(settingsFolder)) {
        ++entries;
    }
    EXPECT_EQ(entries, 2U);  // the settings and the planted link, no temporary file left behind

    std::filesystem::permissions(settingsFolder, std::filesystem::perms::all,
                                 std::filesystem::perm_options::replace);
    settings.SetString("A", "two");
    EXPECT_THROW(settings.Save(), base::IOError);
    EXPECT_EQ(StoredSettings(settingsFolder / "settings.json").GetString("A"), "one");
}

TEST(StoredSettingsTest, WithoutHomeTheDefaultFolderIsTheAccountsAndNeverTheTemporaryFolder) {
    const auto keep = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto home = keep("HOME");
    const auto xdg = keep("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    std::optional<std::filesystem::path> folder;
    try {
        folder = StoredSettings::DefaultFolder();
    } catch (const base::IOError&) {
        // An account without a home folder: refused rather than kept in a shared folder.
    }
    if (home) {
        ::setenv("HOME", home->c_str(), 1);
    }
    if (xdg) {
        ::setenv("XDG_CONFIG_HOME", xdg->c_str(), 1);
    }
    if (folder) {
        const auto temp = std::filesystem::temp_directory_path().string();
        EXPECT_NE(folder->string().rfind(temp, 0), 0U) << *folder;
        EXPECT_EQ(folder->filename(), "qzr-viewer");
    }
}

TEST(MiscDataRepositoryTest, LastFileBrowserPathIsAbsentUntilWrittenAndSavedAtOnce) {
    TempFolder folder;
    StoredSettings settings(folder.Path() / "settings.json");
    EXPECT_FALSE(MiscDataRepository::LastFileBrowserPath(settings).has_value());
    MiscDataRepository::SetLastFileBrowserPath(settings, "");
    EXPECT_EQ(MiscDataRepository::LastFileBrowserPath(settings), "");
    MiscDataRepository::SetLastFileBrowserPath(settings, "/home/user/models");
    StoredSettings reread(folder.Path() / "settings.json");
    EXPECT_EQ(MiscDataRepository::LastFileBrowserPath(reread), "/home/user/models");
}

TEST(RecentProjectsRepositoryTest, ListIsStoredCompactAndConvertedOnRead) {
    TempFolder folder;
    StoredSettings settings(folder.Path() / "settings.json");
    RecentProjectsRepository plain(settings);
    testing::ScopedLogCapture log;
    EXPECT_TRUE(plain.GetRecentList().empty());
    plain.SetRecentList({"https://host/a/", "/data/b"});
    EXPECT_EQ(settings.GetString("RecentProjects"), R"({"RecentProjects":["https://host/a/","/data/b"]})");
    RecentProjectsRepository converting(settings, [](const std::string& s) { return s + "#dl"; });
    EXPECT_EQ(converting.GetRecentList(), (std::vector<std::string>{"https://host/a/#dl", "/data/b#dl"}));
    settings.SetString("RecentProjects", "{}");
    EXPECT_TRUE(plain.GetRecentList().empty());
    EXPECT_TRUE(log->Lines().empty());
}

TEST(RecentProjectsRepositoryTest, AFailedReadGivesThePartialListAndKeepsTheStoredTextAside) {
    TempFolder folder;
    StoredSettings settings(folder.Path() / "settings.json");
    std::string damaged = R"({"RecentProjects":["a","b",7,"c"]})";
    settings.SetString("RecentProjects", damaged);
    testing::ScopedLogCapture log;
    RecentProjectsRepository repository(settings);
    EXPECT_EQ(repository.GetRecentList(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(log->Count(core::LogLevel::Error, "Error while deserializing recent project list"), 1);
    // The caller writes back what it could read; the unread entry is still kept.
    repository.SetRecentList({"a", "b"});
    StoredSettings reread(folder.Path() / "settings.json");
    EXPECT_EQ(reread.GetString("RecentProjects.Unreadable"), damaged);
}

}  // namespace
}  // namespace qzr::platform
