/*
 * Runs the recent list over a settings file in a temporary folder: it fills the list past its
 * limit, adds a listed project again, removes it, reads the file through a second settings object,
 * and finally puts broken text in the list's place.
 */
#include "model/projects/RecentProjectManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/settings/StoredSettings.h"

namespace qzr::model::projects {
namespace {

namespace fs = std::filesystem;

TEST(RecentProjectManagerTest, KeepsTwentyNewestFirstAndListsAFolderOnce) {
    const fs::path folder = fs::temp_directory_path() / ("qzr-recent-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    platform::StoredSettings settings(folder / "settings.json");
    RecentProjectManager recent(&settings);
    // The 21 projects are numbered 0 to 20, one more than the list holds, so plant0 drops out and
    // plant1 becomes the last.
    for (int i = 0; i < 21; ++i) {
        recent.AddProject("http://host/plant" + std::to_string(i) + "/");
    }
    auto list = recent.GetRecentProjects();
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list.front(), "http://host/plant20/");
    EXPECT_EQ(list.back(), "http://host/plant1/") << "the oldest was dropped";

    // Written without its slash, a listed project moves to the front instead of coming twice.
    recent.AddProject("http://host/plant5");
    list = recent.GetRecentProjects();
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list.front(), "http://host/plant5/");
    EXPECT_EQ(std::count(list.begin(), list.end(), "http://host/plant5/"), 1);

    recent.Remove("http://host/plant5/");
    EXPECT_EQ(recent.GetRecentProjects().size(), 19u);
    // Stored at once, in the settings file.
    platform::StoredSettings reread(folder / "settings.json");
    // The second settings object was built from the file alone, so the 19 entries must have been
    // written there.
    EXPECT_EQ(RecentProjectManager(&reread).GetRecentProjects().size(), 19u);

    // Stored text that cannot be parsed must read as an empty list instead of throwing.
    settings.SetString("RecentProjects", "{not json");
    EXPECT_TRUE(recent.GetRecentProjects().empty());
    fs::remove_all(folder);
}

}  // namespace
}  // namespace qzr::model::projects
