// A selected sketch item's corner handle dragged with the mouse on the sheet in the window: the item is
// reshaped on the sheet and in the picture, and the side menu's sketch undo and redo buttons take the
// drag back and do it again. The properties view of the selected item edits its name and sizes.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/ui/MainWindow.h"
#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "pid/controller/SorviPidController.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SketchItems.h"
#include "pid/sketch/SnapPoint.h"
#include "pid/ui/SketchItemPropertiesView.h"
#include "pid/view/SorviPidView.h"
#include "shell/ui/DialogFrame.h"

namespace qzr::pid {
namespace {

using math::types::Vector2;

class SnapPointUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = run.OpenFirstSheetInTheWholeWidth();
        ASSERT_NE(view, nullptr);
    }

    // The engine view's point (y down) that shows a world point of the sheet.
    QPoint ToView(Vector2 world) {
        const auto p = view->SorviPidCamera->WorldToScreenPoint({world.x, world.y, 0});
        return QPoint(static_cast<int>(std::lround(p.x)),
                      run.View().height() - 1 - static_cast<int>(std::lround(p.y)));
    }
    Vector2 ToWorld(QPoint p) {
        const auto w = view->SorviPidCamera->ScreenToWorldPoint(
            {static_cast<float>(p.x()), static_cast<float>(run.View().height() - 1 - p.y()), 0});
        return {w.x, w.y};
    }
    // Whether the picture has ink (anything but the white paper, also the selection's colour) within two
    // pixels of where a world point is shown.
    bool InkNear(Vector2 world) {
        const QPoint p = ToView(world);
        const QPoint origin = run.View().mapTo(&run.Window(), QPoint(0, 0));
        const QImage shot = run.Window().grab().toImage();
        for (int dx = -2; dx <= 2; ++dx) {
            for (int dy = -2; dy <= 2; ++dy) {
                const QColor c = shot.pixelColor(origin + p + QPoint(dx, dy));
                if (c.red() < 200 || c.green() < 200 || c.blue() < 200) {
                    return true;
                }
            }
        }
        return false;
    }
    pid::sketch::BaseSketchItem* Live() {
        pid::sketch::BaseSketchItem* live = nullptr;
        for (auto* item : pid::sketch::SorviPidSketchItems::Of(*view).Items()) {
            live = item->isDestroyed() ? live : item;
        }
        return live;
    }
    void DragWithMouse(QPoint from, QPoint to, int steps) {
        engine::EngineView& engineView = run.View();
        QTest::mouseMove(&engineView, from);
        run.Frames(2);
        QTest::mousePress(&engineView, Qt::LeftButton, Qt::NoModifier, from);
        run.Frames(2);
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(&engineView, from + (to - from) * i / steps);
            run.Frames(1);
        }
        run.Frames(2);
        QTest::mouseRelease(&engineView, Qt::LeftButton, Qt::NoModifier, to);
        run.Frames(3);
    }

    QPushButton* Answer(const char* name) {
        for (auto* dialog : run.Window().findChildren<shell::DialogBackground*>()) {
            if (dialog->isVisible() && dialog->findChild<QPushButton*>(name) != nullptr) {
                return dialog->findChild<QPushButton*>(name);
            }
        }
        return nullptr;
    }
    // A rectangle of the sheet in front, recorded as a step.
    pid::sketch::BaseSketchItem* NewRectangle(Vector2 centre) {
        pid::sketch::SketchController* controller = pid::sketch::SketchController::Current();
        return controller != nullptr
                   ? controller->CreateSketchItem(pid::sketch::SketchItemType::Rectangle, centre)
                   : nullptr;
    }
    // The Delete key pressed over the sheet, with the pointer on it.
    void PressDelete(QPoint at) {
        engine::EngineView& engineView = run.View();
        engineView.setFocus();
        QTest::mouseMove(&engineView, at);
        run.Frames(2);
        QTest::keyClick(&engineView, Qt::Key_Delete);
        run.Frames(3);
    }

    app::test::SampleWindowRun run{"qzr-snap-point-ui"};
    pid::SorviPidView* view = nullptr;
};

