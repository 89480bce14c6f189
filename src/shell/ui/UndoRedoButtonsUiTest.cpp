// The undo and redo buttons of the editing features with a history per view, on real buttons with a tab
// strip: hidden until the feature offers its history, usable and in full colour exactly while the history
// of the view in front can take the step, following the tabs, and acting on the view in front even when
// that changed without a tab change.

#include <QApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "shell/MenuItemManager.h"
#include "shell/UIMapping.h"
#include "shell/UndoRedoHistory.h"
#include "shell/ui/MenuItems.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/TabButtonController.h"
#include "shell/ui/UndoRedoButtons.h"

namespace qzr::shell {
namespace {

using interaction::UIID;

// One view's history: steps counted; an undo makes a redo possible.
class History final : public UndoRedoManager {
public:
    bool CanUndo() const override { return undoable > 0; }
    bool CanRedo() const override { return redoable > 0; }
    void Undo() override {
        if (!CanUndo()) {
            return;
        }
        ++undos;
        --undoable;
        ++redoable;
        ValidateButtons();
    }
    void Redo() override {
        if (!CanRedo()) {
            return;
        }
        ++redos;
        --redoable;
        ++undoable;
        ValidateButtons();
    }
    int undoable = 0;
    int redoable = 0;
    int undos = 0;
    int redos = 0;
};

// The views of a feature, one per tab name; the one in front is the active tab's unless set otherwise.
template <typename Interface>
class Histories final : public Interface {
public:
    explicit Histories(TabButtonController& tabs) : _tabs(tabs) {}
    std::shared_ptr<UndoRedoManager> Current() override {
        if (front) {
            return front;
        }
        return _tabs.ActiveTab() != nullptr ? OfTab(_tabs.ActiveTab()->TabIdentifier) : nullptr;
    }
    std::shared_ptr<UndoRedoManager> OfTab(const TabInfo& tab) override {
        const auto it = views.find(tab.TabName);
        return it != views.end() ? it->second : nullptr;
    }
    std::map<std::string, std::shared_ptr<History>> views;
    std::shared_ptr<History> front;

private:
    TabButtonController& _tabs;
};

// The largest alpha of the button's icon as drawn: full for a usable button, at most half for one that
// is not.
int IconAlpha(const QToolButton& button) {
    const QImage picture =
        button.icon().pixmap(button.iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
    int alpha = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            alpha = std::max(alpha, qAlpha(picture.pixel(x, y)));
        }
    }
    return alpha;
}

template <typename Button, typename Interface>
void UndoAndRedoFollowTheViewInFront(UIID undoId, UIID redoId) {
    testing::ShellHost host;
    // The hidden menu items, from an earlier test of this program or our own.
    if (core::InstanceLocator::Resolve<MenuItemManager>() == nullptr) {
        core::InstanceLocator::RegisterInstance(std::make_shared<MenuItemManager>(), true);
    }
    auto* strip = new QWidget(host.window.get());
    new QHBoxLayout(strip);
    auto* tabs = engine::SceneObject::Create("TabBar")->AddComponent<TabButtonController>(
        strip, testing::MessageBoxes());
    host.Frame();
    const TabInfo first(TabViewType::Sketch, "First");
    const TabInfo second(TabViewType::Sketch, "Second");
    tabs->AddTab(first, true, false);
    tabs->AddTab(second, false, false);
    host.Frame();
    ASSERT_EQ(tabs->ActiveTab()->TabName(), "First");

    // The buttons reach the tab bar and, once registered, the feature's histories as the shell's installer
    // hands them.
    UndoRedoButtonServices services;
    services.Tabs = [tabs] { return tabs; };
    services.Histories = [](UIID) -> IUndoRedoHistories* {
        return core::InstanceLocator::Resolve<Interface>();
    };
    QToolButton* buttons[2] = {};
    const UIID ids[2] = {undoId, redoId};
    for (int i = 0; i < 2; ++i) {
        buttons[i] = new QToolButton(host.canvas);
        buttons[i]->setObjectName(QString::fromStdString(UiidName(ids[i])));
        buttons[i]->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowBack));
        buttons[i]->setToolButtonStyle(Qt::ToolButtonIconOnly);
        buttons[i]->move(40 * i, 0);
        engine::SceneObject* object = engine::SceneObject::Create(UiidName(ids[i]));
        // The features set their histories' commands in the host's table, which the buttons are handed.
        object->AddComponent<Button>(buttons[i], ids[i], host.commands, services);
        object->AddComponent<MenuItemActivator>(ids[i]);
        object->AddComponent<CommandActivator>(ids[i], host.commands);
    }
    QToolButton* undo = buttons[0];
    QToolButton* redo = buttons[1];
    host.Frame();
    EXPECT_FALSE(undo->isVisible()) << "no history is offered yet";
    EXPECT_FALSE(redo->isVisible());

    auto histories = std::make_shared<Histories<Interface>>(*tabs);
    auto a = std::make_shared<History>();
    auto b = std::make_shared<History>();
    a->undoable = 1;
    histories->views = {{"First", a}, {"Second", b}};
    RegisterUndoRedoHistories<Interface>(histories, undoId, redoId, host.commands);
    host.Frame();
    ASSERT_TRUE(undo->isVisible());
    ASSERT_TRUE(redo->isVisible());
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(IconAlpha(*undo), 255);
    EXPECT_LE(IconAlpha(*redo), 128) << "the icon of a button that cannot act is dimmed";

    QTest::mouseClick(undo, Qt::LeftButton);
    host.Frame();
    EXPECT_EQ(a->undos, 1);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled()) << "the undone step can be redone";
    EXPECT_EQ(IconAlpha(*redo), 255);

    // The second tab's view has nothing to undo or redo.
    tabs->SwitchTo(second);
    host.Frame();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    // A step in the first view, behind, no longer sets the buttons.
    a->ValidateButtons();
    EXPECT_FALSE(redo->isEnabled());
    tabs->SwitchTo(first);
    host.Frame();
    EXPECT_TRUE(redo->isEnabled());

    // The view in front changed without a tab change: a click acts on it, not on the one registered.
    b->undoable = 1;
    histories->front = b;
    QTest::mouseClick(redo, Qt::LeftButton);
    host.Frame();
    EXPECT_EQ(a->redos, 0);
    EXPECT_EQ(b->redos, 0) << "the second view has nothing to redo";
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_TRUE(undo->isEnabled()) << "the buttons now show the second view";
    QTest::mouseClick(undo, Qt::LeftButton);
    host.Frame();
    EXPECT_EQ(b->undos, 1);
    EXPECT_EQ(a->undos, 1);

    // The hotkeys' road: the menu's commands act on the view in front too.
    host.commands.Execute(redoId);
    EXPECT_EQ(b->redos, 1);

    UnregisterUndoRedoHistories<Interface>(histories.get(), undoId, redoId, host.commands);
    host.Frame();
    EXPECT_FALSE(undo->isVisible()) << "the history went";
    core::InstanceLocator::ClearAll();
}

