// The sketch panel as a user meets it: with a sketch tab in front, the "Sketch" dock lists the sketch's
// items; a row dragged onto a container's row goes into the container as one undo step; a property typed
// into the property view changes the item as one undo step, and the row follows a new name.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/WindowTestSupport.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/MainCameraController.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/elements/MasterElementStorage.h"
#include "shell/ISketchColouring.h"
#include "sketches/edit/SketchCursorController.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/items/SketchPlatform.h"
#include "sketches/routing/RoutingElement.h"
#include "sketches/sketchrouting/RoutingFactories.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"
#include "sketches/ui/PropertiesViewController.h"
#include "sketches/ui/SketchTreeView.h"
#include "sketches/ui/SketchViewsController.h"

namespace qzr::app {
namespace {

using sketches::items::SketchItem;
using sketches::items::SketchItemType;

class SketchTreeUiTest : public ::testing::Test {
protected:
    QAbstractButton* Button(const char* name) { return run.Window().findChild<QAbstractButton*>(name); }
    void Click(const char* name) {
        QAbstractButton* button = Button(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(run.RunUntil([&] { return button->isVisible() && button->isEnabled(); })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        run.Frames(2);
    }
    sketches::SketchView* OpenSketch() {
        run.WaitUntilLoaded();
        EXPECT_TRUE(run.RunUntil([&] {
            return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
        }));
        if (views == nullptr) {
            return nullptr;
        }
        QAbstractButton* open = Button("OpenSketchMode");
        if (open == nullptr || !open->isVisible()) {
            Click("HeaderGeneral");
        }
        Click("OpenSketchMode");
        EXPECT_TRUE(run.RunUntil([&] { return views->Current() != nullptr; }));
        // One sketch dock: the tree stands below the catalogue and the toggles.
        auto* dock = run.Window().findChild<QWidget*>("SketchTabDock");
        EXPECT_NE(dock, nullptr);
        tree = dock != nullptr ? dock->findChild<sketches::SketchTreeView*>("SketchTreeView") : nullptr;
        EXPECT_NE(tree, nullptr);
        EXPECT_NE(dock->findChild<QWidget*>("SketchCatalogue"), nullptr);
        EXPECT_TRUE(run.RunUntil([&] { return tree != nullptr && tree->isVisible(); })) << "the dock shows";
        return views->Current();
    }
    SketchItem* Place(sketches::SketchView& view, float ahead) {
        auto& camera = run.MainCamera();
        return view.CreateItemFromMenu(SketchItemType::Cube, camera.Position() + camera.Forward() * ahead);
    }
    // The row of the item in the tree, made visible.
    QModelIndex RowOf(const SketchItem& item) {
        for (const auto& root : tree->TreeModel()->Roots()) {
            if (auto* node = root->ItemNode(item.ElementId)) {
                const QModelIndex index = tree->TreeModel()->IndexOf(node);
                tree->scrollTo(index);
                return index;
            }
        }
        return {};
    }
    QString RowText(const SketchItem& item) { return RowOf(item).data(Qt::DisplayRole).toString(); }
    void ClickRow(const SketchItem& item) {
        const QModelIndex row = RowOf(item);
        ASSERT_TRUE(row.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
        run.Frames(1);
    }

    // A cube placed in a new sketch and clicked in the tree; the property view that shows it.
    void ShowNewCube(SketchItem*& cube, sketches::PropertiesViewController*& properties) {
        sketches::SketchView* view = OpenSketch();
        ASSERT_NE(view, nullptr);
        properties = run.Window().findChild<sketches::PropertiesViewController*>("PropertiesViewController");
        ASSERT_NE(properties, nullptr);
        cube = Place(*view, 12.0F);
        ASSERT_NE(cube, nullptr);
        ASSERT_TRUE(run.RunUntil([&] { return RowOf(*cube).isValid(); }));
        ClickRow(*cube);
    }

    SketchTreeUiTest() = default;
    // A plant changed before its package is written (a laser scan, ...).
    explicit SketchTreeUiTest(const test::SampleWindowRun::PlantChange& change)
        : run("qzr-sketch-tree-ui", change) {}

    test::SampleWindowRun run{"qzr-sketch-tree-ui"};
    sketches::SketchViewsController* views = nullptr;
    sketches::SketchTreeView* tree = nullptr;
};

// The same over a plant whose tank is a laser scan.
class SketchTreeLaserscanUiTest : public SketchTreeUiTest {
protected:
    SketchTreeLaserscanUiTest() : SketchTreeUiTest(test::TankAsLaserscan) {}
};

// Two cubes and a container made with the tree's button stand as rows under the sketch's root; dragging a
// cube's row onto the container's row puts the cube into the container as one undo step, and undo takes it
// out again.
TEST_F(SketchTreeUiTest, ARowDraggedOntoAContainerGoesIntoItAsOneUndoStep) {
    sketches::SketchView* view = OpenSketch();
    ASSERT_NE(view, nullptr);
    SketchItem* first = Place(*view, 12.0F);
    SketchItem* second = Place(*view, 16.0F);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const auto cubeId = first->ElementId;
    views->ClearSelection();
    run.Frames(2);
    Click("SketchTreeCreateContainer");
    sketches::items::SketchItemContainer* container = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        container = dynamic_cast<sketches::items::SketchItemContainer*>(view->ItemsController()->FindItem(
            [](const SketchItem& item) { return item.Type == SketchItemType::Container; }));
        return container != nullptr && RowOf(*container).isValid();
    })) << "the new container has a row";
    EXPECT_EQ(RowOf(*container).parent(), RowOf(*first).parent()) << "at the top of the sketch";
    EXPECT_TRUE(RowOf(*first).parent().isValid());
    // Each node has its row; with no container active the sketch's root is drawn bold, the others not, and
    // a node without an icon of its own shows the default one.
    sketches::SketchTreeModel& model = *tree->TreeModel();
    sketches::ISketchTreeNode* cubeNode = model.Node(RowOf(*first));
    ASSERT_NE(cubeNode, nullptr);
    ASSERT_NE(cubeNode->TreeNode(), nullptr);
    EXPECT_EQ(cubeNode->TreeNode()->Index(), RowOf(*first));
    EXPECT_EQ(cubeNode->TreeNode()->Parent(), model.Node(RowOf(*container).parent())->TreeNode());
    EXPECT_EQ(cubeNode->TreeNode()->ToString(), "SketchElementTreeNode: " + first->Name());
    EXPECT_EQ(sketches::SketchTreeViewComponent::ToString(cubeNode), "Component: " + first->Name());
    EXPECT_EQ(sketches::SketchTreeViewComponent::ToString(nullptr), "Component: (null)");
    EXPECT_TRUE(tree->Rows().RowOption(RowOf(*first).parent()).font.bold()) << "the sketch's root";
    EXPECT_FALSE(tree->Rows().RowOption(RowOf(*first)).font.bold());
    EXPECT_FALSE(tree->Rows().RowOption(RowOf(*first)).icon.isNull());
    const int steps = view->ViewSnapshotManager.ChangeSetCount();

