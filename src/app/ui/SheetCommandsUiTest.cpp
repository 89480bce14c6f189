// The P&ID sheet's own commands and settings in the running window, read from the window's picture: the
// line-gap commands of the sheet menu close and reopen the gap where two lines cross, the sheet shows its
// embedded picture, and the sheet background of the settings panel colours the paper.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>

#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "pid/controller/SorviPidController.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidTextMarker.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"
#include "shell/ui/MenuItems.h"

namespace qzr::app {
namespace {

class SheetCommandsUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = run.OpenFirstSheetInTheWholeWidth();
        ASSERT_NE(view, nullptr);
    }

    // The window's colour where a sheet point (y down, as the file has it) is shown.
    QColor At(float x, float y) {
        const auto p = view->SorviPidCamera->WorldToScreenPoint({x, view->SvgHeight - y, 0});
        const engine::EngineView& engineView = run.View();
        const QPoint origin = engineView.mapTo(&run.Window(), QPoint(0, 0));
        const QImage shot = run.Window().grab().toImage();
        return shot.pixelColor(origin.x() + static_cast<int>(p.x),
                               origin.y() + engineView.height() - 1 - static_cast<int>(p.y));
    }
    // Where a sheet point (y down, as the file has it) is in the 3D view's widget.
    QPoint OnView(float x, float y) {
        const auto p = view->SorviPidCamera->WorldToScreenPoint({x, view->SvgHeight - y, 0});
        return {static_cast<int>(std::lround(p.x)),
                run.View().height() - 1 - static_cast<int>(std::lround(p.y))};
    }
    static bool Dark(const QColor& c) { return c.red() + c.green() + c.blue() < 3 * 100; }
    static bool Light(const QColor& c) { return c.red() > 220 && c.green() > 220 && c.blue() > 220; }

    void Click(const char* name) { run.ClickShownButton(name); }

    test::SampleWindowRun run{"qzr-sheet-commands-ui"};
    pid::SorviPidView* view = nullptr;
};

TEST_F(SheetCommandsUiTest, TheLineGapCommandsCloseAndReopenTheGapWhereTwoLinesCross) {
    // The interrupted line below the equipment: black on both sides, paper in its gap next to the
    // crossing line.
    EXPECT_TRUE(Dark(At(320, 232)));
    EXPECT_TRUE(Dark(At(400, 232)));
    EXPECT_TRUE(Light(At(358.2F, 232)));
    Click("HeaderSorviPidLineGap");
    Click("SorviPidFillLineGaps");
    EXPECT_EQ(view->ElementContainer->AllGapCloser().size(), 1U);
    EXPECT_TRUE(Dark(At(358.2F, 232))) << "the gap is closed in the line's colour";
    Click("SorviPidDeleteLineGaps");
    EXPECT_TRUE(view->ElementContainer->AllGapCloser().empty());
    EXPECT_TRUE(Light(At(358.2F, 232)));
}

TEST_F(SheetCommandsUiTest, TheTextMarkerButtonsShowTheDrawModeAndTheHighlightingTheToolSwitchesOff) {
    const auto button = [&](const char* name) { return run.Window().findChild<QAbstractButton*>(name); };
    Click("HeaderSorviPidTextMarker");
    // Each draw mode button, clicked, is the one checked.
    const std::pair<const char*, pid::TextMarkerDrawMode> modes[] = {
        {"SorviPidTextMarkerFreeDrawing", pid::TextMarkerDrawMode::Free},
        {"SorviPidTextMarkerLineDrawing", pid::TextMarkerDrawMode::Line},
        {"SorviPidTextMarkerRightAngleDrawing", pid::TextMarkerDrawMode::RightAngle},
    };
    for (const auto& [name, mode] : modes) {
        Click(name);
        EXPECT_EQ(view->TextMarker->CurrentDrawMode(), mode) << name;
        ASSERT_TRUE(run.RunUntil([&] {
            run.Frames(1);
            return std::all_of(std::begin(modes), std::end(modes), [&](const auto& other) {
                return button(other.first)->isChecked() == (other.second == mode);
            });
        })) << name;
    }
    // The highlighting button is checked while the text markers are highlighted.
    QAbstractButton* highlighting = button("SorviPidToggleTextMarkerHighlighting");
    ASSERT_NE(highlighting, nullptr);
    // (It is in the P&ID group, which the text marker group's opening closed.)
    Click("HeaderSorviPid");
    Click("SorviPidToggleTextMarkerHighlighting");
    ASSERT_TRUE(view->ElementHighlighter->HiglightTextmarker());
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return highlighting->isChecked();
    }));
    // Switching the marker tool on ends the highlighting, and the button shows it.
    Click("HeaderSorviPidTextMarker");
    Click("SorviPidToggleTextMarker");
    EXPECT_TRUE(view->TextMarker->DrawingActive());
    EXPECT_FALSE(view->ElementHighlighter->HiglightTextmarker());
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return !highlighting->isChecked();
    }));
}