TEST_F(SnapPointUiTest, DraggingACornerHandleReshapesTheItemAndTheUndoButtonsStepThroughIt) {
    pid::sketch::SketchController* controller = pid::sketch::SketchController::Current();
    ASSERT_NE(controller, nullptr);
    // A rectangle on the empty paper right of the equipment, 20 x 20 around its position.
    const Vector2 centre = ToWorld(QPoint(run.View().width() - 100, 160));
    pid::sketch::BaseSketchItem* item =
        controller->CreateSketchItem(pid::sketch::SketchItemType::Rectangle, centre);
    ASSERT_NE(item, nullptr);
    view->State().UpdateSelection({item->ElementId}, true);
    pid::sketch::SnapController* snaps = pid::sketch::SnapController::Current();
    ASSERT_NE(snaps, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return snaps->SnapPoints().size() == item->Vertices.size(); }))
        << "the selected item shows its handles";

    const Vector2 corner = item->VerticesWorld()[1];
    const Vector2 target = corner + Vector2{30, 15};
    // The new right edge, half way down: paper before the drag.
    const Vector2 newEdge{target.x, (target.y + item->VerticesWorld()[2].y) / 2};
    EXPECT_FALSE(InkNear(newEdge));
    // One quick move: a corner led slowly along its edges moves along one axis only.
    DragWithMouse(ToView(corner), ToView(target), 1);

    const auto dragged = item->VerticesWorld()[1];
    EXPECT_NEAR(dragged.x, target.x, 1.0F);
    EXPECT_NEAR(dragged.y, target.y, 1.0F);
    EXPECT_TRUE(InkNear(newEdge)) << "the picture shows the new outline where the item's vertices are";
    EXPECT_FALSE(InkNear(dragged + Vector2{-50, -50})) << "and not off by the item's own rectangle";

    auto* undo = run.Window().findChild<QAbstractButton*>("SketchItemUndo");
    auto* redo = run.Window().findChild<QAbstractButton*>("SketchItemRedo");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    ASSERT_TRUE(undo->isEnabled());
    QTest::mouseClick(undo, Qt::LeftButton);
    run.Frames(3);
    ASSERT_NE(Live(), nullptr);
    EXPECT_NEAR(Live()->VerticesWorld()[1].x, corner.x, 1e-2F) << "undo puts the corner back";
    EXPECT_FALSE(InkNear(newEdge));
    ASSERT_TRUE(redo->isEnabled());
    QTest::mouseClick(redo, Qt::LeftButton);
    run.Frames(3);
    ASSERT_NE(Live(), nullptr);
    EXPECT_NEAR(Live()->VerticesWorld()[1].x, dragged.x, 1e-2F) << "redo drags it again";
    EXPECT_TRUE(InkNear(newEdge)) << "the picture shows the dragged outline";
}

// The handles are seen in the picture; the sheet menu's rotate toggle shows the rotate handles instead;
// the Delete key asks before the selected item goes, and No keeps it.
TEST_F(SnapPointUiTest, HandlesAreSeenTheRotateToggleSwapsThemAndDeleteAsksFirst) {
    auto* header = run.Window().findChild<QAbstractButton*>("HeaderSorviPidSketch");
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header, Qt::LeftButton);
    run.Frames(3);
    const Vector2 centre = ToWorld(QPoint(run.View().width() - 100, 160));
    pid::sketch::BaseSketchItem* item = NewRectangle(centre);
    ASSERT_NE(item, nullptr);
    pid::sketch::SnapController* snaps = pid::sketch::SnapController::Current();
    ASSERT_NE(snaps, nullptr);
    // A handle's square stands out of the outline by half its side: paper there until it is selected.
    const Vector2 corner = item->VerticesWorld()[0];
    const Vector2 beside = corner + Vector2{-2.5F, 0};
    run.Frames(3);
    EXPECT_FALSE(InkNear(beside + Vector2{0, 1.5F}));
    view->State().UpdateSelection({item->ElementId}, true);
    ASSERT_TRUE(run.RunUntil([&] { return snaps->Pictures().size() == item->Vertices.size(); }));
    run.Frames(3);
    EXPECT_TRUE(InkNear(beside + Vector2{0, 1.5F})) << "the corner's handle is drawn";

    auto* rotate = run.Window().findChild<QAbstractButton*>("CreateSketchRotate");
    ASSERT_NE(rotate, nullptr);
    ASSERT_TRUE(rotate->isVisible());
    QTest::mouseClick(rotate, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return snaps->RotateMode() && snaps->SnapPoints().size() == 3; }));
    EXPECT_EQ(snaps->SnapPoints()[0].Type, pid::sketch::SnapPointType::ArbitraryRotation);
    run.Frames(3);
    EXPECT_TRUE(InkNear(snaps->SnapPoints()[2].Position + Vector2{3.0F, 0})) << "the mirror handle is drawn";
    QTest::mouseClick(rotate, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return !snaps->RotateMode(); }));

    const QPoint over = ToView(centre + Vector2{40, 0});
    PressDelete(over);
    QPushButton* no = Answer("NoButton");
    ASSERT_NE(no, nullptr) << "the question is asked";
    QTest::mouseClick(no, Qt::LeftButton);
    run.Frames(3);
    ASSERT_EQ(Live(), item) << "No keeps the item";
    view->State().UpdateSelection({item->ElementId}, true);
    run.Frames(2);
    PressDelete(over);
    QPushButton* yes = Answer("YesButton");
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    run.Frames(3);
    EXPECT_EQ(Live(), nullptr) << "Yes deletes it";
    EXPECT_FALSE(InkNear(corner + Vector2{10, 0})) << "and it is gone from the picture";
    auto* undo = run.Window().findChild<QAbstractButton*>("SketchItemUndo");
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(undo->isEnabled());
    QTest::mouseClick(undo, Qt::LeftButton);
    run.Frames(3);
    EXPECT_NE(Live(), nullptr) << "undo brings it back";
}