    // Press on the cube's row, move beyond the drag distance: the drag starts; while it runs, the pointer
    // comes over the container's row and lets go there.
    const QPoint from = tree->visualRect(RowOf(*first)).center();
    const QPoint onto = tree->visualRect(RowOf(*container)).center();
    bool dropped = false;
    QTimer::singleShot(200, tree, [&] {
        auto* drag = tree->findChild<QDrag*>();
        ASSERT_NE(drag, nullptr) << "a drag runs";
        QDragEnterEvent enter(onto, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        ASSERT_NE(tree->DraggingObject(), nullptr) << "the drag image follows the pointer";
        // Over its own row the cube is declined, over the container's accepted.
        QDragMoveEvent ontoItself(from, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &ontoItself);
        EXPECT_FALSE(ontoItself.isAccepted());
        EXPECT_FALSE(tree->DraggingObject()->Accepting());
        QDragMoveEvent move(onto, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &move);
        EXPECT_TRUE(move.isAccepted()) << "the container takes the cube";
        EXPECT_TRUE(tree->DraggingObject()->Accepting());
        QDropEvent drop(onto, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &drop);
        EXPECT_EQ(tree->DraggingObject(), nullptr) << "the drop ends the drag";
        dropped = true;
        drag->cancel();
    });
    tree->setFocus();
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(tree->viewport(), from + QPoint(0, step * QApplication::startDragDistance()));
    }
    ASSERT_TRUE(run.RunUntil([&] { return dropped; }));
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, onto);
    SketchItem* cube =
        view->ItemsController()->FindItem([&](const SketchItem& item) { return item.ElementId == cubeId; });
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->Container(), container);
    ASSERT_TRUE(run.RunUntil([&] { return RowOf(*cube).parent() == RowOf(*container); }))
        << "the row stands under the container's";
    EXPECT_EQ(view->ViewSnapshotManager.ChangeSetCount(), steps + 1) << "one undo step";

    // Undo puts the cube back at the top of the sketch.
    view->OnUndoButtonClick();
    ASSERT_TRUE(run.RunUntil([&] {
        cube = view->ItemsController()->FindItem(
            [&](const SketchItem& item) { return item.ElementId == cubeId; });
        return cube != nullptr && cube->Container() == nullptr && RowOf(*cube).isValid() &&
               RowOf(*cube).parent() != RowOf(*container);
    }));
}

