// The 3D sketches as a user meets them: sketch mode opened from the side menu gives a tab "Sketch (1)" in
// front; a step recorded in its history is undone and redone with the menu's sketch undo and redo buttons
// and with Ctrl+Z and Ctrl+Y; a second sketch has a history of its own, and the buttons follow the tabs.

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <fstream>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/ui/WindowTestSupport.h"
#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "attributes/search/SearchCategory.h"
#include "attributes/AttributeInstaller.h"
#include "attributes/search/SearchManagers.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/state/ModeType.h"
#include "engine/render/Camera.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/SelectionController.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/MeshController.h"
#include "platform/settings/MiscDataRepository.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/ILoadingScreen.h"
#include "shell/Statusbar.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/TabButtonController.h"
#include "sketches/descriptors/SketchDescriptors.h"
#include "sketches/edit/SketchCursorController.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchPlatform.h"
#include "sketches/modifiers/SketchItemHandleDrawer.h"
#include "sketches/modifiers/SketchItemHandles.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/piping/PipingSystem.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/sketchrouting/PipingItemProperties.h"
#include "sketches/sketchrouting/SketchDuctSystems.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"
#include "sketches/ui/PropertiesViewController.h"
#include "sketches/ui/SketchObject.h"
#include "sketches/ui/SketchViewsController.h"
#include "testing/base/RunCommand.h"

namespace qzr::app {
namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;
using sketches::SketchState;
using Entry = sketches::undo::ExtendedDescriptor<SketchState>;

// Items that the test places by hand: each built from its stored state's "Name".
class TestItems final : public sketches::undo::ISketchRestorer<SketchState> {
public:
    std::map<int, std::string> Items;

    std::optional<std::string> CheckRestore(const std::vector<Entry>&,
                                            const std::vector<ElementIdentifier>&) const override {
        return std::nullopt;
    }
    std::vector<ElementIdentifier> Restore(const std::vector<Entry>& entries,
                                           const std::vector<ElementIdentifier>& deleted) override {
        for (const ElementIdentifier& id : deleted) {
            Items.erase(id.Id());
        }
        std::vector<ElementIdentifier> built;
        for (const Entry& entry : entries) {
            Items[entry.Id.Id()] = entry.Data->Name;
            built.push_back(entry.Id);
        }
        return built;
    }

    void Place(sketches::SketchView& view, int id, const std::string& name) {
        Items[id] = name;
        auto state = std::make_shared<sketches::descriptors::BoxDescriptor>();
        state->Type = sketches::items::SketchItemType::Cube;
        state->Name = name;
        view.UnReDoManager.SaveChanges(
            {Entry{std::nullopt, std::move(state), ElementIdentifier(id, ElementSource::Sketch)}}, {}, false);
    }
};

class SketchViewsUiTest : public ::testing::Test {
protected:
    QAbstractButton* Button(const char* name) { return run.Window().findChild<QAbstractButton*>(name); }
    bool Usable(const char* name) {
        QAbstractButton* button = Button(name);
        return button != nullptr && button->isVisible() && button->isEnabled();
    }
    void Click(const char* name) {
        QAbstractButton* button = Button(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(run.RunUntil([&] { return button->isVisible() && button->isEnabled(); })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        run.Frames(2);
    }
    // Holds Ctrl and the key down while the view takes a frame, as a user's key stroke spans frames.
    void CtrlKey(Qt::Key key) {
        QWidget* view = &run.View();
        view->setFocus();
        QTest::keyPress(view, Qt::Key_Control);
        QTest::keyPress(view, key, Qt::ControlModifier);
        run.Frames(1);
        QTest::keyRelease(view, key, Qt::ControlModifier);
        QTest::keyRelease(view, Qt::Key_Control);
        run.Frames(1);
    }
    // A click on the tab of that caption in the tab bar.
    void ClickTab(const QString& caption) {
        QPushButton* label = nullptr;
        for (QPushButton* button : run.Window().findChildren<QPushButton*>("Label")) {
            if (button->isVisible() && button->text() == caption) {
                label = button;
            }
        }
        ASSERT_NE(label, nullptr) << caption.toStdString();
        QTest::mouseClick(label, Qt::LeftButton);
        run.Frames(2);
    }
    // The tab in front, when it is a sketch.
    std::string FrontSketch() {
        auto* tabs = shell::TabButtonController::Instance();
        if (tabs == nullptr || tabs->ActiveTab() == nullptr ||
            tabs->ActiveTab()->TabIdentifier.TabViewType != shell::TabViewType::Sketch) {
            return "";
        }
        return tabs->ActiveTab()->Text();
    }

    // A world point as a point of the view widget (whose row y the view reads as height - y from the
    // bottom).
    QPoint OnView(const math::types::Vector3& world) {
        const auto screen = run.MainCamera().CameraComponent()->WorldToScreenPoint(world);
        return {static_cast<int>(std::lround(screen.x)),
                run.View().height() - static_cast<int>(std::lround(screen.y))};
    }
    void Key(Qt::Key key) {
        QWidget* view = &run.View();
        view->setFocus();
        QTest::keyPress(view, key);
        run.Frames(1);
        QTest::keyRelease(view, key);
        run.Frames(1);
    }
    // The message of the box showing the button, which is then clicked; "no box" when none shows it.
    std::string AnswerBox(const char* button) {
        QPushButton* pressed = run.WaitForVisibleButton(button);
        if (pressed == nullptr) {
            return "no box";
        }
        // The message of this box: the nearest "Message" above its button.
        QLabel* message = nullptr;
        for (QWidget* w = pressed->parentWidget(); w != nullptr && message == nullptr; w = w->parentWidget()) {
            message = w->findChild<QLabel*>("Message");
        }
        std::string text = message != nullptr ? message->text().toStdString() : "";
        QTest::mouseClick(pressed, Qt::LeftButton);
        run.Frames(2);
        return text;
    }
    // The piping system of a new sketch in which the tool bar's Pipe command started a pipe (two nodes);
    // none when it did not.
    sketches::sketchrouting::SketchPipingSystem* OpenSketchWithAPipe(sketches::SketchViewsController*& views) {
        views = OpenSketch();
        if (views == nullptr || views->Current()->Routing() == nullptr) {
            return nullptr;
        }
        Click("SketchCreatePipingNode");
        auto& piping = views->Current()->Routing()->Piping();
        const bool started = run.RunUntil([&] { return !piping.IsEmpty() && piping.Container().Nodes().size() == 2; });
        return started ? &piping : nullptr;
    }
    // An item placed as a create click places it, 12 m in front of the camera.
    sketches::items::SketchItem* PlaceAhead(sketches::SketchView& view, sketches::items::SketchItemType type) {
        auto& camera = run.MainCamera();
        return view.CreateItemFromMenu(type, camera.Position() + camera.Forward() * 12.0F);
    }
    sketches::SketchViewsController* OpenSketch() {
        run.WaitUntilLoaded();
        sketches::SketchViewsController* views = nullptr;
        EXPECT_TRUE(run.RunUntil([&] {
            return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
        }));
        if (views == nullptr) {
            return nullptr;
        }
        if (!Usable("OpenSketchMode")) {
            Click("HeaderGeneral");
        }
        Click("OpenSketchMode");
        EXPECT_TRUE(run.RunUntil([&] { return views->Current() != nullptr && FrontSketch() != ""; }));
        return views;
    }

    test::SampleWindowRun run{"qzr-sketch-views-ui"};
};

// A box in the sketch is clicked and selected, M gives it move handles, and a drag of one of them moves the
// box along the handle's axis while the camera stands still.
TEST_F(SketchViewsUiTest, AClickedItemGetsMoveHandlesAndADragOfOneMovesItAsOneUndoStep) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    ASSERT_NE(view.ItemsController(), nullptr);
    auto& camera = run.MainCamera();
    sketches::items::SketchItem* made = PlaceAhead(view, sketches::items::SketchItemType::Cube);
    ASSERT_NE(made, nullptr);
    const model::elements::ElementIdentifier id = made->ElementId;
    ASSERT_TRUE(run.RunUntil([&] { return Button("SketchUndo")->isEnabled(); })) << "the creation is a step";
    ASSERT_EQ(view.ViewSnapshotManager.ChangeSetCount(), 1);
    // The live item of the cube (undo and redo build it anew).
    auto box = [&]() -> sketches::items::SketchItem* {
        return view.ItemsController()->FindItem(
            [&](const sketches::items::SketchItem& item) { return item.ElementId == id; });
    };
    views->Controller().ActivateEditMode(sketches::items::SketchEditMode::None);
    run.Frames(3);

    // A click on the cube selects it; with edit mode none it has no handles yet.
    const math::types::Vector3 centre = box()->ItemBounds().center;
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(centre));
    ASSERT_TRUE(run.RunUntil([&] { return view.SelectedSketchItems().size() == 1; }))
        << "the cube is selected";
    EXPECT_EQ(view.SelectedSketchItems().front(), box());
    EXPECT_TRUE(view.HandleDrawer()->Handles().empty());

    // M: the move handles of a cube, one per direction.
    Key(Qt::Key_M);
    ASSERT_TRUE(run.RunUntil([&] { return view.HandleDrawer()->Handles().size() == 6; }));
    EXPECT_EQ(views->Controller().EditMode(), sketches::items::SketchEditMode::Move);

    // The shown handle whose axis runs most across the screen.
    sketches::modifiers::SketchItemModifier* handle = nullptr;
    float across = 0.0F;
    ASSERT_TRUE(run.RunUntil([&] {
        for (auto* candidate : view.HandleDrawer()->Handles()) {
            const auto at = candidate->transform().position();
            const QPoint from = OnView(at);
            const QPoint to = OnView(at + candidate->Direction());
            const float length = static_cast<float>(std::hypot(to.x() - from.x(), to.y() - from.y()));
            if (candidate->Shown() && length > across) {
                across = length;
                handle = candidate;
            }
        }
        return handle != nullptr && across > 10.0F;
    }));
    const math::types::Vector3 direction = handle->Direction();
    const math::types::Vector3 start = box()->transform().position();
    const math::types::Vector3 eye = camera.Position();
    const QPoint press = OnView(handle->transform().position());
    const QPoint along = OnView(handle->transform().position() + direction) - press;
    const QPoint end = press + along;
    QTest::mousePress(&run.View(), Qt::LeftButton, {}, press);
    run.Frames(2);
    for (int step = 1; step <= 5; ++step) {
        QTest::mouseMove(&run.View(), press + along * step / 5);
        run.Frames(2);
    }
    QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, end);
    ASSERT_TRUE(run.RunUntil([&] {
        return math::types::Vector3::Dot(box()->transform().position() - start, direction) > 0.5F;
    })) << "the cube moved along the handle's axis";
    const math::types::Vector3 end3 = box()->transform().position();
    const math::types::Vector3 moved = end3 - start;
    EXPECT_NEAR((moved - direction * math::types::Vector3::Dot(moved, direction)).magnitude(), 0.0F, 1e-3F)
        << "and only along it";
    EXPECT_LT((camera.Position() - eye).magnitude(), 1e-3F) << "the camera stood still";
    EXPECT_EQ(view.SelectedSketchItems().size(), 1U) << "the drag kept the selection";
    ASSERT_TRUE(run.RunUntil([&] { return view.ViewSnapshotManager.ChangeSetCount() == 2; }))
        << "the drag is one undo step";
    const auto* state = view.ViewSnapshotManager.CurrentState(id);
    ASSERT_NE(state, nullptr);
    // The history holds the item where the drag left it (scene axes, as records hold them in memory).
    EXPECT_NEAR(state->Data->Position.X, end3.x, 1e-3);
    EXPECT_NEAR(state->Data->Position.Y, end3.y, 1e-3);
    EXPECT_NEAR(state->Data->Position.Z, end3.z, 1e-3);
    run.Frames(3);
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), 2) << "and only one";

    // Ctrl+Z puts the cube back where the drag began; Ctrl+Y moves it again.
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] {
        return box() != nullptr && (box()->transform().position() - start).magnitude() < 1e-3F;
    })) << "undone";
    EXPECT_EQ(view.ItemsController()->Items().size(), 1U);
    CtrlKey(Qt::Key_Y);
    ASSERT_TRUE(run.RunUntil([&] {
        return box() != nullptr && (box()->transform().position() - end3).magnitude() < 1e-3F;
    })) << "redone";

    // Ctrl+C and Ctrl+V: a copy of the selected cube stands on the cursor, one undo step takes it away.
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(box()->ItemBounds().center));
    ASSERT_TRUE(run.RunUntil([&] { return view.SelectedSketchItems().size() == 1; }));
    CtrlKey(Qt::Key_C);
    ASSERT_TRUE(run.RunUntil([&] { return views->CopyBuffer().Items().size() == 1; }));
    CtrlKey(Qt::Key_V);
    ASSERT_TRUE(run.RunUntil([&] { return view.ItemsController()->Items().size() == 2; })) << "pasted";
    const auto* copy = view.ItemsController()->FindItem(
        [&](const sketches::items::SketchItem& item) { return item.ElementId != id; });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(const_cast<sketches::items::SketchItem*>(copy)->Name(), box()->Name() + " (Copy)");
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), 3);
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] { return view.ItemsController()->Items().size() == 1; })) << "paste undone";
}

