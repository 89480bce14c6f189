/*
 * Drives a tab bar in a real window and checks switching, vetoes, closing, renaming and scrolling
 * through calls, mouse clicks and the events raised. The fixture writes changed, closed and
 * second-select events into one log, so their order relative to each other can be compared. A
 * switch or close whose handlers never wait is finished when the call returns, which is why many
 * checks follow directly. Where a handler yields, the test must step frames before it looks at the
 * outcome.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/SceneObject.h"
#include "shell/Statusbar.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/ScrollingTabStrip.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/TabButtonController.h"
#include "shell/ui/TabDependentActiveSetter.h"
#include "shell/ui/TooltipManager.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;

class TabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        strip = new QWidget(host.window.get());
        strip->setObjectName("TabStrip");
        auto* layout = new QHBoxLayout(strip);
        layout->addStretch(1);
        strip->setGeometry(0, 0, host.window->width(), 36);
        host.canvas->setGeometry(0, 36, host.window->width(), host.window->height() - 36);
        tabs = engine::SceneObject::Create("TabBar")->AddComponent<TabButtonController>(
            strip, testing::MessageBoxes());
        // The frame runs before the subscriptions, so anything the bar raises while coming up
        // stays out of the log and each test starts with an empty one.
        host.Frame();
        tabs->OnTabChanged.Subscribe(
            [this](const TabChangedEventArgs& e) { log.push_back("changed " + e.NewValue->TabName()); });
        // The name is copied while the event runs, because the button goes away with its close and
        // must not be kept for later.
        tabs->OnTabClosed.Subscribe(
            [this](const TabClosedEventArgs& e) { log.push_back("closed " + e.Tab->TabName()); });
        tabs->OnTabSecondSelect.Subscribe(
            [this](TabButtonBehaviour* t) { log.push_back("second " + t->TabName()); });
    }

    std::string Active() const { return tabs->ActiveTab()->TabName(); }
    // The names in slot order, which need not be the order of opening. The 3D tab is not among
    // them, so an empty list means that only it is left.
    std::vector<std::string> Open() const {
        std::vector<std::string> names;
        for (const TabInfo& t : tabs->OpenTabs()) {
            names.push_back(t.TabName);
        }
        return names;
    }

    ShellHost host;
    QWidget* strip = nullptr;
    TabButtonController* tabs = nullptr;
    std::vector<std::string> log;
};

// Tabs of these kinds carry no identifier of their own. A lookup ignores the name, so kReport
// still finds its button after that has been renamed.
const TabInfo kSettings(TabViewType::Settings, "Settings");
const TabInfo kReport(TabViewType::Report, "Report");
const TabInfo kSketch(TabViewType::Sketch, "Sketch");

TEST_F(TabsTest, TheStripShowsOnlyWhileATabBesidesTheRootIsOpen) {
    EXPECT_TRUE(TabButtonController::IsInitialised());
    EXPECT_TRUE(tabs->Is3DActive());
    EXPECT_EQ(Active(), "3D");
    EXPECT_FALSE(core::GuiStateHandler::Is(core::ConfigKey::TabMenuShown));
    EXPECT_FALSE(strip->isVisible());

    tabs->AddTab(kSettings, true, false);
    host.Frame();
    EXPECT_TRUE(core::GuiStateHandler::Is(core::ConfigKey::TabMenuShown));
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(Active(), "Settings");
    EXPECT_TRUE(tabs->IsActiveTab(TabViewType::Settings));
    EXPECT_TRUE(testing::ShowsText(strip, "3D"));
    EXPECT_TRUE(testing::ShowsText(strip, "Settings"));
    const QImage shot = host.Grab();
    TabButtonBehaviour* settings = tabs->Find(kSettings);
    // The face is mapped to window coordinates because the grab is indexed by them. The sample
    // lies one pixel in from the corner, away from the label's text, so it reads the plain tint.
    // DisabledColor is the tint of the selected tab.
    const QRect face(settings->widget()->mapTo(host.window.get(), QPoint(0, 0)), settings->widget()->size());
    EXPECT_EQ(QColor(shot.pixel(face.left() + 1, face.top() + 1)), settings->DisabledColor)
        << "the active tab is tinted";
    EXPECT_FALSE(tabs->Find(TabButtonController::RootNodeTab())->Closeable()) << "the 3D tab cannot close";

    QTest::mouseClick(settings->CloseButtonContainer->findChild<QToolButton*>("CloseButton"), Qt::LeftButton);
    host.Frame();
    EXPECT_EQ(Active(), "3D");
    EXPECT_FALSE(core::GuiStateHandler::Is(core::ConfigKey::TabMenuShown));
    EXPECT_FALSE(strip->isVisible());
    // The selection leaves the tab before its close is announced, so "changed 3D" has to stand
    // ahead of "closed Settings".
    EXPECT_EQ(log, (std::vector<std::string>{"changed Settings", "changed 3D", "closed Settings"}));
}

// In a strip too narrow for the tabs' names a long name ends in an ellipsis: the tab stays inside the
// strip with its close button, and its label keeps the whole name as its text and its tooltip.
TEST_F(TabsTest, ALongNameInANarrowStripIsCutWithTheWholeNameInTheTooltip) {
    const TabInfo sheet(TabViewType::SorviPid, "P&ID sheet GA-100 equipment of the process unit");
    tabs->AddTab(sheet, true, false);
    host.Frame();
    TabButtonBehaviour* tab = tabs->Find(sheet);
    ASSERT_NE(tab, nullptr);
    // The width for the uncut name is taken while the strip is still wide. It serves both as the
    // bound for the cut label and as the width to be regained at the end.
    const int whole = tab->TabButton->sizeHint().width();
    strip->resize(240, strip->height());
    // QRect::right() is left + width - 1, so a widget flush with the edge still counts as inside:
    // at x 200 and 40 wide in a strip of 240 its right is 239.
    const auto inside = [&](const QWidget* widget) {
        return QRect(widget->mapTo(strip, QPoint(0, 0)), widget->size()).right() < strip->width();
    };
    // The layout reacts to the new size through the event loop, so the check waits for it instead
    // of reading the geometry at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inside(tab->widget()); }))
        << tab->widget()->width() << " in " << strip->width();
    EXPECT_LT(tab->TabButton->width(), whole) << "the name is cut";
    const auto* close = tab->CloseButtonContainer->findChild<QToolButton*>("CloseButton");
    EXPECT_TRUE(close->isVisible() && inside(close));
    // Qt takes a single ampersand in a button's text as a shortcut mark, so the label doubles it.
    // The tooltip carries the name with one.
    EXPECT_EQ(tab->TabButton->text(), "P&&ID sheet GA-100 equipment of the process unit");
    EXPECT_EQ(TooltipTrigger::Of(tab->TabButton)->text, sheet.TabName);
    // Wide again, the whole name.
    strip->resize(host.window->width(), strip->height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab->TabButton->width() >= whole; }));
}

// In the scrolling strip many tabs keep their whole names and scroll: the arrows come while tabs are out
// of sight, the tab switched to is brought into sight, and the strip never asks for more width.
TEST(ScrollingTabStripTest, ManyTabsScrollWithArrowsAndTheTabSwitchedToComesIntoSight) {
    ShellHost host(480, 300);
    auto* strip = new ScrollingTabStrip(host.window.get());
    strip->setGeometry(0, 0, host.window->width(), 40);
    auto* tabs = engine::SceneObject::Create("TabBar")->AddComponent<TabButtonController>(
        strip, testing::MessageBoxes(), strip->Row());
    host.Frame();
    // The row's parent is the viewport that clips it. The whole face must lie within, so a tab
    // scrolled halfway out counts as not seen.
    const auto seen = [&](const TabInfo& tab) {
        const QWidget* face = tabs->Find(tab)->widget();
        const QWidget* viewport = strip->Row()->parentWidget();
        return viewport->rect().contains(QRect(face->mapTo(viewport, QPoint(0, 0)), face->size()));
    };
    // A tab named anew as it opens (the settings tab takes the name of the language in force) gets the
    // room of its new name.
    tabs->AddTab(kSettings, true, false);
    tabs->Find(kSettings)->SetText("Einstellungen");
    host.Frame();
    EXPECT_TRUE(strip->isVisible());
    const QPushButton* settings = tabs->Find(kSettings)->TabButton;
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings->width() >= settings->sizeHint().width(); }))
        << settings->width() << " for " << settings->sizeHint().width();
    EXPECT_FALSE(strip->Forward()->isVisible()) << "two tabs fit";

    std::vector<TabInfo> opened;
    // Opens tabs until the arrow appears, whatever width the font gives them. The bound stops at
    // 29 tabs, so a strip that never shows its arrow fails the assertion below instead of looping
    // forever.
    for (int i = 1; !strip->Forward()->isVisible() && i < 30; ++i) {
        // Each sketch gets a new identifier; without one the second would equal the first and
        // AddTab would throw.
        opened.emplace_back(TabViewType::Sketch, core::Guid::NewGuid(),
                            "Sketch of the pump station " + std::to_string(i));
        tabs->AddTab(opened.back(), true, false);
        host.Frame();
    }
    ASSERT_TRUE(strip->Forward()->isVisible());
    EXPECT_TRUE(strip->Back()->isVisible());
    EXPECT_LE(strip->minimumSizeHint().width(), 120) << "the strip never widens its window";
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen(opened.back()); })) << "the tab in front is in sight";
    EXPECT_FALSE(seen(TabButtonController::RootNodeTab()));
    const TabButtonBehaviour* last = tabs->Find(opened.back());
    EXPECT_GE(last->TabButton->width(), last->TabButton->sizeHint().width()) << "its whole name";
    EXPECT_FALSE(strip->Forward()->isEnabled());

    // Scrolls back until the arrow is disabled at the left end. The limit of four clicks per
    // opened tab, 20 for five tabs, keeps a strip that never gets there from hanging the test.
    for (std::size_t click = 0; click < 4 * opened.size() && strip->Back()->isEnabled(); ++click) {
        QTest::mouseClick(strip->Back(), Qt::LeftButton);
    }
    EXPECT_TRUE(seen(TabButtonController::RootNodeTab()));
    EXPECT_TRUE(strip->Forward()->isEnabled());
    QTest::mouseClick(tabs->Find(TabButtonController::RootNodeTab())->TabButton, Qt::LeftButton);
    // Waiting handles only Qt's events, while the bar's routines advance by frames, so the
    // condition steps a frame on each try.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        host.Frame();
        return tabs->Is3DActive();
    }));
    tabs->SwitchTo(opened.back());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        host.Frame();
        return seen(opened.back());
    }));

    // Closing every sketch leaves the 3D and settings tabs, which were seen to fit without arrows
    // above, so both arrows must go.
    for (const TabInfo& tab : opened) {
        tabs->CloseTab(tab);
        host.Frame();
    }
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !strip->Forward()->isVisible() && !strip->Back()->isVisible(); }));
}

TEST_F(TabsTest, AddingAnOpenTabOrTheRootFails) {
    tabs->AddTab(kSettings, false, false);
    // A separately built value is refused just like the constant, so it is the tab's identity that
    // counts and not the object passed in.
    EXPECT_THROW(tabs->AddTab(TabInfo(TabViewType::Settings, "Settings"), false, false),
                 base::InvalidOperationError);
    EXPECT_THROW(tabs->AddTab(TabButtonController::RootNodeTab(), false, false), base::InvalidOperationError);
    const core::Guid id = core::Guid::NewGuid();
    tabs->AddTab(TabInfo(TabViewType::Photo, id, "Photo 1"), false, false);
    EXPECT_TRUE(tabs->IsTabOpen(TabInfo(TabViewType::Photo, id, "renamed"))) << "same kind and identifier";
    EXPECT_FALSE(tabs->IsTabOpen(TabInfo(TabViewType::Screenshot, id, "Photo 1")));
    EXPECT_EQ(Active(), "3D") << "added without switching";
}

TEST_F(TabsTest, ClickingTheActiveTabRaisesSecondSelectOnlyWhenRenamable) {
    int changing = 0;
    // The handler is no coroutine and returns an empty routine. RunAsyncEvent treats that as
    // having no steps and goes on to the next handler within the same call.
    tabs->OnTabChanging.Subscribe([&](TabChangingEventArgs&) -> core::Routine {
        ++changing;
        return {};
    });
    tabs->AddTab(kSettings, true, false);
    tabs->AddTab(kReport, true, true);
    // Opening the two tabs with a switch has already run the handler and written to the log, so
    // both start afresh here.
    changing = 0;
    log.clear();
    QTest::mouseClick(tabs->Find(kReport)->TabButton, Qt::LeftButton);
    tabs->SwitchTo(kReport, true);
    tabs->SwitchTo(kSettings);
    tabs->SwitchTo(kSettings, true);
    // Report is active and renamable, so the mouse click and the call marked as a click each raise
    // second-select. The plain switch to Settings is the one real change and the one run of the
    // handler. The last call hits the active Settings tab, which is not renamable, and does
    // nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"second Report", "second Report", "changed Settings"}));
    EXPECT_EQ(changing, 1);
}

TEST_F(TabsTest, AVetoKeepsTheOldTabButAForcedSwitchOnCloseIgnoresIt) {
    tabs->AddTab(kSettings, true, false);
    int changingCalls = 0;
    // A coroutine lambda's captures live in the closure, not in the routine. The event holds the
    // handler by shared pointer and the run keeps its own copy of that pointer, so the captures
    // stay valid across the frames.
    tabs->OnTabChanging.Subscribe([&](TabChangingEventArgs& e) -> core::Routine {
        ++changingCalls;
        e.Abort = true;
        co_yield nullptr;
    });
    std::vector<bool> results;
    tabs->SwitchTo(TabButtonController::RootNodeTab(), [&](bool active) { results.push_back(active); });
    EXPECT_TRUE(results.empty()) << "the handler waits a frame";
    host.Frame();
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(Active(), "Settings");

    // Closing the active tab first switches away by force. The handler sets Abort again, but the
    // switch goes through once the handler has ended; the first call came from the refused switch
    // above, which makes two.
    tabs->CloseTab(kSettings);
    host.Frames(2);
    EXPECT_EQ(changingCalls, 2) << "the forced switch still runs the handlers";
    EXPECT_EQ(Active(), "3D");
    EXPECT_TRUE(tabs->OpenTabs().empty());
}

TEST_F(TabsTest, ClosingTheActiveTabActivatesTheLastOtherTabInTableOrder) {
    tabs->AddTab(kSettings, false, false);
    tabs->AddTab(kReport, false, false);
    tabs->AddTab(kSketch, true, false);
    tabs->CloseTab(kSettings);
    EXPECT_EQ(Active(), "Sketch") << "closing a tab that is not active keeps the selection";
    // The freed first slot takes the next tab, so it enumerates first.
    const TabInfo help(TabViewType::Help, "Help");
    tabs->AddTab(help, false, false);
    EXPECT_EQ(Open(), (std::vector<std::string>{"Help", "Report", "Sketch"}));
    // The slots now hold Help, Report and Sketch. Closing the active one each time selects the
    // last that remains: Report, then Help, and the 3D tab once the table is empty.
    tabs->CloseTab(kSketch);
    EXPECT_EQ(Active(), "Report");
    tabs->CloseTab(kReport);
    EXPECT_EQ(Active(), "Help");
    tabs->CloseTab(help);
    EXPECT_EQ(Active(), "3D");
    host.Frame();
    // The one label left belongs to the 3D tab. The frame before gives the closed buttons' widgets
    // time to go.
    EXPECT_EQ(strip->findChildren<QPushButton*>("Label").size(), 1U) << "closed buttons are gone";
}

TEST_F(TabsTest, HandlersRunOneAfterAnotherOneStepPerFrame) {
    tabs->AddTab(kSettings, false, false);
    std::vector<std::string> steps;
    tabs->OnTabChanging.Subscribe([&](TabChangingEventArgs&) -> core::Routine {
        for (int i = 0; i < 3; ++i) {
            steps.push_back("a" + std::to_string(i));
            co_yield nullptr;
        }
    });
    tabs->OnTabChanging.Subscribe([&](TabChangingEventArgs&) -> core::Routine {
        steps.push_back("b");
        co_return;
    });
    bool done = false;
    tabs->SwitchTo(kSettings, [&](bool) { done = true; });
    // The first step runs inside SwitchTo, so "a0" is there before any frame.
    EXPECT_EQ(steps, std::vector<std::string>{"a0"});
    host.Frame();
    host.Frame();
    EXPECT_EQ(steps, (std::vector<std::string>{"a0", "a1", "a2"}));
    EXPECT_FALSE(done);
    // The yield after "a2" costs a third frame. In it the first handler ends, the second runs
    // through without waiting and the finished action is called.
    host.Frame();
    EXPECT_EQ(steps, (std::vector<std::string>{"a0", "a1", "a2", "b"}));
    EXPECT_TRUE(done);
}

TEST_F(TabsTest, TwoOverlappingClosesCloseOnce) {
    tabs->AddTab(kSettings, true, false);
    // The yield keeps the first close open for a frame, so the second call arrives while it is
    // under way. A handler that ended at once would not make the two overlap.
    tabs->OnTabClosing.Subscribe([](TabClosingEventArgs&) -> core::Routine { co_yield nullptr; });
    log.clear();
    tabs->CloseTab(kSettings);
    tabs->CloseTab(kSettings);
    host.Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"changed 3D", "closed Settings"}));
}

TEST_F(TabsTest, AFailingHandlerEndsTheSwitchWithFalse) {
    tabs->AddTab(kSettings, false, false);
    tabs->OnTabChanging.Subscribe([](TabChangingEventArgs&) -> core::Routine {
        co_yield nullptr;
        // The throw comes after the yield, so it is caught while the routine is stepped in a later
        // frame and not around its first step. The caller still gets its answer, as false.
        throw base::IOError("disk gone");
    });
    std::vector<bool> results;
    tabs->SwitchTo(kSettings, [&](bool active) { results.push_back(active); });
    host.Frames(2);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(Active(), "3D");
}

TEST_F(TabsTest, RenamingNeedsARenamableOpenTab) {
    tabs->AddTab(kSettings, false, false);
    tabs->AddTab(kReport, false, true);
    EXPECT_FALSE(tabs->ChangeTabName(kSettings, "Other"));
    EXPECT_TRUE(tabs->ChangeTabName(kReport, "Pipes"));
    EXPECT_EQ(tabs->Find(kReport)->Text(), "Pipes");
    // A rename reaches both the label and the name in the tab's identifier, from which TabName()
    // reads.
    EXPECT_EQ(tabs->Find(kReport)->TabName(), "Pipes");
    EXPECT_FALSE(tabs->ChangeTabName(TabInfo(TabViewType::Help, "Help"), "Other help"));
    host.Frame();
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "A tab of that name already exists."));
}

TEST_F(TabsTest, TabFilteredStatusMessagesFollowTheActiveTab) {
    // The messages sit behind static calls and outlast a test, so leftovers are cleared first and
    // the message made here is disposed of at the end.
    Statusbar::Clear();
    auto message = Statusbar::Register("Sketch saved", std::vector<TabViewType>{TabViewType::Sketch});
    EXPECT_TRUE(Statusbar::GetMessages(true).empty());
    tabs->AddTab(kSketch, true, false);
    EXPECT_EQ(Statusbar::GetMessages(true), std::vector<std::string>{"Sketch saved"});
    tabs->SwitchTo3DTab();
    EXPECT_TRUE(Statusbar::GetMessages(true).empty());
    tabs->SwitchTo(kSketch);
    EXPECT_EQ(Statusbar::GetMessages(true).size(), 1U);
    message->Dispose();
}

TEST_F(TabsTest, APanelShowsOnlyWithItsTabsAndStaysHiddenWhenTheUserHidIt) {
    engine::SceneObject* panel = engine::SceneObject::Create("SketchPanel");
    // ActiveIn is filled straight after creation and ahead of the frame, since Start reads it to
    // find the initial state.
    panel->AddComponent<TabDependentActiveSetter>([this] { return tabs; })->ActiveIn = {TabViewType::Sketch};
    host.Frame();
    tabs->AddTab(kSketch, true, false);
    host.Frames(2);
    EXPECT_TRUE(panel->activeSelf());
    tabs->SwitchTo3DTab();
    host.Frames(2);
    EXPECT_FALSE(panel->activeSelf());
    tabs->SwitchTo(kSketch);
    host.Frames(2);
    EXPECT_TRUE(panel->activeSelf());

    // Leaving the Sketch tab stores that the panel was off. On the way back the tab matches, but
    // the stored false wins. Before this the stored value was true, so the same round trip brought
    // the panel back.
    panel->SetActive(false);  // the user closes the panel in its tab
    tabs->SwitchTo3DTab();
    host.Frames(2);
    tabs->SwitchTo(kSketch);
    host.Frames(2);
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace qzr::shell