// Two pipes started apart are two runs; the row of the second run's pipe dragged onto the first run's row
// moves the pipe into that run as one undo step, and undo gives it back to its own run.
TEST_F(SketchTreeUiTest, APipesRowDraggedOntoAnotherRunJoinsThatRunAsOneUndoStep) {
    sketches::SketchView* view = OpenSketch();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->RoutingFactories(), nullptr);
    auto& pipes = static_cast<sketches::sketchrouting::PipingNodeFactory&>(
        view->RoutingFactories()->GetFactory(SketchItemType::PipingNode));
    auto& camera = run.MainCamera();
    const math::types::Vector3 ahead = camera.Position() + camera.Forward() * 14.0F;
    auto* first = dynamic_cast<sketches::sketchrouting::SketchPipingSection*>(
        pipes.CreateNewPipe(ahead, math::types::Vector3::up));
    auto* second = dynamic_cast<sketches::sketchrouting::SketchPipingSection*>(
        pipes.CreateNewPipe(ahead + math::types::Vector3(4.0F, 0.0F, 0.0F), math::types::Vector3::up));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->Data()->Group(), second->Data()->Group()) << "two runs";
    // As the routes tool bar's command does, the new pipes are a step of the sketch's history.
    view->RecordRouting(view->Routing()->Piping());
    auto* run1 = dynamic_cast<sketches::sketchrouting::SketchPipingGroup*>(first->Container());
    ASSERT_NE(run1, nullptr);
    const auto runId = run1->ElementId;
    const auto pipeId = second->ElementId;
    const auto pipe = [&] {
        return dynamic_cast<sketches::sketchrouting::SketchPipingSection*>(view->ItemsController()->FindItem(
            [&](const SketchItem& item) { return item.ElementId == pipeId; }));
    };
    ASSERT_TRUE(run.RunUntil([&] { return RowOf(*second).isValid() && RowOf(*run1).isValid(); }));
    const int steps = view->ViewSnapshotManager.ChangeSetCount();

    // The pipe's row selected first; the drag takes the selected rows, and the pointer stays on the row
    // until the drag starts.
    ClickRow(*second);
    ASSERT_TRUE(run.RunUntil([&] {
        const auto selected = tree->selectionModel()->selectedRows();
        return selected.size() == 1 && selected.front() == RowOf(*second);
    })) << "the pipe's row alone is selected";
    // Both rows in sight (each RowOf scrolls to its row), then their places.
    const QModelIndex pipeRow = RowOf(*second);
    const QModelIndex runRow = RowOf(*run1);
    // The first run folded: its own rows would keep the second pipe's row out of sight.
    tree->collapse(runRow);
    tree->scrollTo(runRow, QAbstractItemView::PositionAtTop);
    run.Frames(1);
    ASSERT_TRUE(tree->viewport()->rect().contains(tree->visualRect(pipeRow).center()))
        << tree->viewport()->height() << " " << tree->visualRect(pipeRow).top() << " "
        << tree->visualRect(runRow).top();
    ASSERT_TRUE(tree->viewport()->rect().contains(tree->visualRect(runRow).center()));
    const QPoint from = tree->visualRect(pipeRow).center();
    const QPoint onto = tree->visualRect(runRow).center();
    bool dropped = false;
    QTimer::singleShot(200, tree, [&] {
        auto* drag = tree->findChild<QDrag*>();
        ASSERT_NE(drag, nullptr) << "a drag runs";
        ASSERT_EQ(tree->TreeModel()->DraggedNodes.size(), 1U);
        EXPECT_EQ(tree->TreeModel()->DraggedNodes.front()->DisplayName(), second->Name()) << "the pipe's row";
        QDragEnterEvent enter(onto, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(onto, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &move);
        EXPECT_TRUE(move.isAccepted()) << "the run takes the pipe";
        QDropEvent drop(onto, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &drop);
        dropped = true;
        drag->cancel();
    });
    tree->setFocus();
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(tree->viewport(), from + QPoint(step * QApplication::startDragDistance(), 0));
    }
    ASSERT_TRUE(run.RunUntil([&] { return dropped; }));
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, onto);
    ASSERT_TRUE(run.RunUntil([&] { return pipe() != nullptr && pipe()->Container() == run1; }))
        << "the pipe's item is in the first run";
    EXPECT_EQ(pipe()->Data()->Group(), first->Data()->Group()) << "and its pipe in the first run's route";
    ASSERT_TRUE(run.RunUntil([&] { return RowOf(*pipe()).parent() == RowOf(*run1); })) << "its row too";
    EXPECT_EQ(view->ViewSnapshotManager.ChangeSetCount(), steps + 1) << "one undo step";

    view->OnUndoButtonClick();
    ASSERT_TRUE(run.RunUntil([&] {
        auto* back = pipe();
        return back != nullptr && back->Data() != nullptr && back->Container() != nullptr &&
               back->Data()->Group() != nullptr &&
               dynamic_cast<sketches::sketchrouting::SketchPipingGroup*>(back->Container()) != nullptr &&
               back->Container()->ElementId != runId;
    })) << "undone: back in a run of its own";
}