// A platform in scale mode: a drag of one of its side handles makes the grid longer along the handle, the
// columns re-laid and the side opposite the handle where it was, as one undo step; Ctrl+Z puts the grid
// back.
TEST_F(SketchViewsUiTest, APlatformsSideHandleLengthensItsGridAsOneUndoStep) {
    namespace si = sketches::items;
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    auto& camera = run.MainCamera();
    si::SketchItem* made =
        view.CreateItemFromMenu(si::SketchItemType::Platform, camera.Position() + camera.Forward() * 14.0F);
    ASSERT_NE(made, nullptr);
    const model::elements::ElementIdentifier id = made->ElementId;
    const auto platform = [&]() -> si::SketchPlatform* {
        return dynamic_cast<si::SketchPlatform*>(view.ItemsController()->FindItem(
            [&](const si::SketchItem& item) { return item.ElementId == id; }));
    };
    ASSERT_TRUE(run.RunUntil([&] { return view.ViewSnapshotManager.ChangeSetCount() == 1; }));
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    views->SelectExclusively(*platform());
    ASSERT_TRUE(run.RunUntil([&] {
        const auto selected = view.SelectedSketchItems();
        return selected.size() == 1 && selected.front() == platform();
    }));
    Key(Qt::Key_S);
    ASSERT_TRUE(run.RunUntil([&] { return !view.HandleDrawer()->Handles().empty(); })) << "scale handles";
    // The shown side handle whose axis runs most across the screen.
    sketches::modifiers::SketchItemModifier* handle = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        float across = 0.0F;
        handle = nullptr;
        for (auto* candidate : view.HandleDrawer()->Handles()) {
            if (std::fabs(candidate->Direction().y) > 0.5F) {
                continue;
            }
            const QPoint from = OnView(candidate->transform().position());
            const QPoint to = OnView(candidate->transform().position() +
                                     platform()->transform().rotation() * candidate->Direction());
            const auto length = static_cast<float>(std::hypot(to.x() - from.x(), to.y() - from.y()));
            if (candidate->Shown() && length > across) {
                across = length;
                handle = candidate;
            }
        }
        return handle != nullptr && across > 10.0F;
    }));
    const math::types::Vector3 direction = handle->Direction();
    const bool alongX = std::fabs(direction.x) > 0.5F;
    const float colLength = platform()->ColLength();
    const float rowLength = platform()->RowLength();
    // The side opposite the handle, in the world.
    const auto farSide = [&] {
        si::SketchPlatform* p = platform();
        const math::types::Quaternion turn = p->transform().rotation();
        p->transform().setRotation(math::types::Quaternion::identity);
        auto box = sketches::edit::CalculateTotalBounds(p->sceneObject());
        const math::types::Vector3 local =
            box.center - p->transform().position() - math::types::Vector3::Scale(box.extents, direction);
        p->transform().setRotation(turn);
        return p->transform().position() + turn * local;
    };
    const math::types::Vector3 kept = farSide();
    const math::types::Vector3 world = platform()->transform().rotation() * direction;
    const QPoint press = OnView(handle->transform().position());
    const QPoint along = OnView(handle->transform().position() + world) - press;
    QTest::mousePress(&run.View(), Qt::LeftButton, {}, press);
    run.Frames(2);
    for (int step = 1; step <= 5; ++step) {
        QTest::mouseMove(&run.View(), press + along * step / 5);
        run.Frames(2);
    }
    QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, press + along);
    ASSERT_TRUE(run.RunUntil([&] { return view.ViewSnapshotManager.ChangeSetCount() == 2; }))
        << "the drag is one undo step";
    EXPECT_NEAR(alongX ? platform()->ColLength() : platform()->RowLength(),
                (alongX ? colLength : rowLength) + 1.0F, 0.1F)
        << "the grid is about 1 m longer along the handle";
    EXPECT_NEAR(alongX ? platform()->RowLength() : platform()->ColLength(), alongX ? rowLength : colLength,
                1e-4F)
        << "and as it was across";
    EXPECT_LT((farSide() - kept).magnitude(), 1e-3F) << "the opposite side stays";
    run.Frames(3);
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), 2) << "and only one";

    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] {
        return platform() != nullptr && std::fabs(platform()->ColLength() - colLength) < 1e-3F &&
               std::fabs(platform()->RowLength() - rowLength) < 1e-3F;
    })) << "undone";
}

TEST_F(SketchViewsUiTest, ASketchOpensInItsOwnTabAndItsStepsAreUndoneAndRedone) {
    run.WaitUntilLoaded();
    sketches::SketchViewsController* views = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
    }));
    EXPECT_TRUE(Button("SketchUndo") != nullptr);
    EXPECT_FALSE(views->Controller().IsSketchModeActive());
    QWidget* sketchMenu = run.Window().findChild<QWidget*>("SketchMenu");
    QWidget* threeDMenu = run.Window().findChild<QWidget*>("ThreeDMenu");
    ASSERT_NE(sketchMenu, nullptr);
    ASSERT_NE(threeDMenu, nullptr);
    EXPECT_FALSE(sketchMenu->isVisible());

    const QString threeDTab =
        QString::fromStdString(shell::TabButtonController::Instance()->ActiveTab()->Text());
    // Sketch mode from the side menu: a tab "Sketch (1)" in front, sketch mode on, nothing to undo yet.
    if (!Usable("OpenSketchMode")) {
        Click("HeaderGeneral");
    }
    Click("OpenSketchMode");
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch() == "Sketch (1)" && views->Current() != nullptr; }))
        << FrontSketch();
    EXPECT_TRUE(views->Controller().IsSketchModeActive());
    // The side menu is the sketch menu now, with the sketch's undo and redo.
    ASSERT_TRUE(run.RunUntil([&] { return sketchMenu->isVisible() && !threeDMenu->isVisible(); }));
    EXPECT_EQ(core::GuiStateHandler::Instance()->GetValue<core::ModeType>(core::ConfigKey::Mode),
              core::ModeType::SketchMode);
    ASSERT_TRUE(run.RunUntil([&] { return Button("SketchUndo")->isVisible(); }));
    EXPECT_TRUE(sketchMenu->isAncestorOf(Button("SketchUndo")));
    EXPECT_FALSE(Button("SketchUndo")->isEnabled());
    EXPECT_FALSE(Button("SketchRedo")->isEnabled());

    // An item placed: the undo button takes it away, the redo button brings it back.
    sketches::SketchView& first = *views->Current();
    TestItems items;
    first.Items = &items;
    items.Place(first, 1, "Box");
    ASSERT_TRUE(run.RunUntil([&] { return Button("SketchUndo")->isEnabled(); }));
    Click("SketchUndo");
    EXPECT_TRUE(items.Items.empty());
    EXPECT_FALSE(Button("SketchUndo")->isEnabled());
    Click("SketchRedo");
    EXPECT_EQ(items.Items, (std::map<int, std::string>{{1, "Box"}}));

    // The keys do the same while the sketch is in front.
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] { return items.Items.empty(); }));
    CtrlKey(Qt::Key_Y);
    ASSERT_TRUE(run.RunUntil([&] { return items.Items.size() == 1; }));

    // A second sketch from the sketch menu starts with a history of its own; back on the first, its step
    // can be undone again, and sketch mode stayed on between the two.
    Click("SketchMenuOpenSketchMode");
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch() == "Sketch (2)"; }));
    EXPECT_EQ(views->NewCounter(), 3);
    ASSERT_TRUE(run.RunUntil([&] { return !Button("SketchUndo")->isEnabled(); }));
    ClickTab("Sketch (1)");
    ASSERT_TRUE(
        run.RunUntil([&] { return FrontSketch() == "Sketch (1)" && Button("SketchUndo")->isEnabled(); }));
    EXPECT_TRUE(sketchMenu->isVisible());

    // Back in the 3D tab sketch mode is off, the 3D menu is back, and the sketch keys do nothing.
    ClickTab(threeDTab);
    ASSERT_TRUE(run.RunUntil([&] { return !views->Controller().IsSketchModeActive(); }));
    ASSERT_TRUE(run.RunUntil([&] { return threeDMenu->isVisible() && !sketchMenu->isVisible(); }));
    EXPECT_EQ(core::GuiStateHandler::Instance()->GetValue<core::ModeType>(core::ConfigKey::Mode),
              core::ModeType::Default3DViewer);
    EXPECT_FALSE(Button("SketchUndo")->isVisible());
    CtrlKey(Qt::Key_Z);
    EXPECT_EQ(items.Items.size(), 1U);
    first.Items = nullptr;
}

// When the sketch workspace goes with a sketch in front (its model closes), the side menu leaves the sketch
// menu for the 3D menu.
TEST_F(SketchViewsUiTest, AWorkspaceThatGoesWithASketchInFrontLeavesSketchMode) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    const auto mode = [] {
        return core::GuiStateHandler::Instance()->GetValue<core::ModeType>(core::ConfigKey::Mode);
    };
    ASSERT_TRUE(run.RunUntil([&] { return mode() == core::ModeType::SketchMode; }));
    views->sceneObject().ownerScene().Destroy(&views->sceneObject());
    QWidget* threeDMenu = run.Window().findChild<QWidget*>("ThreeDMenu");
    ASSERT_TRUE(run.RunUntil([&] {
        return mode() == core::ModeType::Default3DViewer && threeDMenu->isVisible() &&
               core::InstanceLocator::Resolve<sketches::SketchViewsController>() == nullptr;
    }));
}

// The sketch tab's create command places a cube at the model point under the centre of the view; the undo
// button takes it away and the redo button brings the same cube back, and so do Ctrl+Z and Ctrl+Y.
TEST_F(SketchViewsUiTest, ACreateCommandPlacesAnItemThatIsUndoneAndRedone) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    ASSERT_NE(view.ItemsController(), nullptr);
    const auto cubes = [&] {
        std::vector<sketches::items::SketchItem*> found;
        for (auto* item : view.ItemsController()->Items()) {
            if (!item->Deleted() && item->Type == sketches::items::SketchItemType::Cube) {
                found.push_back(item);
            }
        }
        return found;
    };
    ASSERT_TRUE(cubes().empty());

    // The command's button is on the sketch tab's tool bar.
    auto* create = run.Window().findChild<QWidget*>("SketchCreateCube");
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return create->isVisible(); })) << "the tool bar shows in a sketch tab";
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return cubes().size() == 1; })) << "a cube is placed";
    sketches::items::SketchItem* cube = cubes().front();
    const core::Guid uid = cube->Uid;
    const auto id = cube->ElementId;
    EXPECT_EQ(view.SelectedSketchItems(), std::vector<sketches::items::SketchItem*>{cube})
        << "selected alone";
    // Its lowest point stands on the point under the centre of the view: the picture's middle shows it.
    const math::types::Bounds bounds = cube->ItemBounds();
    EXPECT_NEAR(bounds.extents.y, 0.5F, 1e-3F);
    const QPoint middle(run.View().width() / 2, run.View().height() / 2);
    const QPoint bottom = OnView(bounds.center - math::types::Vector3(0, bounds.extents.y, 0));
    EXPECT_LE(std::abs(bottom.x() - middle.x()), 2);
    EXPECT_LE(std::abs(bottom.y() - middle.y()), 2);

    ASSERT_TRUE(run.RunUntil([&] { return Button("SketchUndo")->isEnabled(); }));
    Click("SketchUndo");
    ASSERT_TRUE(run.RunUntil([&] { return cubes().empty(); })) << "undone";
    ASSERT_TRUE(run.RunUntil([&] { return Button("SketchRedo")->isEnabled(); }));
    Click("SketchRedo");
    ASSERT_TRUE(run.RunUntil([&] { return cubes().size() == 1; })) << "redone";
    EXPECT_EQ(cubes().front()->Uid, uid);
    EXPECT_EQ(cubes().front()->ElementId, id);
    EXPECT_NEAR(cubes().front()->ItemBounds().center.y, bounds.center.y, 1e-3F);

    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] { return cubes().empty(); }));
    CtrlKey(Qt::Key_Y);
    ASSERT_TRUE(run.RunUntil([&] { return cubes().size() == 1; }));

    // In the 3D tab the tool bar goes.
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return !create->isVisible(); }));
}

