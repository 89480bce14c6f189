/*
 * Drives the context menu through a real widget host with simulated mouse clicks. One test checks
 * on which side of the pointer the menu opens near the canvas edges. The other follows a single
 * manager through opening, a refused second menu, a chosen entry, reopening and a press beside the
 * menu. Commands only append their text to a vector, which shows what ran and how often.
 */
#include "shell/ui/ContextMenuManager.h"

#include <QFrame>
#include <QPushButton>

#include <gtest/gtest.h>

#include "shell/ui/DialogFrame.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;

// The commands keep the pointer, so the vector must outlive the menu. The captured text points to
// a string literal and stays valid.
ContextMenuOptions Options(std::vector<std::string>* ran) {
    ContextMenuOptions options;
    for (const char* text : {"Copy value", "Copy value and name", "Select"}) {
        options[text] = [ran, text] { ran->push_back(text); };
    }
    return options;
}

TEST(ContextMenuUiTest, OpensBesideThePointerAndStaysOnTheScreen) {
    ShellHost host(640, 480);
    const struct {
        QPoint pointer;
        bool left, up;
    } cases[] = {{{100, 100}, false, false},
                 {{630, 100}, true, false},
                 {{100, 470}, false, true},
                 {{630, 470}, true, true}};
    for (const auto& c : cases) {
        ContextMenuManager menus;
        std::vector<std::string> ran;
        menus.ShowContextMenu(c.pointer, Options(&ran));
        // Placement waits for a frame after Show; before that the window lies far off the canvas
        // and its geometry says nothing.
        host.Frames(2);
        ContextMenuController* menu = menus.OpenMenu();
        ASSERT_NE(menu, nullptr);
        const QRect window = menu->Window->geometry();
        // QRect::right() is left plus width minus 1, hence the added 1: a menu opened to the left
        // of x 630 has right() 629.
        EXPECT_EQ(window.right() + 1 == c.pointer.x(), c.left) << c.pointer.x();
        EXPECT_EQ(window.left() == c.pointer.x(), !c.left);
        EXPECT_EQ(window.bottom() + 1 == c.pointer.y(), c.up) << c.pointer.y();
        EXPECT_EQ(window.top() == c.pointer.y(), !c.up);
        EXPECT_TRUE(QRect(0, 0, 640, 480).contains(window));
        menu->Close();
        host.Frame();
    }
}

TEST(ContextMenuUiTest, RunsTheChosenEntryClosesAndRefusesASecondMenuWhileOpen) {
    ShellHost host;
    ContextMenuManager menus;
    std::vector<std::string> ran;
    menus.ShowContextMenu({50, 50}, Options(&ran));
    host.Frames(2);
    ContextMenuController* menu = menus.OpenMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> shown;
    for (const auto& item : menu->Items()) {
        shown.push_back(item->SelectButton->text().toStdString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Copy value", "Copy value and name", "Select"}));
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "Copy value and name"));
    EXPECT_TRUE(testing::DrawsSomething(host.Grab(), menu->Window->geometry()));

    {
        ::qzr::testing::ScopedLogCapture log;
        // A separate vector for the refused menu keeps its commands apart from those of the open
        // one.
        std::vector<std::string> other;
        menus.ShowContextMenu({300, 300}, Options(&other));
        EXPECT_EQ(log->Count(core::LogLevel::Warning, "Trying to open a 2nd context menu"), 1);
        EXPECT_EQ(menus.OpenMenu(), menu);
    }

    QTest::mouseClick(menu->Items()[1]->SelectButton, Qt::LeftButton);
    EXPECT_EQ(ran, std::vector<std::string>{"Copy value and name"});
    // No frame has run since the click, so this checks that a closed menu stops counting as open
    // immediately.
    EXPECT_EQ(menus.OpenMenu(), nullptr);
    menus.ShowContextMenu({60, 60}, Options(&ran));  // at once, in the same frame
    ASSERT_NE(menus.OpenMenu(), nullptr);
    host.Frames(2);

    // A press beside the menu closes it without running anything.
    QTest::mouseClick(menus.OpenMenu()->Background, Qt::LeftButton, Qt::NoModifier, QPoint(500, 400));
    host.Frame();
    EXPECT_EQ(menus.OpenMenu(), nullptr);
    // Still the one entry from the earlier click.
    EXPECT_EQ(ran.size(), 1U);
    EXPECT_FALSE(testing::ShowsText(host.window.get(), "Copy value and name"));
}

}  // namespace
}  // namespace qzr::shell