// Clicking a cube's row shows its properties; typing a name renames it and its row, typing a height for
// "Position Z" stands its bottom there, letters typed into a number field do not appear; each commit is
// one undo step.
TEST_F(SketchTreeUiTest, APropertyTypedIntoTheViewChangesTheItemAsOneUndoStep) {
    sketches::SketchView* view = OpenSketch();
    ASSERT_NE(view, nullptr);
    SketchItem* cube = Place(*view, 12.0F);
    ASSERT_NE(cube, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return RowOf(*cube).isValid(); }));
    ClickRow(*cube);
    auto* properties =
        run.Window().findChild<sketches::PropertiesViewController*>("PropertiesViewController");
    ASSERT_NE(properties, nullptr);
    QLineEdit* name = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        name = qobject_cast<QLineEdit*>(properties->Field("Name"));
        return name != nullptr && name->isVisible();
    })) << "the cube's properties show";
    EXPECT_EQ(name->text().toStdString(), cube->Name());
    const int steps = view->ViewSnapshotManager.ChangeSetCount();

    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Feed pump");
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] { return cube->Name() == "Feed pump"; }));
    EXPECT_EQ(view->ViewSnapshotManager.ChangeSetCount(), steps + 1);
    ASSERT_TRUE(run.RunUntil([&] { return RowText(*cube) == "Feed pump"; })) << "the row follows";

    auto* height = qobject_cast<QLineEdit*>(properties->Field("Position Z"));
    ASSERT_NE(height, nullptr);
    height->setFocus();
    height->selectAll();
    QTest::keyClicks(height, "2a.5");
    EXPECT_EQ(height->text(), "2.5") << "a letter does not go into a number";
    QTest::keyClick(height, Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] { return view->ViewSnapshotManager.ChangeSetCount() == steps + 2; }));
    const auto bounds = sketches::edit::CalculateTotalBounds(cube->sceneObject());
    math::types::Vector3 bottom = cube->transform().position();
    bottom.y -= bounds.size().y / 2.0F;
    EXPECT_NEAR(math::Extensions::ToLargeEngineeringCoordinates(bottom).Z, 2.5, 1e-3);

    // A double click on the row turns the camera to the cube, near enough to see it whole.
    const QModelIndex row = RowOf(*cube);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
    ASSERT_TRUE(
        run.RunUntil([&] { return (run.MainCamera().Target() - bounds.center).magnitude() < 1e-2F; }));
    EXPECT_LT((run.MainCamera().Position() - bounds.center).magnitude(), 12.0F);
}