TEST_F(SnapPointUiTest, ThePropertiesViewEditsTheSelectedItemsNameAndSizeAsUndoableSteps) {
    auto* panel = run.Window().findChild<SketchItemPropertiesView*>("SketchItemPropertiesView");
    ASSERT_NE(panel, nullptr);
    run.Frames(2);
    EXPECT_FALSE(panel->isVisible()) << "nothing selected";
    pid::sketch::SketchController* controller = pid::sketch::SketchController::Current();
    ASSERT_NE(controller, nullptr);
    auto* item = dynamic_cast<pid::sketch::RectangleItem*>(controller->CreateSketchItem(
        pid::sketch::SketchItemType::Rectangle, ToWorld(QPoint(run.View().width() - 100, 160))));
    ASSERT_NE(item, nullptr);
    view->State().UpdateSelection({item->ElementId}, true);
    ASSERT_TRUE(run.RunUntil([&] { return panel->isVisible(); })) << "one sketch item selected";
    auto* type = panel->findChild<QLabel*>("SketchPropertyType");
    auto* name = panel->findChild<QLineEdit*>("SketchPropertyName");
    auto* width = panel->findChild<QLineEdit*>("SketchPropertyWidth");
    ASSERT_NE(type, nullptr);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(type->text(), "Rectangle");
    EXPECT_EQ(width->text(), "20");
    EXPECT_EQ(panel->findChild<QLineEdit*>("SketchPropertyRadius"), nullptr) << "a rectangle has no radius";

    // A width typed and confirmed with Return reshapes the item around its centre, as one step.
    const int steps = controller->UnReDoManager()->Snapshots().ChangeSetCount();
    const auto centre = item->Position();
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, "45.5");
    QTest::keyClick(width, Qt::Key_Return);
    run.Frames(3);
    EXPECT_FLOAT_EQ(item->Width, 45.5F);
    EXPECT_NEAR((item->VerticesWorld()[1] - item->VerticesWorld()[0]).magnitude(), 45.5F, 1e-3F);
    EXPECT_NEAR(item->Position().x, centre.x, 1e-3F);
    EXPECT_EQ(controller->UnReDoManager()->Snapshots().ChangeSetCount(), steps + 1);

    // Letters and a sign don't get into a size.
    width->selectAll();
    QTest::keyClicks(width, "-x");
    QTest::keyClick(width, Qt::Key_Return);
    run.Frames(3);
    EXPECT_FLOAT_EQ(item->Width, 45.5F);
    EXPECT_EQ(controller->UnReDoManager()->Snapshots().ChangeSetCount(), steps + 1);

    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Pump P-101");
    QTest::keyClick(name, Qt::Key_Return);
    run.Frames(3);
    EXPECT_EQ(item->Name(), "Pump P-101");
    EXPECT_EQ(controller->UnReDoManager()->Snapshots().ChangeSetCount(), steps + 2);

    // Undo takes the edits back; the view shows the item's values again.
    auto* undo = run.Window().findChild<QAbstractButton*>("SketchItemUndo");
    ASSERT_NE(undo, nullptr);
    QTest::mouseClick(undo, Qt::LeftButton);
    QTest::mouseClick(undo, Qt::LeftButton);
    run.Frames(3);
    ASSERT_NE(Live(), nullptr);
    auto* back = dynamic_cast<pid::sketch::RectangleItem*>(Live());
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->Width, 20.0F);
    EXPECT_NE(back->Name(), "Pump P-101");

    view->State().ClearSelection(true);
    ASSERT_TRUE(run.RunUntil([&] { return !panel->isVisible(); })) << "the selection offers no properties";
    EXPECT_EQ(panel->EditorCount(), 0U);
}

}  // namespace
}  // namespace qzr::pid