// A create toggle puts the view into create mode: a cross pointer over the view and, over a surface, the
// green cursor on it; a click there places one item and ends create mode, and the pointer is the usual one
// again. Outside the sketch tab the view never shows the cross.
TEST_F(SketchViewsUiTest, ACreateToggleShowsTheCrossAndTheCursorOnTheSurfaceUntilAClickPlacesTheItem) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    ASSERT_NE(view.ItemsController(), nullptr);
    // A surface in front of the camera to hover.
    sketches::items::SketchItem* slab = PlaceAhead(view, sketches::items::SketchItemType::Slab);
    ASSERT_NE(slab, nullptr);
    const std::size_t before = view.ItemsController()->Items().size();
    views->Controller().ActivateEditMode(sketches::items::SketchEditMode::None);
    run.Frames(3);
    sketches::edit::SketchCursorController& cursor = *views->CursorController();
    QWidget& target = run.View();
    ASSERT_NE(target.cursor().shape(), Qt::CrossCursor);

    Click("CreateSketchToggleCube");
    ASSERT_TRUE(run.RunUntil([&] { return cursor.CreateType() == sketches::items::SketchItemType::Cube; }));
    EXPECT_EQ(target.cursor().shape(), Qt::CrossCursor) << "create mode shows its layer over the view";
    ASSERT_NE(cursor.SketchBackgroundCanvas, nullptr);
    EXPECT_TRUE(cursor.SketchBackgroundCanvas->ActiveSelf());

    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    const QPoint over = OnView(slab->ItemBounds().center);
    QTest::mouseMove(&target, over);
    ASSERT_TRUE(run.RunUntil([&] {
        return cursor.CursorVisible() && cursor.CursorObject() != nullptr && cursor.CursorObject()->activeSelf();
    })) << "the cursor shows on the slab";
    EXPECT_EQ(cursor.HoveredItem(), slab);
    const math::types::Vector3 standsAt = cursor.CursorObject()->transform().position();
    EXPECT_LT((standsAt - cursor.SnapPosition()).magnitude(), 1e-3F) << "on the surface under the pointer";

    QTest::mouseClick(&target, Qt::LeftButton, {}, over);
    ASSERT_TRUE(run.RunUntil([&] { return view.ItemsController()->Items().size() == before + 1; }))
        << "one cube is placed";
    ASSERT_TRUE(run.RunUntil([&] { return cursor.CreateType() == sketches::items::SketchItemType::None; }))
        << "and create mode ends";
    EXPECT_NE(target.cursor().shape(), Qt::CrossCursor);
    EXPECT_FALSE(cursor.SketchBackgroundCanvas->ActiveSelf());

    Click("CreateSketchToggleCube");
    ASSERT_EQ(target.cursor().shape(), Qt::CrossCursor);
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return !views->Controller().IsSketchModeActive(); }));
    EXPECT_NE(target.cursor().shape(), Qt::CrossCursor) << "the 3D tab shows no create layer";
}

// A search's hit in a sketch: clicking its result row in the 3D tab brings that sketch's tab to the front
// with the item selected alone and the camera on it; hits spread over two sketches open neither, and a
// sketch asked to select them takes only its own.
TEST_F(SketchViewsUiTest, ASearchHitInASketchOpensThatSketchWithTheItemSelected) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    auto& camera = run.MainCamera();
    const math::types::Vector3 ahead = camera.Position() + camera.Forward() * 12.0F;
    sketches::SketchView& first = *views->Current();
    sketches::items::SketchItem* firstCube =
        first.CreateItemFromMenu(sketches::items::SketchItemType::Cube, ahead);
    ASSERT_NE(firstCube, nullptr);
    Click("SketchMenuOpenSketchMode");
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch() == "Sketch (2)"; }));
    sketches::SketchView& second = *views->Current();
    sketches::items::SketchItem* secondCube = second.CreateItemFromMenu(
        sketches::items::SketchItemType::Cube, ahead + math::types::Vector3(40.0F, 0.0F, 0.0F));
    ASSERT_NE(secondCube, nullptr);
    const ElementIdentifier firstId = firstCube->ElementId;
    const ElementIdentifier secondId = secondCube->ElementId;
    ASSERT_EQ(firstId.Source, ElementSource::Sketch);
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch().empty() && views->Current() == nullptr; }));

    // A result row of one value whose hit is the first sketch's cube, with zoom on.
    const auto row = [](std::vector<ElementIdentifier> hits) {
        attributes::SearchValueCollection collection(attributes::SearchMode::Standard);
        for (const ElementIdentifier& hit : hits) {
            collection["Cube"].Add(hit);
        }
        return attributes::SearchResultItem{std::make_shared<attributes::SearchCategory>(
            "Name", std::move(collection), attributes::SearchTypes::Default, false)};
    };
    attributes::DefaultSearchManager search(run.ViewSelection(), run.Fitting(),
                                            attributes::OpenModelSearchServices());
    search.SetAutoZoomActive(true);
    const math::types::Vector3 eye = camera.Position();
    search.FitSelection(row({firstId}));
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch() == "Sketch (1)" && views->Current() == &first; }));
    ASSERT_TRUE(run.RunUntil([&] { return first.SelectedSketchItems().size() == 1; }));
    EXPECT_EQ(first.SelectedSketchItems().front()->ElementId, firstId);
    EXPECT_GT((camera.Position() - eye).magnitude(), 1e-3F) << "the camera is fitted to the cube";
    const QPoint centre = OnView(first.SelectedSketchItems().front()->ItemBounds().center);
    EXPECT_LE(std::abs(centre.x() - run.View().width() / 2), run.View().width() / 10) << "in the middle";
    EXPECT_LE(std::abs(centre.y() - run.View().height() / 2), run.View().height() / 10);

    // Hits in both sketches: neither opens, the 3D tab comes to the front.
    search.FitSelection(row({firstId, secondId}));
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch().empty(); }));

    // The second sketch asked to select both takes only its own cube.
    second.OpenAndSelect({firstId, secondId}, false);
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch() == "Sketch (2)"; }));
    ASSERT_TRUE(run.RunUntil([&] { return second.SelectedSketchItems().size() == 1; }));
    EXPECT_EQ(second.SelectedSketchItems().front()->ElementId, secondId);
    EXPECT_TRUE(first.SelectedSketchItems().empty());
}

// A model object hidden by the sketch is off while the sketch is in front and back in the 3D tab; the hiding
// is one undo step.
TEST_F(SketchViewsUiTest, ModelObjectsTheSketchHidesAreOffInItsTabAndTheHidingIsUndone) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    ASSERT_NE(master, nullptr);
    ASSERT_GT(master->GetThreeDElementStorage().ElementsCount(), 1);
    const ElementIdentifier object(0, ElementSource::ThreeD);
    auto enabled = [&] {
        return master->GetThreeDElementStorage().GetElementProperties(object).GetEnabled();
    };
    ASSERT_TRUE(enabled());

    run.ViewSelection().SetSelection(object, interaction::SelectOperation::Exclusive);
    view.HideSelectedItems();
    EXPECT_FALSE(enabled());
    ASSERT_TRUE(run.RunUntil([&] { return Button("SketchUndo")->isEnabled(); }));

    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] { return enabled(); })) << "undone";
    EXPECT_TRUE(view.HiddenObjects().Hidden().empty());
    CtrlKey(Qt::Key_Y);
    ASSERT_TRUE(run.RunUntil([&] { return !enabled(); })) << "redone";

    // The panel's buttons show the hidden objects (half transparent) and hide them again.
    Click("SketchItemDeletedVisibilityButtonShow");
    ASSERT_TRUE(run.RunUntil([&] { return enabled(); })) << "shown by the panel";
    Click("SketchItemDeletedVisibilityButtonHide");
    ASSERT_TRUE(run.RunUntil([&] { return !enabled(); })) << "hidden again by the panel";

    // In the 3D tab the model is whole; back in the sketch the object is off again.
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return enabled(); }));
    shell::TabButtonController::Instance()->SwitchTo(view.GetTabInfo());
    ASSERT_TRUE(run.RunUntil([&] { return !enabled(); }));

    // A custom item that stands in for another model object keeps that one off while the sketch is in
    // front, unless it shows its source.
    const ElementIdentifier replaced(1, ElementSource::ThreeD);
    auto replacedOn = [&] {
        return master->GetThreeDElementStorage().GetElementProperties(replaced).GetEnabled();
    };
    sketches::items::SketchItemKit kit(views->Rendering(), view.ItemsController());
    sketches::items::SketchCustomOBJ* custom = kit.CreateCustomObj(
        view.SceneObject(), std::make_shared<math::BoxShapeDefinition>(0, 1.0, 1.0, 1.0, math::Vector3D(), math::Vector3D()),
        "replacement.obj", {}, math::types::Color(0.5F, 0.5F, 0.5F, 1.0F));
    ASSERT_NE(custom, nullptr);
    custom->SelectedElements = {replaced};
    EXPECT_EQ(view.ConvertedItemUids(), std::vector<ElementIdentifier>{replaced});
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return enabled() && replacedOn(); }));
    shell::TabButtonController::Instance()->SwitchTo(view.GetTabInfo());
    ASSERT_TRUE(run.RunUntil([&] { return !enabled() && !replacedOn(); })) << "both off in the sketch";
    custom->ShowSourceObject = true;
    EXPECT_TRUE(view.ConvertedItemUids().empty());
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return replacedOn(); }));
    shell::TabButtonController::Instance()->SwitchTo(view.GetTabInfo());
    ASSERT_TRUE(run.RunUntil([&] { return !enabled(); }));
    EXPECT_TRUE(replacedOn()) << "a custom item that shows its source leaves it on";
}

// The panel's multi-select toggle switches whether clicks add to the selection and shows the switch; the
// touch input toggle is usable only on a device with a touch screen and a mouse, so not here.
TEST_F(SketchViewsUiTest, TheMultiSelectToggleSwitchesWhetherClicksAddToTheSelection) {
    ASSERT_NE(OpenSketch(), nullptr);
    interaction::SelectionController::MultiselectActive = false;
    QAbstractButton* toggle = Button("SelectModeToggle");
    ASSERT_NE(toggle, nullptr);
    for (const bool expected : {true, false, true}) {
        Click("SelectModeToggle");
        EXPECT_EQ(interaction::SelectionController::MultiselectActive, expected);
        EXPECT_EQ(toggle->isChecked(), expected);
    }
    interaction::SelectionController::MultiselectActive = false;
    ASSERT_TRUE(run.RunUntil([&] { return !toggle->isChecked(); })) << "the toggle follows the flag";
    QAbstractButton* touch = Button("SketchInputModeToggle");
    ASSERT_NE(touch, nullptr);
    EXPECT_FALSE(touch->isEnabled());
}

