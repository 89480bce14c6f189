/*
 * Drives the menu components the way a running window would, through mode messages, tab changes,
 * GUI state changes, scrolling and mouse clicks, and checks the geometry, parents and published
 * values that result. The tests build a ShellHost first and hang their widgets under its canvas or
 * window. A component is added to a scene object and given at least one frame before its trigger
 * is sent. The tree bar and the shared heights outlive a test, so a test that sets them also puts
 * them back.
 */
#include "shell/ui/MenuLayout.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "shell/MenuItemManager.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/TabButtonController.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;

// A scroll view 100 pixels high over content ten times that.
QScrollArea* TallScrollArea(QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setGeometry(0, 0, 100, 100);
    auto* content = new QWidget;
    content->setFixedSize(90, 1000);
    // The area takes ownership of the content, and because this comes before show() the content
    // becomes visible with it. The fixed height leaves the bar a range of roughly 900, so the
    // positions 30 and 500 used by the tests are not clamped.
    area->setWidget(content);
    area->show();
    return area;
}

TEST(MenuLayoutUiTest, AModeMovesWidgetsIntoATabbedContainerAndBack) {
    ShellHost host;
    // The switcher is handed only the raw pointer, so this shared pointer has to keep the bus
    // alive while messages are sent.
    auto bus = std::make_shared<core::MessageManager>();
    auto* menu = new QWidget(host.canvas);
    auto* menuLayout = new QVBoxLayout(menu);
    std::vector<QWidget*> moved;
    for (const char* name : {"Comments", "Layers"}) {
        auto* w = new QWidget(menu);
        // The tab made for a moved widget takes the object name as its caption, which the tabText
        // checks read.
        w->setObjectName(name);
        menuLayout->addWidget(w);
        moved.push_back(w);
    }
    auto* tabs = new QTabWidget(host.canvas);
    tabs->addTab(new QWidget, "Attributes");
    auto* switcher =
        engine::SceneObject::Create("Switcher")->AddComponent<MenuObjectSwitcher>([bus = bus.get()] {
            return bus;
        });
    switcher->ObjectsToMove = {moved[0], moved[1]};
    switcher->targetParents.push_back({core::MessageType::SorviPidMode, tabs});
    // The switcher has to start while both widgets are still under the menu, because the parent
    // found at that moment is the one they return to when the mode ends.
    host.Frame();

    bus->Send(core::MessageType::SorviPidMode, true);
    // The container's own tab plus one for each of the two moved widgets makes three. Walking the
    // list backwards puts "Layers" at 1 and "Comments" at 2, behind "Attributes" at 0.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Attributes");
    EXPECT_EQ(tabs->tabText(1), "Layers") << "the objects are moved in reverse order of the list";
    EXPECT_EQ(tabs->tabText(2), "Comments");
    bus->Send(core::MessageType::SorviPidMode, false);
    // Leaving the mode takes away only the tabs of the moved widgets; the container's own tab
    // stays.
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(moved[0]->parentWidget(), menu);
    EXPECT_EQ(moved[1]->parentWidget(), menu);
    core::InstanceLocator::ClearAll();
}

TEST(MenuLayoutUiTest, ATabChangeScrollsTheMenuUpAndClosesItsOpenToggle) {
    ShellHost host;
    auto* strip = new QWidget(host.canvas);
    auto* tabs = engine::SceneObject::Create("TabBar")->AddComponent<TabButtonController>(
        strip, testing::MessageBoxes());
    QScrollArea* area = TallScrollArea(host.canvas);
    auto* button = new QPushButton(host.canvas);
    auto* toggle = new UiToggle(button);
    auto* object = engine::SceneObject::Create("Menu");
    object->AddComponent<MenuScrollPositionResetter>(area, [tabs] { return tabs; });
    object->AddComponent<MenuToggleTabChangeListener>(toggle, [tabs] { return tabs; });
    host.Frame();
    // Both states are set after the first frame and before the tab change. Without them the bar
    // would stand at 0 and the toggle would be off anyway, and the final checks would prove
    // nothing.
    area->verticalScrollBar()->setValue(500);
    toggle->SetIsOn(true);
    tabs->AddTab(TabInfo(TabViewType::Settings, "Settings"), true, false);
    host.Frames(3);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(toggle->IsOn());
}

