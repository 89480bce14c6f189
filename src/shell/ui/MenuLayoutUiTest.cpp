#include "shell/ui/MenuLayout.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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

TEST(MenuLayoutUiTest, AModeMovesWidgetsIntoATabbedContainerAndBack) {
    ShellHost host;
    auto bus = std::make_shared<core::MessageManager>();
    core::InstanceLocator::RegisterInstance(bus, false);
    auto* menu = new QWidget(host.canvas);
    auto* menuLayout = new QVBoxLayout(menu);
    std::vector<QWidget*> moved;
    for (const char* name : {"Comments", "Layers"}) {
        auto* w = new QWidget(menu);
        w->setObjectName(name);
        menuLayout->addWidget(w);
        moved.push_back(w);
    }
    auto* tabs = new QTabWidget(host.canvas);
    tabs->addTab(new QWidget, "Attributes");
    auto* switcher = engine::SceneObject::Create("Switcher")->AddComponent<MenuObjectSwitcher>();
    switcher->ObjectsToMove = {moved[0], moved[1]};
    switcher->targetParents.push_back({core::MessageType::SorviPidMode, tabs});
    host.Frame();

    bus->Send(core::MessageType::SorviPidMode, true);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Attributes");
    EXPECT_EQ(tabs->tabText(1), "Layers") << "the objects are moved in reverse order of the list";
    EXPECT_EQ(tabs->tabText(2), "Comments");
    bus->Send(core::MessageType::SorviPidMode, false);
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(moved[0]->parentWidget(), menu);
    EXPECT_EQ(moved[1]->parentWidget(), menu);
    core::InstanceLocator::ClearAll();
}

TEST(MenuLayoutUiTest, ATabChangeScrollsTheMenuUpAndClosesItsOpenToggle) {
    ShellHost host;
    auto* strip = new QWidget(host.canvas);
    auto* tabs = engine::SceneObject::Create("TabBar")->AddComponent<TabButtonController>(strip);
    auto* area = new QScrollArea(host.canvas);
    area->setGeometry(0, 0, 100, 100);
    auto* content = new QWidget;
    content->setFixedSize(90, 1000);
    area->setWidget(content);
    area->show();
    auto* button = new QPushButton(host.canvas);
    auto* toggle = new UiToggle(button);
    auto* object = engine::SceneObject::Create("Menu");
    object->AddComponent<MenuScrollPositionResetter>(area);
    object->AddComponent<MenuToggleTabChangeListener>(toggle);
    host.Frame();
    area->verticalScrollBar()->setValue(500);
    toggle->SetIsOn(true);
    tabs->AddTab(TabInfo(TabViewType::Settings, "Settings"), true, false);
    host.Frames(3);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(toggle->IsOn());
}

}  // namespace
}  // namespace qzr::shell
