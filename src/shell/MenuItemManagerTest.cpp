#include "shell/MenuItemManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/core/CapturingLogger.h"

namespace qzr::shell {
namespace {

using interaction::UIID;

TEST(MenuItemManagerTest, AParentHidesItsDependentsOneLevelDeepWhateverItsSpelling) {
    testing::ScopedLogCapture log;
    MenuItemManager manager;
    manager.SetConfig({" right Menu ", "NotAnElement", "1000"});
    EXPECT_EQ(manager.HiddenIds(), (std::vector<UIID>{UIID::RightMenu, UIID::ShowPerformancePanel}));
    for (const UIID dependent :
         {UIID::RightMenu, UIID::ShowPackagesPanel, UIID::ViewPanelVisible, UIID::LineTracking,
          UIID::ShowAvatars, UIID::ShowCommentsPanel, UIID::OpenSketchMode, UIID::ProjectTreeVisible,
          UIID::ShowPerformancePanel}) {
        EXPECT_TRUE(manager.IsHidden(dependent)) << static_cast<int>(dependent);
    }
    EXPECT_FALSE(manager.IsHidden(UIID::ClippingModeSettings));
    EXPECT_FALSE(manager.IsHidden(UIID::Fit));
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "NotAnElement"), 1);

    manager.SetConfig({"ClippingModes"});
    EXPECT_TRUE(manager.IsHidden(UIID::ClippingModeSettings));
    EXPECT_FALSE(manager.IsHidden(UIID::ShowPackagesPanel));
}

TEST(MenuItemManagerTest, SettingTheListShowsEverythingThenHidesEachNamedElement) {
    MenuItemManager manager;
    std::vector<MenuItemActivationData> told;
    manager.SetConfig({"Fit"});  // nobody listens yet: nothing to tell
    manager.OnMenuItemVisibilityChange.Subscribe([&](const MenuItemActivationData& d) { told.push_back(d); });
    manager.SetConfig({"All", "Centre"});
    ASSERT_EQ(told.size(), 3U);
    EXPECT_EQ(told[0].Id, UIID::All);
    EXPECT_TRUE(told[0].Active);
    EXPECT_EQ(told[1].Id, UIID::All);
    EXPECT_FALSE(told[1].Active);
    EXPECT_EQ(told[2].Id, UIID::Centre);
    EXPECT_TRUE(manager.IsHidden(UIID::Fit)) << "All hides every element";
    EXPECT_TRUE(told[1].IsAffected(UIID::Fit));
    EXPECT_FALSE(told[2].IsAffected(UIID::Fit));
    EXPECT_EQ(manager.Config(), (std::vector<std::string>{"All", "Centre"}));
}

TEST(MenuItemManagerTest, TemporaryChangesLeaveTheConfigAlone) {
    MenuItemManager manager;
    manager.SetConfig({"Fit"});
    manager.UpdateVisibilityTemporarily(UIID::All, false);
    EXPECT_EQ(manager.HiddenIds(), (std::vector<UIID>{UIID::All}));
    EXPECT_TRUE(manager.IsHidden(UIID::Search));
    manager.UpdateVisibilityTemporarily(UIID::All, true);
    EXPECT_TRUE(manager.HiddenIds().empty());
    manager.UpdateVisibilityTemporarily(UIID::Search, false);
    manager.UpdateVisibilityTemporarily(UIID::Search, false);
    EXPECT_EQ(manager.HiddenIds(), (std::vector<UIID>{UIID::Search}));
    EXPECT_EQ(manager.Config(), (std::vector<std::string>{"Fit"}));
    EXPECT_TRUE(manager.IsAffectedByChangeEvent(UIID::RightMenu, UIID::ShowAvatars));
    EXPECT_FALSE(manager.IsAffectedByChangeEvent(UIID::ShowAvatars, UIID::RightMenu));
}

TEST(MenuItemManagerTest, TheUsersSettingIsSplitAtCommas) {
    EXPECT_EQ(MenuItemManager::SplitSetting(" Fit, right menu ,,  ,1000"),
              (std::vector<std::string>{" Fit", " right menu ", "1000"}));
    EXPECT_TRUE(MenuItemManager::SplitSetting("").empty());
}

}  // namespace
}  // namespace qzr::shell