// The sketch's file commands on its tool bar: an empty sketch has nothing to save; a placed cube is saved to
// a file the save dialog names, that file opens again in a tab of its name with its cube, and a file of a
// newer version opens nothing and says why.
TEST_F(SketchViewsUiTest, ASketchIsSavedToAFileAndOpenedAgainFromIt) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    ASSERT_NE(files, nullptr);
    const auto box = [&] { return AnswerBox("OkButton"); };
    const auto dialog = [&](const char* command, const std::string& name) {
        Click(command);
        shell::FileBrowser* browser = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            browser = files->CurrentFileBrowser();
            return browser != nullptr && browser->FilenameInput->isVisible();
        })) << command;
        const auto found = browser->fileContent->findItems(QString::fromStdString(name), Qt::MatchExactly);
        if (found.size() == 1) {
            // An existing file is picked from the list.
            QTest::mouseClick(browser->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                              browser->fileContent->visualItemRect(found[0]).center());
            QTest::mouseClick(browser->SelectButton, Qt::LeftButton);
        } else {
            browser->FilenameInput->clear();
            QTest::keyClicks(browser->FilenameInput, QString::fromStdString(name));
            QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
        }
        run.Frames(2);
    };
    platform::MiscDataRepository::SetLastFileBrowserPath(run.Root.string());

    Click("SaveSketch");
    EXPECT_EQ(box(), "No sketch objects found.");
    EXPECT_EQ(files->CurrentFileBrowser(), nullptr) << "no dialog for nothing";

    sketches::SketchView& first = *views->Current();
    Click("SketchCreateCube");
    ASSERT_TRUE(run.RunUntil([&] { return first.ItemsController()->Items().size() == 1; }));
    const core::Guid cube = (*first.ItemsController()->Items().begin())->Uid;
    const auto file = run.Root / "pumps.qzrsk";
    dialog("SaveSketch", "pumps.qzrsk");
    ASSERT_TRUE(run.RunUntil([&] { return std::filesystem::exists(file); }));
    EXPECT_FALSE(first.UnReDoManager.IsDirty()) << "saved";
    // The file keeps a picture of the view, taken for the save: a JPEG of the screenshot's size.
    EXPECT_NE(testing::CommandOutput("unzip -t '" + file.string() + "'").find("No errors detected"), std::string::npos);
    EXPECT_EQ(testing::CommandOutput("unzip -p '" + file.string() +
                                     "' previews/default.jpg | djpeg -pnm | head -c 15 | head -n 2 | tr '\\n' ' '"),
              "P6 1500 1061 ");

    // Opened again while it is open: a tab of a new sketch's name, its cube built from the file.
    // The file loads frame by frame behind the loading screen, which goes when the sketch is there.
    auto* loading = core::InstanceLocator::Resolve<shell::ILoadingScreen>();
    ASSERT_NE(loading, nullptr);
    dialog("LoadSketch", "pumps.qzrsk");
    ASSERT_TRUE(run.RunUntil([&] {
        return views->OpenViews().size() == 2 && views->Current() != &first &&
               views->Current()->ItemsController()->Items().size() == 1 && !loading->Enabled();
    }));
    sketches::SketchView& second = *views->Current();
    EXPECT_EQ(FrontSketch(), "Sketch (2)") << "a tab of its own name beside the open sketch";
    ASSERT_EQ(second.ItemsController()->Items().size(), 1U);
    EXPECT_EQ((*second.ItemsController()->Items().begin())->Uid, cube);
    EXPECT_FALSE(second.UnReDoManager.CanUndo()) << "a loaded sketch starts its history";

    // An OBJ file picked in the import dialog becomes an item at the centre of the view, one undo step.
    std::ofstream(run.Root / "pump.obj") << "o Pump\nv 0 0 0\nv 1 0 0\nv 0 2 1\nf 1 2 3\n";
    dialog("SketchImportObj", "pump.obj");
    ASSERT_TRUE(run.RunUntil([&] { return second.ItemsController()->Items().size() == 2; }));
    EXPECT_TRUE(second.UnReDoManager.CanUndo());

    // Saved, the imported mesh travels in the sketch file, and the file opens with it without the OBJ file.
    const auto withObj = run.Root / "with-obj.qzrsk";
    dialog("SaveSketch", "with-obj.qzrsk");
    ASSERT_TRUE(run.RunUntil([&] { return std::filesystem::exists(withObj); }));
    std::filesystem::remove(run.Root / "pump.obj");
    dialog("LoadSketch", "with-obj.qzrsk");
    ASSERT_TRUE(run.RunUntil([&] {
        return views->OpenViews().size() == 3 && views->Current()->ItemsController()->Items().size() == 2 &&
               !loading->Enabled();
    }));
    sketches::SketchView& third = *views->Current();
    ASSERT_EQ(third.ItemsController()->Items().size(), 2U);
    std::size_t solids = 0;
    for (auto* item : third.ItemsController()->Items()) {
        solids += item->sceneObject().GetComponentsInChildren<sketches::items::PlyRenderInformation>().size();
    }
    EXPECT_EQ(solids, 1U) << "the imported mesh, from the file's own copy";

    // A file of a newer version opens nothing and says why.
    {
        shared::SerializationContainer container;
        shared::Metadata info;
        info.FeatureType = shared::FeatureTypes::Sketch;
        info.MajorVersion = 7;
        info.Name = "Future";
        container.Info = info;
        container.Content = "{}";
        std::vector<std::uint8_t> bytes;
        container.Serialize(bytes);
        std::ofstream(run.Root / "future.qzrsk", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    dialog("LoadSketch", "future.qzrsk");
    const std::string why = box();
    const std::string failed = box();
    EXPECT_EQ((std::set<std::string>{why, failed}),
              (std::set<std::string>{
                  "The file you are trying to load was saved with a more recent version of the Skelvane.",
                  "An error occured"}))
        << "why, and that the load failed";
    EXPECT_EQ(views->OpenViews().size(), 3U);
}

// The sketch's Export command asks for a "dgn" or "qzrc" destination without suggesting a name; a ".DGN"
// path goes to the DGN writer, a ".qzrc" path to the shape exchange export, which has no host framework
// here and says so in the failed save's box, writing nothing. A save given its path asks for none.
TEST_F(SketchViewsUiTest, TheExportCommandHandsTheSketchToTheWriterItsExtensionNames) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    ASSERT_NE(files, nullptr);
    sketches::SketchView& sketch = *views->Current();
    Click("SketchCreateCube");
    ASSERT_TRUE(run.RunUntil([&] { return sketch.ItemsController()->Items().size() == 1; }));
    platform::MiscDataRepository::SetLastFileBrowserPath(run.Root.string());
    const auto exportTo = [&](const std::string& name) {
        Click("SketchExport");
        QStringList offered;
        shell::FileBrowser* browser = run.WaitForFileBrowser(&offered);
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(offered.contains("*.dgn") && offered.contains("*.qzrc") && !offered.contains("*.qzrsk"))
            << offered.join(",").toStdString();
        EXPECT_TRUE(browser->FilenameInput->text().isEmpty()) << "no name suggested";
        QTest::keyClicks(browser->FilenameInput, QString::fromStdString(name));
        QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    };

    exportTo("plant.DGN");
    const auto dgn = run.Root / "plant.DGN";
    ASSERT_TRUE(run.RunUntil([&] { return std::filesystem::exists(dgn) && std::filesystem::file_size(dgn) > 0; }));

    exportTo("plant.qzrc");
    EXPECT_NE(AnswerBox("OkButton").find("ExternalFramework is not available on this platform."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(run.Root / "plant.qzrc"));
    EXPECT_EQ(sketch.ItemsController()->Items().size(), 1U) << "an export changes nothing";

    // A save given its path asks nothing and writes the sketch file.
    const auto direct = run.Root / "direct.qzrsk";
    views->StartSaveSketch(direct.string());
    ASSERT_TRUE(run.RunUntil([&] { return std::filesystem::exists(direct) && !sketch.UnReDoManager.IsDirty(); }));
    EXPECT_EQ(files->CurrentFileBrowser(), nullptr);
}

// The workspace tells of each new sketch before its tab is added and of each closed one before it goes;
// each sketch tells when its tab comes to the front or goes behind, so that the sketch tree follows.
TEST_F(SketchViewsUiTest, SketchesTellTheirCreationTheirTabsComingAndGoingAndTheirRemoval) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    std::vector<std::string> told;
    std::vector<std::pair<core::Guid, std::uint64_t>> statusTokens;
    const auto follow = [&](sketches::SketchView& view) {
        statusTokens.emplace_back(view.Identifier, view.StatusChanged.Subscribe([&told, &view](bool front) {
            told.push_back(view.DisplayName + (front ? " in front" : " behind"));
        }));
    };
    follow(*views->Current());
    const auto created = views->SketchCreated.Subscribe([&](sketches::SketchView& view) {
        told.push_back("created " + view.DisplayName);
        EXPECT_NE(FrontSketch(), view.DisplayName) << "told before its tab is in front";
        follow(view);
    });
    const auto removed = views->SketchRemoved.Subscribe([&](sketches::SketchView& view) {
        told.push_back("removed " + view.DisplayName);
        EXPECT_NE(views->Get(view.Identifier), nullptr) << "told while the workspace still holds it";
    });
    const std::string first = views->Current()->DisplayName;
    Click("SketchMenuOpenSketchMode");
    ASSERT_TRUE(run.RunUntil([&] { return views->OpenViews().size() == 2U && FrontSketch() != first; }));
    sketches::SketchView& second = *views->Current();
    ASSERT_TRUE(run.RunUntil([&] { return told.size() >= 3U; }));
    EXPECT_EQ(told, (std::vector<std::string>{"created " + second.DisplayName, first + " behind",
                                              second.DisplayName + " in front"}));
    told.clear();
    const std::string secondName = second.DisplayName;
    shell::TabButtonController::Instance()->CloseTab(second.GetTabInfo());
    ASSERT_TRUE(run.RunUntil([&] { return views->OpenViews().size() == 1U; }));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), secondName + " behind");
    EXPECT_NE(std::find(told.begin(), told.end(), "removed " + secondName), told.end());
    for (const auto& [identifier, token] : statusTokens) {
        if (const auto view = views->Get(identifier)) {
            view->StatusChanged.Unsubscribe(token);
        }
    }
    views->SketchCreated.Unsubscribe(created);
    views->SketchRemoved.Unsubscribe(removed);
}

// The object tree's sketch: a new one opens an empty sketch tab; closing the tab keeps the sketch in the
// object's container, viewing it opens it again with its items, and a closed sketch is renamed in its
// container, which is what project files save.
TEST_F(SketchViewsUiTest, TheTreesSketchObjectKeepsTheSketchWhileItsTabIsClosed) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    auto object = trees::Make<sketches::SketchObject>();
    object->SetName("Pumps");
    object->CreateNewInstance(nullptr);
    ASSERT_TRUE(object->CreatedSuccessfully());
    ASSERT_TRUE(object->IsOpen());
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch() == "Pumps"; })) << FrontSketch();
    const core::Guid identifier = object->GetIdentifier();
    Click("SketchCreateCube");
    ASSERT_TRUE(run.RunUntil([&] { return object->Sketch()->ItemsController()->Items().size() == 1; }));
    // Renamed while open, the sketch and its tab take the new name.
    object->Rename("Pumps 1");
    EXPECT_EQ(FrontSketch(), "Pumps 1");
    EXPECT_EQ(object->Sketch()->DisplayName, "Pumps 1");

    shell::TabButtonController::Instance()->CloseTab(object->Sketch()->GetTabInfo());
    ASSERT_TRUE(run.RunUntil([&] { return !object->IsOpen(); }));
    ASSERT_NE(object->Container(), nullptr);
    EXPECT_EQ(object->GetIdentifier(), identifier);
    EXPECT_NE(object->Container()->Content->find("\"Type\": 100"), std::string::npos);
    object->Rename("Pumps 2");
    EXPECT_EQ(object->Container()->Info->Name, "Pumps 2");

    const std::size_t tabs = views->OpenViews().size();
    object->View();
    EXPECT_TRUE(object->IsOpening()) << "the sketch loads frame by frame";
    object->View();  // a second View while it loads opens no second tab
    ASSERT_TRUE(run.RunUntil([&] { return object->IsOpen(); }));
    EXPECT_FALSE(object->IsOpening());
    EXPECT_EQ(views->OpenViews().size(), tabs + 1);
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch() == "Pumps 2"; })) << FrontSketch();
    EXPECT_EQ(object->Sketch()->ItemsController()->Items().size(), 1U);
    EXPECT_EQ(object->GetIdentifier(), identifier);

    // A project file gets the open sketch as a container; a copy is a closed sketch of its own name.
    trees::ContainerPtr saved;
    core::RunToCompletion(object->ToContainer([&](trees::ContainerPtr c) { saved = std::move(c); }));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Info->FeatureType, shared::FeatureTypes::Sketch);
    // With the picture of the sketch in front, as djpeg reads it.
    ASSERT_TRUE(saved->PreviewFiles.contains("default.jpg"));
    const auto& picture = saved->PreviewFiles.at("default.jpg");
    const auto preview = run.Root / "tree-preview.jpg";
    std::ofstream(preview, std::ios::binary)
        .write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    EXPECT_EQ(testing::CommandOutput("djpeg -pnm '" + preview.string() + "' | head -c 2"), "P6");
    auto copy = std::dynamic_pointer_cast<sketches::SketchObject>(object->CreateCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsOpen());
    EXPECT_EQ(copy->Container()->Info->Name, "Copy of Pumps 2");
    EXPECT_EQ(copy->GetIdentifier(), identifier);
    object->Dispose();
    ASSERT_TRUE(run.RunUntil([&] { return !object->IsOpen(); }));
}