// A platform's "Scale Z" typed into the property view makes it higher: the bottom stays, the slabs stay on
// the columns, and the edit is one undo step.
TEST_F(SketchTreeUiTest, APlatformsHeightTypedIntoScaleZRaisesItsTopAsOneUndoStep) {
    sketches::SketchView* view = OpenSketch();
    ASSERT_NE(view, nullptr);
    auto& camera = run.MainCamera();
    SketchItem* platform =
        view->CreateItemFromMenu(SketchItemType::Platform, camera.Position() + camera.Forward() * 14.0F);
    ASSERT_NE(platform, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return RowOf(*platform).isValid(); }));
    ClickRow(*platform);
    auto* properties =
        run.Window().findChild<sketches::PropertiesViewController*>("PropertiesViewController");
    ASSERT_NE(properties, nullptr);
    QLineEdit* height = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        height = qobject_cast<QLineEdit*>(properties->Field("Scale Z"));
        return height != nullptr && height->isVisible() && !height->text().isEmpty();
    })) << "the platform's properties show";
    const auto before = sketches::edit::CalculateTotalBounds(platform->sceneObject());
    // The field shows the height in the user's unit.
    const double perMetre = height->text().toDouble() / before.size().y;
    ASSERT_GT(perMetre, 0.0) << height->text().toStdString();
    const int steps = view->ViewSnapshotManager.ChangeSetCount();
    height->setFocus();
    height->selectAll();
    QTest::keyClicks(height, QString::number((before.size().y + 2.0) * perMetre, 'f', 2));
    QTest::keyClick(height, Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] { return view->ViewSnapshotManager.ChangeSetCount() == steps + 1; }));
    const auto after = sketches::edit::CalculateTotalBounds(platform->sceneObject());
    EXPECT_NEAR(after.size().y, before.size().y + 2.0F, 1e-2F);
    EXPECT_NEAR(after.min().y, before.min().y, 1e-2F) << "the bottom stays";

    // "Columns" typed: the platform has as many once the next frames are drawn, as one undo step.
    auto* platformItem = dynamic_cast<sketches::items::SketchPlatform*>(platform);
    ASSERT_NE(platformItem, nullptr);
    auto* columns = qobject_cast<QLineEdit*>(properties->Field("Columns"));
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columns->text(), "2");
    columns->setFocus();
    columns->selectAll();
    QTest::keyClicks(columns, "4");
    QTest::keyClick(columns, Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] { return platformItem->Columns() == 4; }));
    EXPECT_EQ(platformItem->ContainedColumns().size(), 4U * 2U);
    ASSERT_TRUE(run.RunUntil([&] { return view->ViewSnapshotManager.ChangeSetCount() == steps + 2; }));
    ASSERT_TRUE(run.RunUntil([&] {
        auto* shown = qobject_cast<QLineEdit*>(properties->Field("Columns"));
        return shown != nullptr && shown->text() == "4";
    })) << "the field follows";

    // "Rotation Z" typed turns the platform about the vertical to that angle, its columns with it, as one
    // undo step; the field shows the angle again.
    auto* turn = qobject_cast<QLineEdit*>(properties->Field("Rotation Z"));
    ASSERT_NE(turn, nullptr);
    const int turned = view->ViewSnapshotManager.ChangeSetCount();
    turn->setFocus();
    turn->selectAll();
    QTest::keyClicks(turn, "30");
    QTest::keyClick(turn, Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] { return view->ViewSnapshotManager.ChangeSetCount() == turned + 1; }));
    const math::Vector3D angles =
        math::Extensions::ToEngineeringRotation(platform->transform().localRotation());
    EXPECT_NEAR(angles.Z, 30.0, 0.05);
    EXPECT_NEAR(angles.X, 0.0, 0.05);
    EXPECT_EQ(platformItem->ContainedColumns().size(), 4U * 2U);
    run.Frames(2);
    EXPECT_EQ(view->ViewSnapshotManager.ChangeSetCount(), turned + 1) << "one step";
    ASSERT_TRUE(run.RunUntil([&] {
        auto* shown = qobject_cast<QLineEdit*>(properties->Field("Rotation Z"));
        return shown != nullptr && shown->text().startsWith("30");
    }));
}

// In a sketch tab a selected sketch item shows its property view and puts the attributes panel away; a
// selected model object brings the attributes panel back and puts the property view away.
TEST_F(SketchTreeUiTest, TheSelectionChoosesBetweenThePropertyViewAndTheAttributesPanel) {
    sketches::SketchView* view = OpenSketch();
    ASSERT_NE(view, nullptr);
    auto* attributes = run.Window().findChild<QWidget*>("AttributesDock");
    auto* properties =
        run.Window().findChild<sketches::PropertiesViewController*>("PropertiesViewController");
    ASSERT_NE(attributes, nullptr);
    ASSERT_NE(properties, nullptr);
    SketchItem* cube = Place(*view, 12.0F);
    ASSERT_NE(cube, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return RowOf(*cube).isValid(); }));
    ClickRow(*cube);
    ASSERT_TRUE(run.RunUntil([&] { return properties->isVisible() && !attributes->isVisible(); }))
        << "a sketch item: its properties";
    const model::elements::ElementIdentifier object(0, model::elements::ElementSource::ThreeD);
    run.ViewSelection().SetSelection(object, interaction::SelectOperation::Exclusive);
    ASSERT_TRUE(run.RunUntil([&] { return attributes->isVisible() && !properties->isVisible(); }))
        << "a model object: its attributes";
    ClickRow(*cube);
    ASSERT_TRUE(run.RunUntil([&] { return properties->isVisible() && !attributes->isVisible(); }));
    views->ClearSelection();
    run.Frames(2);
    EXPECT_TRUE(properties->isVisible()) << "nothing selected: as it was";
}