// Showing the tab strip and the tree bar shortens a container by both heights and moves it below the bar;
// a notifying container publishes its left edge from the right edge of its parent, again after a resize.
TEST(MenuLayoutUiTest, AMenuContainerKeepsClearOfTheTabStripAndTheTreeBarAndPublishesItsAnchor) {
    ShellHost host;
    // The heights are static and shared by every container, so a height left from earlier would
    // already shorten this one and spoil the full-height check.
    MenuContainerResizeListener::ResetSharedHeights();
    auto* strip = new QWidget(host.window.get());
    strip->setFixedHeight(30);
    auto* tabs = engine::SceneObject::Create("TabBar")->AddComponent<TabButtonController>(
        strip, testing::MessageBoxes());
    auto* treeBar = new QWidget(host.window.get());
    treeBar->setFixedHeight(24);
    SetMenuTreeBar(treeBar);
    auto* menu = new QWidget(host.canvas);
    // The menu lies flush with the canvas's right edge, so its left edge is 200 pixels from it.
    // The anchor is measured leftwards from that edge and is therefore -200.
    menu->setGeometry(host.canvas->width() - 200, 0, 200, host.canvas->height());
    menu->show();
    auto* listener =
        engine::SceneObject::Create("RightMenu")
            ->AddComponent<MenuContainerResizeListener>(menu, host.Store(), [tabs] { return tabs; });
    listener->NotifyRightAnchorListeners = true;
    host.Frames(3);
    EXPECT_FLOAT_EQ(host.guiState.GetValue<float>(core::ConfigKey::RightMenuAnchorX), -200.0F);
    const int full = host.canvas->height();
    EXPECT_EQ(menu->geometry(), QRect(host.canvas->width() - 200, 0, 200, full));

    host.guiState.Set(core::ConfigKey::TabMenuShown, true);
    // The tree bar shows while the project tree is hidden, so false brings the bar in and true
    // takes it away.
    host.guiState.Set(core::ConfigKey::ProjectTreeVisible, false);
    // Only the tree bar pushes the container down, so its top is at 24, while the height loses
    // both 30 and 24.
    EXPECT_EQ(menu->geometry(), QRect(host.canvas->width() - 200, 24, 200, full - 30 - 24));
    host.guiState.Set(core::ConfigKey::ProjectTreeVisible, true);
    host.guiState.Set(core::ConfigKey::TabMenuShown, false);
    // The two are taken away in the opposite order to their coming, and the container still
    // regains its first position and height.
    EXPECT_EQ(menu->geometry(), QRect(host.canvas->width() - 200, 0, 200, full));

    // A wider window: the container moved with it, and one frame later the anchor follows.
    host.canvas->resize(host.canvas->width() + 100, host.canvas->height());
    // No layout holds the menu, so the test moves it by hand. The width read here is the new one,
    // which puts the left edge 250 pixels from the right.
    menu->move(host.canvas->width() - 250, 0);
    QApplication::processEvents();
    // The anchor is published after a count of frames and not in the resize event itself, so the
    // check has to wait for them.
    host.Frames(2);
    EXPECT_FLOAT_EQ(host.guiState.GetValue<float>(core::ConfigKey::RightMenuAnchorX), -250.0F);
    (void)tabs;
    // The tree bar widget is destroyed with the host's window, and the heights would carry over
    // into later tests, so both are reset here.
    SetMenuTreeBar(nullptr);
    MenuContainerResizeListener::ResetSharedHeights();
}