TEST_F(SheetCommandsUiTest, TheTextMarkerDrawsAStrokeWithTheMouseAndDeletesAllAfterAQuestion) {
    Click("HeaderSorviPidTextMarker");
    Click("SorviPidToggleTextMarker");
    ASSERT_TRUE(view->TextMarker->DrawingActive());
    Click("SorviPidTextMarkerLineDrawing");
    EXPECT_FALSE(view->TextMarker->DrawingActive()) << "choosing a draw mode ends the drawing";
    Click("SorviPidToggleTextMarker");
    ASSERT_TRUE(view->TextMarker->DrawingActive());
    // Two clicks across the paper below the equipment and a right click that ends the stroke, in the
    // window's own coordinates.
    engine::EngineView& engineView = run.View();
    const auto toView = [&](float x, float y) {
        const auto p = view->SorviPidCamera->WorldToScreenPoint({x, view->SvgHeight - y, 0});
        return QPoint(static_cast<int>(p.x), engineView.height() - 1 - static_cast<int>(p.y));
    };
    const auto click = [&](QPoint at, Qt::MouseButton button) {
        QTest::mouseMove(&engineView, at);
        run.Frames(2);
        QTest::mousePress(&engineView, button, Qt::NoModifier, at);
        run.Frames(2);
        QTest::mouseRelease(&engineView, button, Qt::NoModifier, at);
        run.Frames(2);
    };
    click(toView(100, 225), Qt::LeftButton);
    click(toView(250, 225), Qt::LeftButton);
    click(toView(300, 150), Qt::RightButton);
    ASSERT_EQ(view->ElementContainer->AllTextmarker().size(), 1U);
    EXPECT_EQ(view->ElementContainer->AllTextmarker().front()->OriginalVertices.size(), 2U);
    EXPECT_FALSE(view->TextMarker->DrawingActive()) << "a finished stroke ends the drawing";
    const auto& items = pid::sketch::SorviPidSketchItems::Of(*view).Items();
    ASSERT_EQ(items.size(), 1U) << "the stroke is a sketch item of the sheet";
    EXPECT_EQ(items[0]->Type, pid::sketch::SketchItemType::TextMarker);

    Click("SorviPidTextMarkerDeleteAll");
    QPushButton* yes = run.WaitForVisibleButton("YesButton");
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    run.Frames(3);
    EXPECT_TRUE(view->ElementContainer->AllTextmarker().empty());
    EXPECT_TRUE(items.empty()) << "the stored marker goes with its stroke";
}

TEST_F(SheetCommandsUiTest, TheSheetShowsItsPictureAndThePaperTakesTheSettingsBackground) {
    // The logo: blue on its left half, amber on its right.
    const QColor left = At(450, 232);
    const QColor right = At(470, 232);
    EXPECT_TRUE(left.blue() > 150 && left.red() < 60) << left.name().toStdString();
    EXPECT_TRUE(right.red() > 200 && right.blue() < 60) << right.name().toStdString();
    EXPECT_TRUE(Light(At(250, 120)));

    // The sheet background typed into the P&ID settings tab.
    run.Commands().Execute(interaction::UIID::OpenSorviPidConfigTab);
    run.Frames(2);
    auto* background = run.Window().findChild<QLineEdit*>("SorviPidBackgroundColor");
    ASSERT_NE(background, nullptr);
    background->setText("#FFC0C0");
    QMetaObject::invokeMethod(background, "editingFinished");
    run.Frames(3);
    EXPECT_EQ(view->GetBackgroundColor(), math::types::Color(1, 192.0F / 255.0F, 192.0F / 255.0F, 1));
    // The tab lies over the sheet: the sheet's tab brings the paper back into sight.
    ASSERT_NE(run.OpenFirstSheet(), nullptr);
    run.Frames(2);
    view = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
    ASSERT_NE(view, nullptr);
    const QColor paper = At(250, 120);
    EXPECT_TRUE(paper.red() > 220 && paper.green() < 210 && paper.blue() < 210) << paper.name().toStdString();
    background->setText("#FFFFFF");
    QMetaObject::invokeMethod(background, "editingFinished");
    run.Frames(3);
    EXPECT_TRUE(Light(At(250, 120)));
}

TEST_F(SheetCommandsUiTest, ZoomToRectangleZoomsTheSheetToTheRectangleTheUserDrags) {
    const float sizeBefore = view->SorviPidCamera->orthographicSize();
    Click("SorviPidZoomToSelection");
    // The user drags a rectangle over part of the sheet; the press starts it, the release zooms.
    const QPoint from = OnView(300, 200);
    const QPoint to = OnView(400, 260);
    QTest::mouseMove(&run.View(), from);
    run.Frames(2);
    QTest::mousePress(&run.View(), Qt::LeftButton, {}, from);
    run.Frames(2);
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(&run.View(), from + (to - from) * step / 4);
        run.Frames(2);
    }
    QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, to);
    ASSERT_TRUE(run.RunUntil([&] { return view->SorviPidCamera->orthographicSize() < sizeBefore * 0.9F; }))
        << "the sheet zooms in to the rectangle";
    run.Frames(2);
    // The rectangle's centre is now in the middle of the view, and the rectangle fills more of it.
    const QPoint centre = OnView(350, 230);
    const QPoint middle = run.View().rect().center();
    EXPECT_LT(std::abs(centre.x() - middle.x()), run.View().width() / 10);
    EXPECT_LT(std::abs(centre.y() - middle.y()), run.View().height() / 10);
    EXPECT_GT(OnView(400, 230).x() - OnView(300, 230).x(), to.x() - from.x());
    EXPECT_FALSE(view->ZoomToSelection->Active()) << "the release ends the rectangle mode";

    // Pressed twice, the mode ends without zooming.
    const float zoomed = view->SorviPidCamera->orthographicSize();
    Click("SorviPidZoomToSelection");
    EXPECT_TRUE(view->ZoomToSelection->Active());
    Click("SorviPidZoomToSelection");
    EXPECT_FALSE(view->ZoomToSelection->Active());
    EXPECT_FLOAT_EQ(view->SorviPidCamera->orthographicSize(), zoomed);
}

}  // namespace
}  // namespace qzr::app