TEST(UndoRedoButtonsUiTest, TheThreeDSketchButtonsFollowTheSketchViewInFront) {
    UndoAndRedoFollowTheViewInFront<ConditionalButtonCommand, ISketchUndoRedoHistories>(UIID::SketchUndo,
                                                                                        UIID::SketchRedo);
}

TEST(UndoRedoButtonsUiTest, TheSheetSketchButtonsFollowTheSheetInFront) {
    UndoAndRedoFollowTheViewInFront<UnRedoConditionalButton, IPidSketchUndoRedoHistories>(
        UIID::SketchItemUndo, UIID::SketchItemRedo);
}

TEST(UndoRedoButtonsUiTest, ATintMultipliesEveryPixelByTheColour) {
    testing::App();
    QPixmap picture(4, 4);
    picture.fill(QColor(200, 100, 50, 255));
    const QIcon tinted = TintedIcon(QIcon(picture), QColor::fromRgbF(0.5, 0.5, 0.5, 0.5), QSize(4, 4));
    const QImage result =
        tinted.pixmap(QSize(4, 4), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb p = result.pixel(1, 1);
    EXPECT_EQ(qAlpha(p), 128);
    EXPECT_NEAR(qRed(p), 100, 2) << "red halved";
    EXPECT_NEAR(qGreen(p), 50, 2);
    EXPECT_TRUE(TintedIcon(QIcon(), Qt::white, QSize(4, 4)).isNull());
}

}  // namespace
}  // namespace qzr::shell
