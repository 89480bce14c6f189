#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/state/GuiStateHandler.h"
#include "engine/scene/SceneObject.h"
#include "shell/ui/PanMode.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;
using Key = core::ConfigKey;

TEST(PanModeUiTest, PanModeFollowsItsKeyShowsItsCursorAndEndsOnOtherInput) {
    ShellHost host(800, 600);
    auto* view = new QWidget(host.window.get());
    view->setGeometry(200, 0, 600, 600);
    view->show();
    view->lower();  // the canvas lies over the view, as in the program
    auto* own = new QToolButton(host.canvas);
    own->setObjectName("SorviPidPanMode");
    own->setGeometry(10, 10, 80, 30);
    own->show();
    auto* other = new QPushButton("Other", host.canvas);
    other->setGeometry(10, 60, 80, 30);
    other->show();
    auto* handler = new BasePanHandler(view, QCursor(Qt::OpenHandCursor), Key::SorviPidPanMode,
                                       interaction::UIID::SorviPidPanMode, host.Store());
    engine::SceneObject::Create("Pan", nullptr)->AddComponent<PanModeUpdater>(handler);
    host.Frame();

    host.guiState.Set(Key::SorviPidPanMode, core::Value(true));
    EXPECT_TRUE(handler->PanMode());
    QCursor::setPos(host.window->mapToGlobal(QPoint(500, 300)));
    host.Frame();
    EXPECT_EQ(handler->GetMouseOverUI(), BasePanHandler::UIType::None);
    EXPECT_TRUE(handler->PanCursorShown());
    EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);

    // The mode's own switch keeps it; another control ends it, and the key follows.
    QTest::mouseClick(own, Qt::LeftButton);
    EXPECT_TRUE(handler->PanMode());
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_FALSE(handler->PanMode());
    EXPECT_FALSE(host.guiState.GetValue<bool>(Key::SorviPidPanMode));
    host.Frame();
    EXPECT_FALSE(handler->PanCursorShown());

    // Any other GUI state change ends it, and so does a right click.
    host.guiState.Set(Key::SorviPidPanMode, core::Value(true));
    host.guiState.Set(Key::ShowOnly, core::Value(true));
    EXPECT_FALSE(handler->PanMode());
    host.guiState.Set(Key::SorviPidPanMode, core::Value(true));
    QTest::mouseClick(host.canvas, Qt::RightButton, Qt::NoModifier, QPoint(500, 300));
    EXPECT_FALSE(handler->PanMode());
    // A left press on the sheet while it is on makes the pan active.
    host.guiState.Set(Key::SorviPidPanMode, core::Value(true));
    QTest::mousePress(host.canvas, Qt::LeftButton, Qt::NoModifier, QPoint(500, 300));
    EXPECT_TRUE(handler->IsPanActive());
    QTest::mouseRelease(host.canvas, Qt::LeftButton, Qt::NoModifier, QPoint(500, 300));
    EXPECT_FALSE(handler->IsPanActive());
    EXPECT_TRUE(handler->PanMode());
}

}  // namespace
}  // namespace qzr::shell
