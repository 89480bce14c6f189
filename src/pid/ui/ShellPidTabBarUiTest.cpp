// The P&ID viewer's tab bar over the shell's tab strip in a small window: a sheet's tab opens under the
// sheet's name and is reported as the active P&ID tab; the user's clicks on the strip's tabs and their close
// buttons reach the viewer as tab changes and closes with the sheet; a PDF drawing's tab is no P&ID tab.

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "pid/ui/ShellPidTabBar.h"
#include "pid/ui/TabStripTestSupport.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::pid {
namespace {

std::shared_ptr<DrawingElement> Sheet(const std::string& name) {
    auto sheet = std::make_shared<DrawingElement>();
    sheet->FileName = name + ".sha";
    sheet->DrawingFolder = "Process unit";
    sheet->DisplayName = name;
    return sheet;
}

std::string Name(const PidTab& tab) {
    return tab.IsSorviPid && tab.Drawing != nullptr ? *tab.Drawing->DisplayName : std::string("3D");
}

class ShellPidTabBarUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        const testsupport::TabStrip made = testsupport::MakeTabStrip(host);
        strip = made.Strip;
        tabs = made.Tabs;
        bar = std::make_unique<ShellPidTabBar>(*tabs);
        bar->OnTabChanged.Subscribe([this](const PidTabChangedEventArgs& e) {
            log.push_back("changed " + Name(e.OldValue) + " > " + Name(e.NewValue));
        });
        bar->OnTabClosed.Subscribe([this](const PidTab& tab) { log.push_back("closed " + Name(tab)); });
    }
    void TearDown() override { bar.reset(); }

    shell::TabButtonBehaviour* TabOf(const std::shared_ptr<DrawingElement>& sheet) const {
        return tabs->Find(
            shell::TabInfo(shell::TabViewType::SorviPid, std::shared_ptr<const DrawingElement>(sheet)));
    }

    shell::testing::ShellHost host;
    QWidget* strip = nullptr;
    shell::TabButtonController* tabs = nullptr;
    std::unique_ptr<ShellPidTabBar> bar;
    std::vector<std::string> log;
};

// Tabs opened for sheets show the sheets' names; the user's click on a tab and on its close button reach
// the viewer with the sheet.
TEST_F(ShellPidTabBarUiTest, TheUsersClicksOnSheetTabsReachTheViewer) {
    const auto columns = Sheet("PID-100 Columns");
    const auto drums = Sheet("PID-200 Drums");
    bar->AddTab(columns, true);
    bar->AddTab(drums, false);
    host.Frame();
    EXPECT_TRUE(shell::testing::ShowsText(strip, "PID-100 Columns"));
    EXPECT_TRUE(shell::testing::ShowsText(strip, "PID-200 Drums"));
    EXPECT_EQ(Name(bar->ActiveTab()), "PID-100 Columns");

    ASSERT_NE(TabOf(drums), nullptr);
    QTest::mouseClick(TabOf(drums)->TabButton, Qt::LeftButton);
    host.Frame();
    EXPECT_EQ(Name(bar->ActiveTab()), "PID-200 Drums");
    EXPECT_TRUE(DrawingElement::Equals(bar->ActiveTab().Drawing.get(), drums.get()));

    QTest::mouseClick(TabOf(drums)->CloseButtonContainer->findChild<QToolButton*>("CloseButton"),
                      Qt::LeftButton);
    host.Frame();
    EXPECT_EQ(TabOf(drums), nullptr);
    bar->SwitchTo3DTab();
    host.Frame();
    EXPECT_FALSE(bar->ActiveTab().IsSorviPid);
    EXPECT_EQ(log, (std::vector<std::string>{"changed 3D > PID-100 Columns",
                                             "changed PID-100 Columns > PID-200 Drums",
                                             "changed PID-200 Drums > PID-100 Columns",
                                             "closed PID-200 Drums", "changed PID-100 Columns > 3D"}));
}

// A PDF drawing of the same sheet has a tab of its own, which is no P&ID tab.
TEST_F(ShellPidTabBarUiTest, APdfTabIsNoSheetTab) {
    const auto drums = Sheet("PID-200 Drums");
    bar->AddTab(drums, true);
    bar->AddTab(PdfTab{false, drums}, true);
    host.Frame();
    EXPECT_FALSE(bar->ActiveTab().IsSorviPid);
    ASSERT_TRUE(bar->ActivePdfTab().has_value());
    EXPECT_FALSE(bar->ActivePdfTab()->IsDocument);
    bar->SwitchTo(drums);
    host.Frame();
    EXPECT_EQ(Name(bar->ActiveTab()), "PID-200 Drums");
    EXPECT_FALSE(bar->ActivePdfTab().has_value());
}

}  // namespace
}  // namespace qzr::pid