// A closed sketch of many items loads frame by frame, saying so in the status bar until its tab is there.
TEST_F(SketchViewsUiTest, ABigClosedSketchSaysItIsLoadingInTheStatusBarWhileItOpens) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    std::string items;
    for (int i = 0; i < 120; ++i) {
        items += std::string(i == 0 ? "" : ",") + R"({"Type": 100, "Name": "C)" + std::to_string(i) +
                 R"(", "Position": {"X": )" + std::to_string(i) + R"(, "Y": 0, "Z": 0},)" +
                 R"( "LengthX": 0.5, "LengthY": 0.5, "LengthZ": 0.5})";
    }
    shared::SerializationContainer container;
    shared::Metadata info;
    info.FeatureType = shared::FeatureTypes::Sketch;
    info.MajorVersion = 6;
    info.MinorVersion = 1;
    info.Name = "Yard";
    info.Identifier = core::Guid::NewGuid();
    container.Info = info;
    container.Content = R"({"FileVersionMajor": 6, "FileVersionMinor": 1, "SketchItems": [)" + items + "]}";
    auto object = std::dynamic_pointer_cast<sketches::SketchObject>(sketches::SketchObject::FromContainer(container));
    ASSERT_NE(object, nullptr);
    const auto loadingShown = [] {
        for (const std::string& message : shell::Statusbar::GetMessages(false)) {
            if (message == "Loading sketch…") {
                return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(loadingShown());
    object->View();
    ASSERT_TRUE(object->IsOpening());
    EXPECT_TRUE(loadingShown());
    ASSERT_TRUE(run.RunUntil([&] { return object->IsOpen(); }));
    EXPECT_FALSE(loadingShown()) << "the message goes with the load";
    EXPECT_EQ(object->Sketch()->ItemsController()->Items().size(), 120U);
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch() == "Yard"; })) << FrontSketch();
    object->Dispose();
    ASSERT_TRUE(run.RunUntil([&] { return !object->IsOpen(); }));
}

// The Delete key asks and, on Yes, deletes the selected item as one undo step; No keeps it.
TEST_F(SketchViewsUiTest, TheDeleteKeyAsksAndDeletesTheSelectedItemAsOneUndoStep) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    const auto live = [&] {
        std::size_t count = 0;
        for (auto* item : view.ItemsController()->Items()) {
            count += item->Deleted() ? 0 : 1;
        }
        return count;
    };
    Click("SketchCreateCube");
    ASSERT_TRUE(run.RunUntil([&] { return live() == 1 && view.SelectedSketchItems().size() == 1; }));
    const auto answer = [&](const char* button) {
        QPushButton* pressed = run.WaitForVisibleButton(button);
        ASSERT_NE(pressed, nullptr) << button;
        QTest::mouseClick(pressed, Qt::LeftButton);
        run.Frames(2);
    };
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    Key(Qt::Key_Delete);
    answer("NoButton");
    EXPECT_EQ(live(), 1U) << "No keeps it";
    Key(Qt::Key_Delete);
    answer("YesButton");
    ASSERT_TRUE(run.RunUntil([&] { return live() == 0; })) << "Yes deletes it";
    ASSERT_TRUE(run.RunUntil([&] { return Button("SketchUndo")->isEnabled(); }));
    Click("SketchUndo");
    ASSERT_TRUE(run.RunUntil([&] { return live() == 1; })) << "one undo step brings it back";
}

// The Delete key on a pipe's end node says that the node cannot be deleted and keeps it; on the pipe it
// asks "all", "section only" or "cancel": cancel keeps the pipe, section only deletes it with its free
// ends as one undo step, which undo takes back.
TEST_F(SketchViewsUiTest, TheDeleteKeyOnAPipeAsksWhatGoesAndAnEndNodeStays) {
    namespace sr = sketches::sketchrouting;
    sketches::SketchViewsController* views = nullptr;
    sr::SketchPipingSystem* started = OpenSketchWithAPipe(views);
    ASSERT_NE(started, nullptr) << "the Pipe command starts a pipe";
    sketches::SketchView& view = *views->Current();
    auto& piping = *started;
    const auto nodes = [&] { return piping.IsEmpty() ? 0U : piping.Container().Nodes().size(); };
    const int steps = view.ViewSnapshotManager.ChangeSetCount();
    const auto answer = [&](const char* button) { return AnswerBox(button); };
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));

    auto* end = sr::ItemOf<sr::SketchPipingNode>(piping.Container().Nodes().front().get());
    ASSERT_NE(end, nullptr);
    views->SelectExclusively(*end);
    ASSERT_TRUE(run.RunUntil([&] { return view.SelectedSketchItems().size() == 1; }));
    Key(Qt::Key_Delete);
    EXPECT_EQ(answer("OkButton"), "This node cannot be deleted.");
    EXPECT_EQ(nodes(), 2U) << "the end node stays";

    auto* pipe = sr::ItemOf<sr::SketchPipingSection>(piping.Container().Sections().front().get());
    ASSERT_NE(pipe, nullptr);
    views->SelectExclusively(*pipe);
    ASSERT_TRUE(run.RunUntil([&] {
        const auto selected = view.SelectedSketchItems();
        return selected.size() == 1 && selected.front() == pipe;
    }));
    Key(Qt::Key_Delete);
    EXPECT_EQ(answer("NoButton"), "Delete only this section or the whole route?") << "the third button cancels";
    EXPECT_EQ(nodes(), 2U);
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps);
    Key(Qt::Key_Delete);
    EXPECT_EQ(answer("YesButton"), "Delete only this section or the whole route?") << "section only";
    ASSERT_TRUE(run.RunUntil([&] { return nodes() == 0; })) << "the pipe goes with its free ends";
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps + 1) << "as one undo step";
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] { return nodes() == 2 && !piping.Container().Sections().empty(); }))
        << "undo brings the pipe back";
}