// Model objects hidden with the panel's button stand under "Hidden objects", named by their GUIDs; selected
// there and shown again with "Show again", their row goes and the showing is one undo step.
TEST_F(SketchTreeUiTest, HiddenModelObjectsAreRowsThatAreShownAgainAsOneUndoStep) {
    sketches::SketchView* view = OpenSketch();
    ASSERT_NE(view, nullptr);
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    ASSERT_NE(master, nullptr);
    ASSERT_GT(master->GetThreeDElementStorage().ElementsCount(), 0);
    const model::elements::ElementIdentifier object(0, model::elements::ElementSource::ThreeD);
    run.ViewSelection().SetSelection(object, interaction::SelectOperation::Exclusive);
    Click("SketchHideModelObjects");
    sketches::SketchTreeFolder* root = tree->TreeModel()->Folder(*view);
    ASSERT_NE(root, nullptr);
    const auto& hidden = root->HiddenObjects();
    ASSERT_TRUE(run.RunUntil([&] { return hidden.Children().size() == 1; })) << "a row under the folder";
    EXPECT_EQ(hidden.Children().front()->DisplayName(), master->GetUid(object).ToString());
    EXPECT_EQ(tree->TreeModel()->IndexOf(&hidden).data().toString(), "Hidden objects");
    const int steps = view->ViewSnapshotManager.ChangeSetCount();

    const QModelIndex row = tree->TreeModel()->IndexOf(hidden.Children().front());
    tree->expand(row.parent());
    tree->scrollTo(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
    ASSERT_TRUE(run.RunUntil([&] { return run.ViewSelection().SelectedObjectIds().contains(object); }))
        << "the tree's selection is the 3D selection";
    Click("SketchTreeRestoreHidden");
    ASSERT_TRUE(run.RunUntil([&] { return hidden.Children().empty(); })) << "the row goes";
    EXPECT_TRUE(view->HiddenObjects().Hidden().empty());
    EXPECT_EQ(view->ViewSnapshotManager.ChangeSetCount(), steps + 1);
}

// Two cubes selected together in the tree go into a new container made with the tree's button, which is
// then selected; the selection message names the item selected in the tree.
TEST_F(SketchTreeUiTest, ANewContainerTakesTheSelectedRowsAndTheSelectionIsAnnounced) {
    sketches::SketchView* view = OpenSketch();
    ASSERT_NE(view, nullptr);
    SketchItem* first = Place(*view, 12.0F);
    SketchItem* second = Place(*view, 16.0F);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    std::vector<std::shared_ptr<shell::ISketchItem>> announced;
    auto* bus = core::InstanceLocator::Resolve<core::MessageManager>();
    ASSERT_NE(bus, nullptr);
    auto owner = std::make_shared<int>(0);
    const auto listener = bus->Register<shell::SketchItemSelectionChangeData>(
        core::MessageType::SketchItemSelectionChange, owner,
        [&](const shell::SketchItemSelectionChangeData& change, const core::MessageInfo&) {
            announced.push_back(change.Current);
        });
    ASSERT_TRUE(run.RunUntil([&] { return RowOf(*first).isValid() && RowOf(*second).isValid(); }));
    ClickRow(*first);
    ASSERT_TRUE(run.RunUntil([&] { return views->IsSelected(*first); }));
    ASSERT_FALSE(announced.empty());
    ASSERT_NE(announced.back(), nullptr) << "the message names the selected item";
    EXPECT_NEAR(announced.back()->GetColor().r, first->GetColor().r, 1e-4F);

    const QModelIndex other = RowOf(*second);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      tree->visualRect(other).center());
    ASSERT_TRUE(run.RunUntil([&] { return views->IsSelected(*first) && views->IsSelected(*second); }))
        << "both selected in 3D";
    const int steps = view->ViewSnapshotManager.ChangeSetCount();
    Click("SketchTreeCreateContainer");
    ASSERT_TRUE(run.RunUntil([&] {
        return first->Container() != nullptr && first->Container() == second->Container() &&
               RowOf(*first).parent() == RowOf(*first->Container());
    })) << "both in the new container, and their rows under its row";
    EXPECT_EQ(view->ViewSnapshotManager.ChangeSetCount(), steps + 2) << "the container, then its contents";
    ASSERT_TRUE(run.RunUntil([&] {
        return views->IsSelected(*first->Container()) && !views->IsSelected(*first);
    })) << "the new container is selected";
    bus->Unregister(listener);
}