// A panel beside a scroll view moves with its content; the tree bar coming and going moves its parent by
// the bar's height, only while the panel shows.
TEST(MenuLayoutUiTest, APanelFollowsTheScrolledContentAndTheTreeBar) {
    ShellHost host;
    auto* treeBar = new QWidget(host.window.get());
    treeBar->setFixedHeight(24);
    SetMenuTreeBar(treeBar);
    QScrollArea* area = TallScrollArea(host.canvas);
    auto* holder = new QWidget(host.canvas);
    holder->setGeometry(120, 50, 100, 200);
    holder->show();
    // The panel sits in a holder so that the two movements stay apart: scrolling changes the
    // panel's y inside the holder, and the tree bar changes the holder's y on the canvas.
    auto* panel = new QWidget(holder);
    panel->setGeometry(0, 10, 100, 40);
    panel->show();
    auto* listener =
        engine::SceneObject::Create("Popup")->AddComponent<PanelScrollEventListener>(panel, area);
    // The listener takes its starting values here, with the content unscrolled and the panel at
    // 10; later scrolling is measured from them.
    host.Frame();
    EXPECT_EQ(panel->y(), 10);
    // Scrolling down by 30 moves the content up by 30, so the panel goes from 10 to -20. No frame
    // is run in between: the panel follows the scroll bar at once.
    area->verticalScrollBar()->setValue(30);
    EXPECT_EQ(panel->y(), -20) << "the panel scrolls with the content";
    area->verticalScrollBar()->setValue(0);
    EXPECT_EQ(panel->y(), 10);

    host.guiState.Set(core::ConfigKey::ProjectTreeVisible, false);
    EXPECT_EQ(holder->y(), 50 + 24) << "down when the bar comes";
    // Setting the same value again must not add a second 24 to the holder's position.
    host.guiState.Set(core::ConfigKey::ProjectTreeVisible, false);
    EXPECT_EQ(holder->y(), 50 + 24) << "no change, no move";
    host.guiState.Set(core::ConfigKey::ProjectTreeVisible, true);
    EXPECT_EQ(holder->y(), 50) << "up when it goes";
    // Hidden, the panel's parent stays where it is.
    panel->hide();
    host.guiState.Set(core::ConfigKey::ProjectTreeVisible, false);
    EXPECT_EQ(holder->y(), 50);
    // The offset stays at 0 as well, so no move is recorded that was never made.
    EXPECT_EQ(listener->TreeBarOffset(), 0.0F);
    SetMenuTreeBar(nullptr);
}

// An entry's buttons reach its three operations; the text is shown as plain text.
TEST(MenuLayoutUiTest, AListEntrysButtonsSelectRenameAndDeleteIt) {
    ShellHost host;
    // ListEntry leaves its three operations pure virtual; this entry writes down each call, so
    // both the order and the number of calls can be checked.
    class Entry final : public ListEntry {
    public:
        using ListEntry::ListEntry;
        std::vector<std::string> calls;

    protected:
        void OnRenameButtonClick() override { calls.push_back("rename"); }
        void OnDeleteButtonClick() override { calls.push_back("delete"); }
        void OnSelect() override { calls.push_back("select"); }
    };
    auto* entry = new Entry(host.canvas);
    entry->setGeometry(0, 0, 300, 30);
    entry->Init("<b>View 1</b>");
    entry->show();
    // Pending show and layout events are handled first, so the buttons have their final places
    // when the clicks are sent to them.
    QApplication::processEvents();
    EXPECT_EQ(entry->TextElement->text(), "<b>View 1</b>");
    EXPECT_TRUE(entry->TextElement->isVisible());
    QTest::mouseClick(entry->SelectButton, Qt::LeftButton);
    QTest::mouseClick(entry->RenameButton, Qt::LeftButton);
    QTest::mouseClick(entry->DeleteButton, Qt::LeftButton);
    EXPECT_EQ(entry->calls, (std::vector<std::string>{"select", "rename", "delete"}));
    entry->UpdateText("View 2");
    EXPECT_EQ(entry->TextElement->text(), "View 2");
    QTest::mouseClick(entry->SelectButton, Qt::LeftButton);
    // Three clicks before and one after make four; a second connection made by UpdateText would
    // give five.
    EXPECT_EQ(entry->calls.size(), 4u) << "updating the text connects nothing again";
}

}  // namespace
}  // namespace qzr::shell