// A pipe with three bends, routed by clicks: the tool bar's Pipe starts a pipe on the model under the centre
// of the view; its free end is clicked, S gives it its extrude handles, and a drag of one grows a new pipe
// across the last one, bending it with an elbow; three times. Each step is one undo step; undo and redo take
// the last bend away and bring it back; a typed length moves the free end, a valve clicked onto a pipe splits
// it; the sketch file keeps the pipe (read with unzip and jq) and builds it again when it is opened.
TEST_F(SketchViewsUiTest, APipeWithThreeBendsIsRoutedByClicksAndKeptInTheSketchFile) {
    namespace sr = sketches::sketchrouting;
    sketches::SketchViewsController* views = nullptr;
    sr::SketchPipingSystem* started = OpenSketchWithAPipe(views);
    ASSERT_NE(started, nullptr) << "the Pipe command starts a pipe";
    sketches::SketchView& view = *views->Current();
    auto& piping = *started;
    const auto nodes = [&] { return piping.IsEmpty() ? 0U : piping.Container().Nodes().size(); };
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), 1) << "as one undo step";
    const auto& routes = piping.Container();
    // The free end the pipe grew to: the node made last with one pipe.
    const auto freeEnd = [&]() -> sketches::routing::RoutingNode* {
        sketches::routing::RoutingNode* found = nullptr;
        for (const auto& node : routes.Nodes()) {
            if (routes.LinkedCount(node.get()) == 1) {
                found = node.get();
            }
        }
        return found;
    };
    // The camera comes close to the route, as a user zooms to it.
    const auto frame = [&] {
        math::types::Bounds box(routes.Nodes().front()->Position(), {});
        for (const auto& node : routes.Nodes()) {
            box.Encapsulate(node->Position());
        }
        box.Expand(5.0F);
        ASSERT_TRUE(run.FrameAndWaitForRest(box));
    };
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    for (int bend = 1; bend <= 3; ++bend) {
        SCOPED_TRACE("bend " + std::to_string(bend));
        frame();
        auto* end = freeEnd();
        ASSERT_NE(end, nullptr);
        auto* item = sr::ItemOf<sr::SketchPipingNode>(end);
        ASSERT_NE(item, nullptr);
        views->Controller().ActivateEditMode(sketches::items::SketchEditMode::None);
        run.Frames(2);
        QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(end->Position()));
        ASSERT_TRUE(run.RunUntil([&] {
            const auto selected = view.SelectedSketchItems();
            return selected.size() == 1 && selected.front() == item;
        })) << "a click on the free end selects it; selected: "
            << (view.SelectedSketchItems().empty()
                    ? std::string("nothing")
                    : view.SelectedSketchItems().front()->sceneObject().name());
        Key(Qt::Key_S);
        // Four extrude handles across its pipe, and along it, where it cannot grow, two move handles.
        const auto extruders = [&] {
            std::vector<sketches::modifiers::SketchItemModifier*> found;
            for (auto* candidate : view.HandleDrawer()->Handles()) {
                if (dynamic_cast<sketches::modifiers::SketchRoutingNodeExtruder*>(candidate) != nullptr) {
                    found.push_back(candidate);
                }
            }
            return found;
        };
        ASSERT_TRUE(run.RunUntil([&] { return view.HandleDrawer()->Handles().size() == 6 && extruders().size() == 4; }))
            << "the end grows across its pipe, four ways; handles: " << view.HandleDrawer()->Handles().size()
            << ", mode " << static_cast<int>(views->Controller().EditMode());
        // The shown extrude handle whose axis runs most across the screen.
        sketches::modifiers::SketchItemModifier* handle = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            float across = 0.0F;
            handle = nullptr;
            for (auto* candidate : extruders()) {
                const QPoint from = OnView(candidate->transform().position());
                const QPoint to = OnView(candidate->transform().position() + candidate->Direction());
                const auto length = static_cast<float>(std::hypot(to.x() - from.x(), to.y() - from.y()));
                if (candidate->Shown() && length > across) {
                    across = length;
                    handle = candidate;
                }
            }
            return handle != nullptr && across > 10.0F;
        }));
        const auto direction = handle->Direction();
        const QPoint press = OnView(handle->transform().position());
        const QPoint along = OnView(handle->transform().position() + direction * 1.5F) - press;
        const std::size_t before = nodes();
        QTest::mousePress(&run.View(), Qt::LeftButton, {}, press);
        run.Frames(2);
        for (int step = 1; step <= 5; ++step) {
            QTest::mouseMove(&run.View(), press + along * step / 5);
            run.Frames(2);
        }
        ASSERT_TRUE(run.RunUntil([&] { return piping.Preview().IsActive(); }))
            << "the drag shows its preview";
        EXPECT_EQ(nodes(), before) << "and changes nothing yet";
        QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, press + along);
        ASSERT_TRUE(run.RunUntil([&] { return nodes() == before + 1 && !piping.Preview().IsActive(); }))
            << "the drop extrudes the pipe";
        auto* grown = freeEnd();
        const auto leg = grown->Position() - end->Position();
        EXPECT_GT(math::types::Vector3::Dot(leg, direction), 0.5F) << "along the dragged handle";
        EXPECT_EQ(piping.GetNodeProperties(end)->Type(), sketches::piping::PipingNodeType::Elbow)
            << "the old end is an elbow";
        ASSERT_TRUE(run.RunUntil([&] {
            const auto selected = view.SelectedSketchItems();
            return selected.size() == 1 &&
                   selected.front() == sr::ItemOf<sr::SketchPipingSection>(routes.GetLinked(grown).front());
        })) << "the grown pipe is selected";
        ASSERT_TRUE(run.RunUntil([&] { return view.ViewSnapshotManager.ChangeSetCount() == 1 + bend; }))
            << "each bend is one undo step";
    }
    int elbows = 0;
    for (const auto& node : routes.Nodes()) {
        elbows +=
            piping.GetNodeProperties(node.get())->Type() == sketches::piping::PipingNodeType::Elbow ? 1 : 0;
    }
    EXPECT_EQ(elbows, 3);
    const auto drawn = [&] {
        std::size_t count = 0;
        for (auto* item : view.ItemsController()->Items()) {
            count += dynamic_cast<sr::SketchPipingSection*>(item) != nullptr && !item->Deleted() ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(drawn(), 4U) << "four pipes drawn";

    // Ctrl+Z takes the last bend away, Ctrl+Y brings it back.
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] { return nodes() == 4 && drawn() == 3; })) << "undone";
    CtrlKey(Qt::Key_Y);
    ASSERT_TRUE(run.RunUntil([&] { return nodes() == 5 && drawn() == 4; })) << "redone";

    // The last pipe clicked shows its properties; a length typed there moves its free end.
    frame();
    auto* last = routes.GetLinked(freeEnd()).front();
    auto* lastItem = sr::ItemOf<sr::SketchPipingSection>(last);
    ASSERT_NE(lastItem, nullptr);
    views->Controller().ActivateEditMode(sketches::items::SketchEditMode::None);
    QTest::mouseClick(&run.View(), Qt::LeftButton, {},
                      OnView(last->FromNode()->Position() + last->Direction() * 0.5F));
    ASSERT_TRUE(run.RunUntil([&] {
        const auto selected = view.SelectedSketchItems();
        return selected.size() == 1 && selected.front() == lastItem;
    })) << "a click on the pipe selects it";
    auto* properties = run.Window().findChild<sketches::PropertiesViewController*>("PropertiesViewController");
    ASSERT_NE(properties, nullptr);
    QLineEdit* length = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        length = qobject_cast<QLineEdit*>(properties->Field("Length"));
        return length != nullptr && length->isVisible() && length->isEnabled() && !length->isReadOnly();
    })) << "the pipe's length shows, editable at a free end";
    const int steps = view.ViewSnapshotManager.ChangeSetCount();
    length->setFocus();
    length->selectAll();
    QTest::keyClicks(length, "2.5");
    QTest::keyClick(length, Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] { return std::fabs(piping.GetRealSectionLength(last) - 2.5F) < 1e-3F; }))
        << "the free end moved";
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps + 1) << "as one undo step";

    // Valve on the tool bar, then a click on the first pipe: a valve sits in it, as one undo step.
    auto* first = routes.Sections().front().get();
    const auto middle = first->FromNode()->Position() + first->Direction() * 0.5F;
    Click("SketchCreateValve");
    ASSERT_TRUE(run.RunUntil(
        [&] { return views->Controller().CursorType() == sketches::items::SketchItemType::Valve; }));
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(middle));
    ASSERT_TRUE(run.RunUntil([&] { return nodes() == 6; })) << "the valve splits the pipe";
    int valves = 0;
    for (const auto& node : routes.Nodes()) {
        auto* fitting = sr::ItemOf<sr::SketchPipingNode>(node.get());
        valves += fitting != nullptr && fitting->Type == sketches::items::SketchItemType::Valve ? 1 : 0;
    }
    EXPECT_EQ(valves, 1);
    EXPECT_LE(view.SelectedSketchItems().size(), 1U) << "the split pipe is no longer selected";
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps + 2) << "as one undo step";
    EXPECT_EQ(views->Controller().CursorType(), sketches::items::SketchItemType::None) << "create mode ends";

    // A click on the valve's body selects the valve, not the pipe it sits in; a click on the pipe beside it
    // selects that pipe. Selected, the valve shows its properties; a roll typed there turns it about the
    // pipe, one undo step.
    sr::SketchPipingNode* valve = nullptr;
    for (const auto& node : routes.Nodes()) {
        auto* fitting = sr::ItemOf<sr::SketchPipingNode>(node.get());
        if (fitting != nullptr && fitting->Type == sketches::items::SketchItemType::Valve) {
            valve = fitting;
        }
    }
    ASSERT_NE(valve, nullptr);
    // Without the scale mode's handles, which the selected valve shows along its pipe.
    views->Controller().ActivateEditMode(sketches::items::SketchEditMode::None);
    frame();
    // Inside one of its two cones, part way from the middle (where their tips meet) to the flange.
    const math::types::Vector3 centre = valve->transform().position();
    math::types::Vector3 coneBase = centre;
    for (auto* cone : valve->sceneObject().GetComponentsInChildren<sketches::items::ConeRenderInformation>()) {
        if ((cone->transform().position() - centre).magnitude() > (coneBase - centre).magnitude()) {
            coneBase = cone->transform().position();
        }
    }
    ASSERT_GT((coneBase - centre).magnitude(), 0.01F);
    const math::types::Vector3 body = centre + (coneBase - centre) * 0.6F;
    const auto beside = routes.GetLinked(valve->Data());
    ASSERT_FALSE(beside.empty());
    auto* pipe = sr::ItemOf<sr::SketchPipingSection>(beside.front());
    ASSERT_NE(pipe, nullptr);
    const math::types::Vector3 onPipe =
        (beside.front()->FromNode()->Position() + beside.front()->ToNode()->Position()) * 0.5F;
    const auto selectedName = [&] {
        const auto selected = view.SelectedSketchItems();
        return selected.empty() ? std::string("nothing") : selected.front()->sceneObject().name();
    };
    const auto clickSelects = [&](const math::types::Vector3& at, sketches::items::SketchItem* expected) {
        QTest::mouseMove(&run.View(), OnView(at));
        run.Frames(2);
        QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(at));
        return run.RunUntil([&] {
            const auto selected = view.SelectedSketchItems();
            return selected.size() == 1 && selected.front() == expected;
        });
    };
    EXPECT_TRUE(clickSelects(body, valve)) << "a click on the valve's body selects it; selected: " << selectedName();
    EXPECT_TRUE(clickSelects(onPipe, pipe)) << "a click on the pipe beside it selects the pipe; selected: "
                                            << selectedName();
    ASSERT_TRUE(clickSelects(body, valve)) << "and the valve again; selected: " << selectedName();
    QLineEdit* roll = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        roll = qobject_cast<QLineEdit*>(properties->Field("Rotation"));
        return roll != nullptr && roll->isVisible() && roll->isEnabled() && !roll->isReadOnly();
    })) << "the valve's roll shows, editable";
    const math::types::Vector3 along = valve->transform().rotation() * math::types::Vector3(1, 0, 0);
    roll->setFocus();
    roll->selectAll();
    QTest::keyClicks(roll, "90");
    QTest::keyClick(roll, Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] { return std::fabs(sr::RollAngle(valve->transform().rotation()) - 90.0F) < 0.01F; }))
        << "the valve turned";
    EXPECT_LT(math::types::Vector3::Angle(valve->transform().rotation() * math::types::Vector3(1, 0, 0), along), 0.05F) << "about the pipe";
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps + 3) << "as one undo step";
    const math::types::Quaternion turned = valve->Data()->Orientation();

    // Saved: the file holds the piping system's record with its six nodes and the valve's turn; opened, the
    // pipe is back.
    const auto file = run.Root / "pipe.qzrsk";
    ASSERT_TRUE(views->Persistence()->SaveCurrentSketch(file.string()));
    EXPECT_EQ(testing::CommandOutput("unzip -p '" + file.string() +
                                     "' content.json | jq -c '[.SketchItems[] | select(.Type == 410) | "
                                     "[(.RoutingData.Nodes | length), (.RoutingData.Sections | length)]]'"),
              "[[6,5]]\n");
    const auto milli = [](float value) { return std::to_string(static_cast<int>(std::lround(value * 1000.0F))); };
    EXPECT_EQ(testing::CommandOutput("unzip -p '" + file.string() +
                                     "' content.json | jq -c '[.SketchItems[] | select(.Type == 410) | "
                                     ".RoutingData.Nodes[] | select(.Type == 5) | .Orientation | "
                                     "[.x, .y, .z, .w] | map(. * 1000 | round)]'"),
              "[[" + milli(turned.x) + "," + milli(turned.y) + "," + milli(turned.z) + "," + milli(turned.w) +
                  "]]\n");
    ASSERT_TRUE(views->Persistence()->LoadSketch(file));
    ASSERT_TRUE(run.RunUntil([&] { return views->OpenViews().size() == 2 && views->Current() != &view; }));
    auto& loaded = views->Current()->Routing()->Piping();
    ASSERT_FALSE(loaded.IsEmpty());
    EXPECT_EQ(loaded.Container().Nodes().size(), 6U);
    EXPECT_EQ(loaded.Container().Sections().size(), 5U);
    int turnedValves = 0;
    for (const auto& node : loaded.Container().Nodes()) {
        auto* item = sr::ItemOf<sr::SketchPipingNode>(node.get());
        EXPECT_NE(item, nullptr) << "every node is drawn";
        if (item != nullptr && item->Type == sketches::items::SketchItemType::Valve) {
            turnedValves += std::fabs(sr::RollAngle(item->transform().rotation()) - 90.0F) < 0.01F ? 1 : 0;
        }
    }
    EXPECT_EQ(turnedValves, 1) << "the valve keeps its roll";
}

// A sketch opened from its file starts its history with all it holds: its pipe and the model objects it
// hides. After one step more, undo goes back exactly to what was opened, and a save keeps the pipe.
TEST_F(SketchViewsUiTest, UndoAfterOpeningASketchGoesBackToItsPipeAndHiddenObjects) {
    sketches::SketchViewsController* views = nullptr;
    ASSERT_NE(OpenSketchWithAPipe(views), nullptr);
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    ASSERT_NE(master, nullptr);
    const ElementIdentifier object0(0, ElementSource::ThreeD);
    const ElementIdentifier object1(1, ElementSource::ThreeD);
    const auto enabled = [&](const ElementIdentifier& id) {
        return master->GetThreeDElementStorage().GetElementProperties(id).GetEnabled();
    };
    run.ViewSelection().SetSelection(object0, interaction::SelectOperation::Exclusive);
    views->Current()->HideSelectedItems();
    const auto file = run.Root / "opened.qzrsk";
    ASSERT_TRUE(views->Persistence()->SaveCurrentSketch(file.string()));

    sketches::SketchView* saved = views->Current();
    ASSERT_TRUE(views->Persistence()->LoadSketch(file));
    ASSERT_TRUE(run.RunUntil([&] { return views->OpenViews().size() == 2 && views->Current() != saved; }));
    sketches::SketchView& view = *views->Current();
    auto& piping = view.Routing()->Piping();
    const auto nodes = [&] { return piping.IsEmpty() ? 0U : piping.Container().Nodes().size(); };
    ASSERT_EQ(nodes(), 2U);
    ASSERT_TRUE(run.RunUntil([&] { return !enabled(object0); })) << "the file hides object 0";
    EXPECT_FALSE(view.UnReDoManager.CanUndo()) << "what was opened cannot be undone";

    run.ViewSelection().SetSelection(object1, interaction::SelectOperation::Exclusive);
    view.HideSelectedItems();
    ASSERT_FALSE(enabled(object1));
    view.OnUndoButtonClick();
    ASSERT_TRUE(run.RunUntil([&] { return enabled(object1); })) << "the step is undone";
    EXPECT_FALSE(enabled(object0)) << "what the file hides stays hidden";
    EXPECT_EQ(view.HiddenObjects().HiddenList(), std::vector<ElementIdentifier>{object0});
    EXPECT_FALSE(view.UnReDoManager.CanUndo());

    Click("SketchCreatePipingNode");
    ASSERT_TRUE(run.RunUntil([&] { return nodes() > 2U; })) << "a second pipe";
    view.OnUndoButtonClick();
    ASSERT_TRUE(run.RunUntil([&] { return nodes() == 2U; }))
        << "undone, the opened pipe stays; nodes: " << nodes();
    EXPECT_FALSE(enabled(object0));
    std::size_t drawn = 0;
    for (auto* item : view.ItemsController()->Items()) {
        drawn +=
            dynamic_cast<sketches::sketchrouting::SketchPipingSection*>(item) != nullptr && !item->Deleted();
    }
    EXPECT_EQ(drawn, 1U) << "and is drawn";

    const auto again = run.Root / "again.qzrsk";
    ASSERT_TRUE(views->Persistence()->SaveCurrentSketch(again.string()));
    EXPECT_EQ(testing::CommandOutput("unzip -p '" + again.string() +
                                     "' content.json | jq -c '[[.SketchItems[] | select(.Type == 410) | "
                                     "(.RoutingData.Nodes | length)], (.HiddenObjects | length)]'"),
              "[[2],1]\n");
}