// Every item of a container keeps a state of its own in the history: a cube moved after the container took
// it, then the container renamed: undoing the rename brings the container back with both cubes, the moved
// one where it was moved to; the next undo moves it back, still inside; redo gives both changes again.
TEST_F(SketchTreeUiTest, UndoingAContainersChangeKeepsItsItemsAndTheirLaterMoves) {
    sketches::SketchView* view = OpenSketch();
    ASSERT_NE(view, nullptr);
    SketchItem* first = Place(*view, 12.0F);
    SketchItem* second = Place(*view, 16.0F);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return RowOf(*first).isValid() && RowOf(*second).isValid(); }));
    ClickRow(*first);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      tree->visualRect(RowOf(*second)).center());
    ASSERT_TRUE(run.RunUntil([&] { return views->IsSelected(*first) && views->IsSelected(*second); }));
    Click("SketchTreeCreateContainer");
    ASSERT_TRUE(run.RunUntil(
        [&] { return first->Container() != nullptr && first->Container() == second->Container(); }));
    const auto firstId = first->ElementId;
    const auto secondId = second->ElementId;
    const auto containerId = first->Container()->ElementId;
    const auto find = [&](const model::elements::ElementIdentifier& id) {
        return view->ItemsController()->FindItem(
            [&](const SketchItem& item) { return item.ElementId == id; });
    };
    const math::types::Vector3 before = first->transform().position();
    const math::types::Vector3 moved = before + math::types::Vector3{0.0F, 2.0F, 0.0F};
    first->transform().setPosition(moved);
    view->RecordChange(*first);
    first->Container()->setName("Renamed");
    view->RecordChange(*first->Container());

    // The container at the given name, holding both cubes, the first at the given height.
    const auto holds = [&](const std::string& name, float height) {
        SketchItem* container = find(containerId);
        SketchItem* cube = find(firstId);
        SketchItem* other = find(secondId);
        return container != nullptr && cube != nullptr && other != nullptr && container->Name() == name &&
               cube->Container() == container && other->Container() == container &&
               std::abs(cube->transform().position().y - height) < 1e-3F;
    };
    view->OnUndoButtonClick();
    ASSERT_TRUE(run.RunUntil([&] { return holds("Container", moved.y); }))
        << "the rename is undone; both cubes are still in the container, the first where it was moved";
    view->OnUndoButtonClick();
    ASSERT_TRUE(run.RunUntil([&] { return holds("Container", before.y); })) << "the move is undone";
    view->OnRedoButtonClick();
    view->OnRedoButtonClick();
    ASSERT_TRUE(run.RunUntil([&] { return holds("Renamed", moved.y); })) << "both are done again";
}