// Sketch files of 2.0 and 2.1 kept their pipes relative to the piping system's place: the same pipe in a
// file whose piping record stands 100 m further east opens 100 m further east.
TEST_F(SketchViewsUiTest, APipeOfAnOlderSketchFileOpensWhereItsPipingRecordPlacesIt) {
    sketches::SketchViewsController* views = nullptr;
    ASSERT_NE(OpenSketchWithAPipe(views), nullptr);
    const auto saved = run.Root / "pipe-6.1.qzrsk";
    ASSERT_TRUE(views->Persistence()->SaveCurrentSketch(saved.string()));
    const std::string routing = testing::CommandOutput(
        "unzip -p '" + saved.string() +
        "' content.json | jq -c '.SketchItems[] | select(.Type == 410) | .RoutingData'");
    ASSERT_FALSE(routing.empty());
    const std::string first =
        testing::CommandOutput("unzip -p '" + saved.string() +
                               "' content.json | jq -r '.SketchItems[] | select(.Type == 410) "
                               "| .RoutingData.Nodes[0].Position | \"\\(.X) \\(.Y) \\(.Z)\"'");
    math::Vector3D stored;
    ASSERT_EQ(std::sscanf(first.c_str(), "%lf %lf %lf", &stored.X, &stored.Y, &stored.Z), 3) << first;

    const auto older = [&](double east) {
        shared::SerializationContainer container;
        shared::Metadata info;
        info.FeatureType = shared::FeatureTypes::Sketch;
        info.MajorVersion = 2;
        info.MinorVersion = 1;
        info.Name = "East " + std::to_string(static_cast<int>(east));
        container.Info = info;
        container.Content = R"({"FileVersionMajor": 2, "FileVersionMinor": 1, "SketchItems": [{"Type": 410, )"
                            R"("Name": "Piping", "Position": {"X": )" +
                            std::to_string(east) + R"(, "Y": 0, "Z": 0}, "RoutingData": )" + routing + "}]}";
        std::vector<std::uint8_t> bytes;
        container.Serialize(bytes);
        const auto path = run.Root / ("older-" + std::to_string(static_cast<int>(east)) + ".qzrsk");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    };
    const auto firstNode = [&](const std::filesystem::path& path) -> std::optional<math::types::Vector3> {
        const std::size_t open = views->OpenViews().size();
        if (!views->Persistence()->LoadSketch(path) ||
            !run.RunUntil([&] { return views->OpenViews().size() == open + 1; })) {
            return std::nullopt;
        }
        auto& piping = views->Current()->Routing()->Piping();
        if (piping.IsEmpty()) {
            return std::nullopt;
        }
        return piping.Container().Nodes().front()->Position();
    };
    for (const double east : {0.0, 100.0}) {
        SCOPED_TRACE("piping record at x = " + std::to_string(east));
        const auto node = firstNode(older(east));
        ASSERT_TRUE(node.has_value());
        // The stored position is an offset in scene axes from the record's place.
        const math::types::Vector3 expected =
            math::types::Vector3(static_cast<float>(stored.X), static_cast<float>(stored.Y),
                                 static_cast<float>(stored.Z)) +
            math::Extensions::ToSmallSceneCoordinates(math::Vector3D(east, 0, 0));
        EXPECT_LT((*node - expected).magnitude(), 1e-3F)
            << node->x << " " << node->y << " " << node->z << " against " << expected.x << " " << expected.y
            << " " << expected.z;
    }
}

// A pipe turned about its foot: the Pipe command's pipe clicked and R give it rotate handles at both ends;
// a drag of the foot's handle sweeps the pipe round it on the guide plane, the pipe's read-only Angle
// showing in its properties while it turns; the drop tilts the pipe by the sweep, keeping its length and
// foot, as one undo step, and the angle leaves the properties.
TEST_F(SketchViewsUiTest, APipeIsTurnedAboutItsFootByItsRotateHandle) {
    namespace sr = sketches::sketchrouting;
    using math::types::Vector3;
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    // The window as large as the screen: the sweep below is measured to the pixel.
    const QRect screen = run.Window().screen()->availableGeometry();
    run.Window().setGeometry(screen);
    ASSERT_TRUE(run.RunUntil([&] { return run.Window().size() == screen.size(); }));
    run.Frames(2);
    sketches::SketchView& view = *views->Current();
    ASSERT_NE(view.Routing(), nullptr);
    Click("SketchCreatePipingNode");
    auto& piping = view.Routing()->Piping();
    ASSERT_TRUE(run.RunUntil([&] { return !piping.IsEmpty() && piping.Container().Sections().size() == 1; }));
    auto* pipe = piping.Container().Sections().front().get();
    auto* pipeItem = sr::ItemOf<sr::SketchPipingSection>(pipe);
    ASSERT_NE(pipeItem, nullptr);
    const Vector3 foot = pipe->FromNode()->Position();
    const Vector3 length = pipe->Direction();
    math::types::Bounds box(foot, {});
    box.Encapsulate(foot + length);
    box.Expand(4.0F);
    ASSERT_TRUE(run.FrameAndWaitForRest(box));
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    views->Controller().ActivateEditMode(sketches::items::SketchEditMode::None);
    run.Frames(2);
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(foot + length * 0.5F));
    ASSERT_TRUE(run.RunUntil([&] {
        const auto selected = view.SelectedSketchItems();
        return selected.size() == 1 && selected.front() == pipeItem;
    })) << "a click on the pipe selects it";
    Key(Qt::Key_R);
    ASSERT_TRUE(run.RunUntil([&] { return view.HandleDrawer()->Handles().size() == 2; }))
        << "a turn about either end; handles: " << view.HandleDrawer()->Handles().size();
    sketches::modifiers::SketchPipingNodeRotator* handle = nullptr;
    for (auto* candidate : view.HandleDrawer()->Handles()) {
        auto* rotator = dynamic_cast<sketches::modifiers::SketchPipingNodeRotator*>(candidate);
        if (rotator != nullptr && (rotator->PivotCentre() - foot).magnitude() < 1e-4F) {
            handle = rotator;
        }
    }
    ASSERT_NE(handle, nullptr) << "one about the foot";
    const Vector3 axis = handle->Direction().normalized();
    ASSERT_LT(std::fabs(Vector3::Dot(axis, length.normalized())), 1e-4F) << "across the pipe";
    ASSERT_TRUE(run.RunUntil([&] { return handle->Shown(); }));

    // The sweep: from where the press meets the guide plane, round the foot by 60 degrees in five steps.
    const QPoint press = OnView(handle->transform().position());
    const auto onPlane = [&](const QPoint& at) {
        const auto ray = run.MainCamera().CameraComponent()->ScreenPointToRay(
            Vector3(static_cast<float>(at.x()), static_cast<float>(run.View().height() - 1 - at.y()), 0.0F));
        const float t = Vector3::Dot(foot - ray.origin(), axis) / Vector3::Dot(ray.direction(), axis);
        return ray.GetPoint(t);
    };
    const Vector3 start = onPlane(press) - foot;
    auto* properties = run.Window().findChild<sketches::PropertiesViewController*>("PropertiesViewController");
    ASSERT_NE(properties, nullptr);
    const int steps = view.ViewSnapshotManager.ChangeSetCount();
    QTest::mousePress(&run.View(), Qt::LeftButton, {}, press);
    run.Frames(2);
    QPoint at = press;
    for (int step = 1; step <= 5; ++step) {
        at = OnView(foot + math::types::Quaternion::AngleAxis(12.0F * static_cast<float>(step), axis) * start);
        QTest::mouseMove(&run.View(), at);
        run.Frames(2);
    }
    ASSERT_TRUE(run.RunUntil([&] { return piping.Preview().IsActive(); })) << "the turn shows its preview";
    EXPECT_LT((pipe->ToNode()->Position() - (foot + length)).magnitude(), 1e-4F) << "and changes nothing yet";
    QLineEdit* angle = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        angle = qobject_cast<QLineEdit*>(properties->Field("Angle"));
        return angle != nullptr && angle->isVisible();
    })) << "the pipe's angle shows while it turns";
    EXPECT_TRUE(angle->isReadOnly());
    QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(run.RunUntil([&] { return !piping.Preview().IsActive(); }));
    ASSERT_EQ(piping.Container().Sections().size(), 1U);
    pipe = piping.Container().Sections().front().get();
    const Vector3 turned = pipe->Direction();
    EXPECT_LT((pipe->FromNode()->Position() - foot).magnitude(), 1e-4F) << "the foot stays";
    EXPECT_NEAR(turned.magnitude(), length.magnitude(), 1e-3F) << "the pipe keeps its length";
    EXPECT_NEAR(Vector3::Angle(length, turned), 60.0F, 3.0F) << "tilted by the sweep (to the pixel)";
    EXPECT_LT(std::fabs(Vector3::Dot(turned, axis)), 1e-3F) << "in the guide plane";
    ASSERT_TRUE(run.RunUntil([&] { return view.ViewSnapshotManager.ChangeSetCount() == steps + 1; }))
        << "as one undo step";
    ASSERT_TRUE(run.RunUntil([&] { return properties->Field("Angle") == nullptr; })) << "the angle leaves";
}

// An HVAC duct routed by clicks: the tool bar's HVAC duct starts a duct on the model under the centre of the
// view, a click on its free end and S give that end its extrude handles, and a drag of one grows a second
// duct round a corner, one undo step; the corner node is a box that closes the corner. The sketch file keeps
// the duct system's record (read with unzip and jq), and opening it builds the ducts again.
TEST_F(SketchViewsUiTest, AnHvacDuctIsRoutedRoundACornerByClicksAndKeptInTheSketchFile) {
    namespace sr = sketches::sketchrouting;
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    ASSERT_NE(view.Routing(), nullptr);
    Click("SketchCreateHvacNode");
    auto& hvac = view.Routing()->Hvac();
    const auto nodes = [&] { return hvac.IsEmpty() ? 0U : hvac.Container().Nodes().size(); };
    ASSERT_TRUE(run.RunUntil([&] { return nodes() == 2; })) << "the HVAC duct command starts a duct";
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), 1) << "as one undo step";
    const auto& routes = hvac.Container();
    auto* end = routes.Nodes().back().get();
    math::types::Bounds box(routes.Nodes().front()->Position(), {});
    box.Encapsulate(end->Position());
    box.Expand(5.0F);
    ASSERT_TRUE(run.FrameAndWaitForRest(box));
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    auto* item = sr::ItemOf<sr::SketchHvacNode>(end);
    ASSERT_NE(item, nullptr);
    // The new duct asked for the scale mode, whose handles stand at its free ends: a click without handles.
    EXPECT_EQ(views->Controller().EditMode(), sketches::items::SketchEditMode::Scale);
    views->Controller().ActivateEditMode(sketches::items::SketchEditMode::None);
    run.Frames(2);
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(end->Position()));
    ASSERT_TRUE(run.RunUntil([&] {
        const auto selected = view.SelectedSketchItems();
        return selected.size() == 1 && selected.front() == item;
    })) << "a click on the free end selects it";
    Key(Qt::Key_S);
    sketches::modifiers::SketchItemModifier* handle = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        float across = 0.0F;
        handle = nullptr;
        for (auto* candidate : view.HandleDrawer()->Handles()) {
            const QPoint from = OnView(candidate->transform().position());
            const QPoint to = OnView(candidate->transform().position() + candidate->Direction());
            const auto length = static_cast<float>(std::hypot(to.x() - from.x(), to.y() - from.y()));
            const bool sideways = std::fabs(candidate->Direction().y) < 0.5F;
            if (candidate->Shown() && sideways && length > across) {
                across = length;
                handle = candidate;
            }
        }
        return handle != nullptr && across > 10.0F;
    })) << "the free end shows extrude handles across the duct";
    const auto direction = handle->Direction();
    const QPoint press = OnView(handle->transform().position());
    const QPoint along = OnView(handle->transform().position() + direction * 1.5F) - press;
    QTest::mousePress(&run.View(), Qt::LeftButton, {}, press);
    run.Frames(2);
    for (int step = 1; step <= 5; ++step) {
        QTest::mouseMove(&run.View(), press + along * step / 5);
        run.Frames(2);
    }
    ASSERT_TRUE(run.RunUntil([&] { return hvac.Preview().IsActive(); })) << "the drag shows its preview";
    QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, press + along);
    ASSERT_TRUE(run.RunUntil([&] { return nodes() == 3 && !hvac.Preview().IsActive(); }))
        << "the drop extrudes the duct";
    ASSERT_TRUE(run.RunUntil([&] { return view.ViewSnapshotManager.ChangeSetCount() == 2; }))
        << "as one undo step";
    std::size_t ducts = 0;
    for (auto* drawn : view.ItemsController()->Items()) {
        ducts += dynamic_cast<sr::SketchHvacSection*>(drawn) != nullptr && !drawn->Deleted() ? 1 : 0;
    }
    EXPECT_EQ(ducts, 2U);
    // The corner is closed by a box one of the duct's sizes long (0.3 by 0.2, as the corner turns), no
    // longer the thin end plate.
    const auto* corner =
        dynamic_cast<const math::BoxShapeDefinition*>(item->Solid()->shapeDefinition().get());
    ASSERT_NE(corner, nullptr);
    EXPECT_TRUE(std::fabs(corner->Length1 - 0.2) < 1e-4 || std::fabs(corner->Length1 - 0.3) < 1e-4)
        << corner->Length1;

    const auto file = run.Root / "duct.qzrsk";
    ASSERT_TRUE(views->Persistence()->SaveCurrentSketch(file.string()));
    EXPECT_EQ(testing::CommandOutput("unzip -p '" + file.string() +
                                     "' content.json | jq -c '[.SketchItems[] | select(.Type == 2100) | "
                                     "[(.RoutingData.Nodes | length), (.RoutingData.Sections | length)]]'"),
              "[[3,2]]\n");
    ASSERT_TRUE(views->Persistence()->LoadSketch(file));
    ASSERT_TRUE(run.RunUntil([&] { return views->OpenViews().size() == 2 && views->Current() != &view; }));
    auto& loaded = views->Current()->Routing()->Hvac();
    ASSERT_FALSE(loaded.IsEmpty());
    EXPECT_EQ(loaded.Container().Sections().size(), 2U);
    for (const auto& node : loaded.Container().Nodes()) {
        EXPECT_NE(sr::ItemOf<sr::SketchHvacNode>(node.get()), nullptr) << "every node is drawn";
    }
}

// An older record of a model object kept as OBJ text, made again in the sketch: the object export writes
// the object's OBJ and MTL texts as one object "Dummy", the item keeps their lines and is drawn from them.
TEST_F(SketchViewsUiTest, AnOlderConvertedRecordIsDrawnFromTheObjTextOfItsModelObject) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    auto* meshes = core::InstanceLocator::Resolve<model::render::MeshController>();
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    ASSERT_NE(meshes, nullptr);
    ASSERT_NE(master, nullptr);
    std::optional<ElementIdentifier> object;
    ASSERT_TRUE(run.RunUntil([&] {
        for (const auto& [part, levels] : meshes->LoadedMeshParts()) {
            const auto shapes = meshes->GetShapeDefinitions(part);
            if (shapes && !shapes->empty()) {
                object = part.ElementIdentifier;
                return true;
            }
        }
        return false;
    })) << "the plant is loaded";
    const std::string uid = master->GetUid(*object).ToString();
    sketches::descriptors::ConvertedObjDescriptor record;
    record.Type = sketches::items::SketchItemType::ConvertedObj;
    record.Name = "Converted";
    record.Clone = true;
    record.ShowSourceObject = true;
    record.ObjectUids = std::vector<core::Guid>{master->GetUid(*object)};
    auto* item = dynamic_cast<sketches::items::SketchConvertedOBJ*>(view.CreateSketchItem(record));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(run.RunUntil([&] {
        return !item->sceneObject().GetComponentsInChildren<sketches::items::PlyRenderInformation>().empty();
    })) << "drawn from the OBJ text";
    EXPECT_EQ(item->ObjectUids, std::vector<ElementIdentifier>{*object});
    ASSERT_GE(item->ObjCommands.size(), 5U);
    EXPECT_EQ(item->ObjCommands[1], "mtllib ./Dummy.mtl");
    EXPECT_EQ(item->ObjCommands[2], "o Dummy");
    EXPECT_EQ(item->ObjCommands[4], "g " + uid);
    EXPECT_NE(std::find(item->MtlCommands.begin(), item->MtlCommands.end(), "newmtl material0"),
              item->MtlCommands.end());
}

// The plant's pipes and bends, selected in the 3D view, become sketch pipes with Convert to pipes on the
// routes tool bar: the sketch's piping system gets a pipe per model pipe, the converted objects are hidden
// while the sketch is in front, and the whole conversion is one undo step that Ctrl+Z takes back.
// A model object selected in the view becomes one sketch item with To sketch item: asked whether the item
// refers to the object or copies it, Copy makes an imported item drawn from the object's meshes, standing
// where the object stands, which leaves the view; one undo step, which Ctrl+Z takes back.
TEST_F(SketchViewsUiTest, ASelectedModelObjectBecomesASketchItemDrawnFromItsMeshes) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    auto* meshes = core::InstanceLocator::Resolve<model::render::MeshController>();
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    ASSERT_NE(meshes, nullptr);
    ASSERT_NE(master, nullptr);
    std::optional<ElementIdentifier> object;
    std::optional<ElementIdentifier> hiddenObject;
    ASSERT_TRUE(run.RunUntil([&] {
        for (const auto& [part, levels] : meshes->LoadedMeshParts()) {
            const auto shapes = meshes->GetShapeDefinitions(part);
            if (shapes && !shapes->empty()) {
                if (!object) {
                    object = part.ElementIdentifier;
                } else if (part.ElementIdentifier != *object) {
                    hiddenObject = part.ElementIdentifier;
                    return true;
                }
            }
        }
        return false;
    })) << "the plant is loaded";
    // A hidden object in the selection is left out of the item.
    const ElementIdentifier selected[] = {*object, *hiddenObject};
    run.ViewSelection().SetSelection(std::span<const ElementIdentifier>(selected),
                                     interaction::SelectOperation::Exclusive);
    ASSERT_TRUE(run.RunUntil([&] { return run.ViewSelection().SelectedObjectsCount() > 1; }));
    master->SetEnabled(*hiddenObject, false);
    const int steps = view.ViewSnapshotManager.ChangeSetCount();
    const auto converted = [&]() -> sketches::items::SketchCustomOBJ* {
        for (auto* item : view.ItemsController()->Items()) {
            if (auto* custom = dynamic_cast<sketches::items::SketchCustomOBJ*>(item); custom != nullptr && !item->Deleted()) {
                return custom;
            }
        }
        return nullptr;
    };
    // Cancelled, the question leaves everything as it was.
    Click("SketchItemConverterButton");
    QPushButton* cancel = run.WaitForVisibleButton("NoButton");
    ASSERT_NE(cancel, nullptr) << "the reference-or-copy question";
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The answer is heard as the box closes.
    ASSERT_TRUE(run.RunUntil([&] { return !cancel->isVisible(); }));
    EXPECT_EQ(converted(), nullptr);
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps);
    Click("SketchItemConverterButton");
    QPushButton* copy = run.WaitForVisibleButton("YesButton");
    ASSERT_NE(copy, nullptr) << "the reference-or-copy question";
    QTest::mouseClick(copy, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] {
        auto* item = converted();
        return item != nullptr &&
               !item->sceneObject().GetComponentsInChildren<sketches::items::PlyRenderInformation>().empty();
    })) << "an item drawn from the object's meshes";
    auto* item = converted();
    EXPECT_TRUE(item->Clone) << "a copy";
    EXPECT_EQ(item->Source, sketches::items::CustomObjSource::Selection);
    // Named after the object's "Name" attribute as the attribute lookup reads it.
    std::optional<std::string> name;
    auto lookup = std::make_shared<attributes::AttributeLookupGroupLoader>(
        [&name](attributes::LookupResult found) {
            for (const auto& [element, table] : found) {
                if (const auto entry = table.find("Name"); entry != table.end()) {
                    name = entry->second;
                }
            }
        },
        std::vector<ElementIdentifier>{*object}, model::AttributeSource::Default, true, true);
    core::ExecutionController::Instance()->EnqueueJob(lookup);
    ASSERT_TRUE(run.RunUntil([&] { return lookup->IsFinished(); }));
    ASSERT_TRUE(name.has_value()) << "the plant's objects carry names";
    EXPECT_EQ(item->Name(), *name);
    ASSERT_EQ(item->SelectedElements.size(), 1U);
    EXPECT_EQ(item->SelectedElements.front(), *object);
    EXPECT_EQ(item->SourceObjectUids, std::vector<core::Guid>{master->GetUid(*object)});
    const math::types::Bounds source = master->GetBounds(*object);
    const math::types::Bounds drawn = item->ItemBounds();
    EXPECT_NEAR(drawn.center.x, source.center.x, 0.05F + source.extents.x * 0.05F);
    EXPECT_NEAR(drawn.center.z, source.center.z, 0.05F + source.extents.z * 0.05F);
    EXPECT_NEAR(drawn.extents.magnitude(), source.extents.magnitude(), 0.05F + source.extents.magnitude() * 0.05F)
        << "as large as the object";
    EXPECT_FALSE(master->GetEnabled(*object)) << "the object leaves the view";
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps + 1) << "as one undo step";
    auto* properties = run.Window().findChild<sketches::PropertiesViewController*>("PropertiesViewController");
    ASSERT_NE(properties, nullptr);
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(drawn.center));
    QLineEdit* reference = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        reference = qobject_cast<QLineEdit*>(properties->Field("ReferenceUids"));
        return reference != nullptr && reference->isVisible();
    })) << "a click on the item shows the object it was made from";
    EXPECT_EQ(reference->text().toStdString(), master->GetUid(*object).ToString());
    EXPECT_TRUE(reference->isReadOnly());
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] { return converted() == nullptr; })) << "Ctrl+Z takes the item back";
}

TEST_F(SketchViewsUiTest, ConvertToPipesMakesTheSelectedModelPipesSketchPipesAsOneUndoStep) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    auto* meshes = core::InstanceLocator::Resolve<model::render::MeshController>();
    ASSERT_NE(meshes, nullptr);
    // The undone conversion's step is dropped by the next one.
    const int steps = view.ViewSnapshotManager.ChangeSetCount();
    // From the sketch panel and from the route tool bar; the model objects the first conversion hid are
    // loaded again after its undo.
    for (const char* command : {"SketchItemPipeConverterButton", "SketchConvertToPipes"}) {
        SCOPED_TRACE(command);
        // The loaded objects drawn by one cylinder (straight pipes) or by tori only (bends).
        std::vector<ElementIdentifier> pipes;
        std::vector<ElementIdentifier> selected;
        ASSERT_TRUE(run.RunUntil([&] {
            pipes.clear();
            selected.clear();
            for (const auto& [part, levels] : meshes->LoadedMeshParts()) {
                const auto shapes = meshes->GetShapeDefinitions(part);
                if (!shapes || shapes->empty()) {
                    continue;
                }
                const bool cylinder = shapes->size() == 1 &&
                                      shapes->front().ShapeDefinition->ShapeType() == math::ShapeType::Cylinder;
                const bool bend = std::all_of(shapes->begin(), shapes->end(), [](const auto& shape) {
                    return shape.ShapeDefinition->ShapeType() == math::ShapeType::Torus;
                });
                if (cylinder) {
                    pipes.push_back(part.ElementIdentifier);
                }
                if (cylinder || bend) {
                    selected.push_back(part.ElementIdentifier);
                }
            }
            return pipes.size() >= 4;
        })) << "the plant's pipes are loaded";
        run.ViewSelection().SetSelection(std::span<const ElementIdentifier>(selected),
                                         interaction::SelectOperation::Exclusive);
        ASSERT_TRUE(run.RunUntil([&] { return run.ViewSelection().SelectedObjectsCount() > 0; }));
        auto& piping = view.Routing()->Piping();
        Click(command);
        ASSERT_TRUE(run.RunUntil([&] { return !piping.IsEmpty() && !piping.Container().Sections().empty(); }))
            << "the selection became sketch pipes";
        EXPECT_GE(piping.Container().Sections().size(), pipes.size() / 2)
            << "most model pipes are of a pipe size";
        std::size_t drawn = 0;
        for (auto* item : view.ItemsController()->Items()) {
            drawn +=
                dynamic_cast<sketches::sketchrouting::SketchPipingSection*>(item) != nullptr && !item->Deleted();
        }
        EXPECT_EQ(drawn, piping.Container().Sections().size()) << "every sketch pipe is drawn";
        // The plain joints the conversion made inside one run are gone: a transit node is left only
        // between pipes of different runs.
        for (const auto& node : piping.Container().Nodes()) {
            auto* joint = dynamic_cast<sketches::piping::PipingNode*>(node.get());
            if (joint == nullptr || joint->NodeType() != sketches::piping::PipingNodeType::Transit) {
                continue;
            }
            const auto linked = piping.Container().GetLinked(joint);
            ASSERT_EQ(linked.size(), 2U);
            EXPECT_NE(linked[0]->Group(), linked[1]->Group());
        }
        const auto hidden = view.HiddenObjects().HiddenList();
        EXPECT_GE(hidden.size(), piping.Container().Sections().size() / 2) << "the converted objects are hidden";
        EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps + 1) << "as one undo step";
        run.Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
        CtrlKey(Qt::Key_Z);
        ASSERT_TRUE(run.RunUntil([&] { return piping.IsEmpty() && view.HiddenObjects().HiddenList().empty(); }))
            << "Ctrl+Z takes the conversion back";
    }
}

}  // namespace
}  // namespace qzr::app