// A create toggle dragged into the 3D view shows a half-transparent cube under the pointer, its lowest
// point on the cursor (the pointer never lands on the preview itself); the drop places one cube there as
// one undo step and ends create mode. A drag that leaves the view (as Escape ends it) places nothing and
// ends create mode.
TEST_F(SketchTreeUiTest, ACreateToggleDraggedIntoTheViewShowsItsPreviewAndPlacesItOnTheDrop) {
    sketches::SketchView* view = OpenSketch();
    ASSERT_NE(view, nullptr);
    auto* target = run.Window().findChild<engine::EngineView*>();
    ASSERT_NE(target, nullptr);
    QAbstractButton* toggle = Button("CreateSketchToggleCube");
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return toggle->isVisible() && toggle->isEnabled(); }));
    const auto cubes = [&] {
        int count = 0;
        for (const SketchItem* item : view->ItemsController()->Items()) {
            count += item->Type == SketchItemType::Cube ? 1 : 0;
        }
        return count;
    };
    const QPoint onto = target->rect().center();

    // Drags the toggle; while the drag runs, `during` acts on the view.
    const auto dragToggle = [&](const std::function<void(QDrag&)>& during) {
        bool done = false;
        QTimer::singleShot(200, toggle, [&] {
            auto* drag = toggle->findChild<QDrag*>();
            if (drag == nullptr) {
                ADD_FAILURE() << "a drag runs";
                done = true;
                return;
            }
            during(*drag);
            done = true;
            drag->cancel();
        });
        const QPoint from = toggle->rect().center();
        QTest::mousePress(toggle, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(toggle, from + QPoint(step * QApplication::startDragDistance(), 0));
        }
        ASSERT_TRUE(run.RunUntil([&] { return done; }));
        QTest::mouseRelease(toggle, Qt::LeftButton, {}, from);
        run.Frames(2);
    };
    const auto send = [&](QDrag& drag, QEvent::Type type) {
        if (type == QEvent::Drop) {
            QDropEvent drop(onto, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(target, &drop);
            return drop.isAccepted();
        }
        QDragMoveEvent move(onto, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, {});
        if (type == QEvent::DragEnter) {
            QDragEnterEvent enter(onto, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(target, &enter);
            return enter.isAccepted();
        }
        QApplication::sendEvent(target, &move);
        return move.isAccepted();
    };

    const int steps = view->ViewSnapshotManager.ChangeSetCount();
    float lowest = 0.0F;
    dragToggle([&](QDrag& drag) {
        EXPECT_TRUE(send(drag, QEvent::DragEnter)) << "the view takes the kind";
        SketchItem* preview = views->DragPreview();
        ASSERT_NE(preview, nullptr) << "a preview follows the pointer";
        EXPECT_EQ(views->CursorController()->CreateType(), SketchItemType::Cube) << "create mode of the kind";
        EXPECT_NEAR(preview->GetColor().a, 0.5F, 1e-4F) << "half transparent";
        EXPECT_EQ(cubes(), 0) << "the preview is no item of the sketch";
        // A change that names the preview records nothing of it.
        view->RecordChange(*preview);
        EXPECT_EQ(view->ViewSnapshotManager.ChangeSetCount(), steps) << "the preview is never an undo step";
        const auto bounds = sketches::edit::CalculateTotalBounds(preview->sceneObject());
        lowest = bounds.center.y - bounds.extents.y;
        EXPECT_NEAR(lowest, views->CursorController()->CursorPosition().y, 1e-3F)
            << "its lowest point on the cursor";
        // Moved again over the same point it stays: it does not climb onto itself.
        const float before = preview->transform().position().y;
        EXPECT_TRUE(send(drag, QEvent::DragMove));
        EXPECT_NEAR(preview->transform().position().y, before, 1e-4F);
        EXPECT_TRUE(send(drag, QEvent::Drop));
        EXPECT_EQ(views->DragPreview(), nullptr) << "the preview goes with the drop";
    });
    ASSERT_EQ(cubes(), 1) << "the drop places one cube";
    SketchItem* placed = view->ItemsController()->FindItem(
        [](const SketchItem& item) { return item.Type == SketchItemType::Cube; });
    ASSERT_NE(placed, nullptr);
    const auto placedBounds = sketches::edit::CalculateTotalBounds(placed->sceneObject());
    EXPECT_NEAR(placedBounds.center.y - placedBounds.extents.y, lowest, 1e-3F) << "where the preview stood";
    EXPECT_EQ(view->ViewSnapshotManager.ChangeSetCount(), steps + 1) << "one undo step";
    EXPECT_EQ(views->CursorController()->CreateType(), SketchItemType::None) << "the drop ends create mode";
    EXPECT_FALSE(toggle->isChecked());

    dragToggle([&](QDrag& drag) {
        EXPECT_TRUE(send(drag, QEvent::DragEnter));
        EXPECT_NE(views->DragPreview(), nullptr);
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        EXPECT_EQ(views->DragPreview(), nullptr) << "the preview goes";
    });
    EXPECT_EQ(cubes(), 1) << "a cancelled drag places nothing";
    EXPECT_EQ(views->CursorController()->CreateType(), SketchItemType::None) << "and ends create mode";
    EXPECT_FALSE(toggle->isChecked());

    // A right press while the drag runs cancels it as leaving the view does.
    dragToggle([&](QDrag& drag) {
        EXPECT_TRUE(send(drag, QEvent::DragEnter));
        EXPECT_NE(views->DragPreview(), nullptr);
        QTest::mousePress(target, Qt::RightButton, {}, onto);
        EXPECT_EQ(views->DragPreview(), nullptr) << "the preview goes";
        EXPECT_EQ(views->CursorController()->CreateType(), SketchItemType::None) << "create mode ends";
        QTest::mouseRelease(target, Qt::RightButton, {}, onto);
    });
    EXPECT_EQ(cubes(), 1) << "a right press places nothing";
    EXPECT_EQ(view->ViewSnapshotManager.ChangeSetCount(), steps + 1);
    EXPECT_FALSE(toggle->isChecked());
}

// Over a plant with a laser scan, a selected sketch item's property view offers its laser-scan clipping
// mode, "Ignore" at first; the mode chosen there is the item's, and the sketch's saved record keeps it.
// Without a laser scan the view offers no such choice.
TEST_F(SketchTreeLaserscanUiTest, ASketchItemsLaserscanClippingModeIsChosenInItsPropertyView) {
    SketchItem* cube = nullptr;
    sketches::PropertiesViewController* properties = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowNewCube(cube, properties));
    QComboBox* mode = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        mode = qobject_cast<QComboBox*>(properties->Field("LaserscanClippingMode"));
        return mode != nullptr && mode->isVisible();
    }));
    ASSERT_EQ(mode->count(), 5);
    EXPECT_EQ(mode->currentData().toString().toStdString(), "Ignore");
    const int isolate = mode->findData(QString("Isolate"));
    ASSERT_GE(isolate, 0);
    mode->setCurrentIndex(isolate);
    emit mode->activated(isolate);
    ASSERT_TRUE(run.RunUntil(
        [&] { return cube->LaserscanClippingMode == sketches::items::LaserscanClippingMode::Isolate; }));
    EXPECT_EQ(cube->Serialize()->LaserscanClippingMode, sketches::items::LaserscanClippingMode::Isolate);
}

TEST_F(SketchTreeUiTest, WithoutALaserscanAnItemsPropertyViewOffersNoClippingMode) {
    SketchItem* cube = nullptr;
    sketches::PropertiesViewController* properties = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowNewCube(cube, properties));
    ASSERT_TRUE(run.RunUntil([&] { return properties->Field("Name") != nullptr; }));
    EXPECT_EQ(properties->Field("LaserscanClippingMode"), nullptr);
}

}  // namespace
}  // namespace qzr::app
