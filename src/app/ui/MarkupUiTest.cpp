// Markups as a user makes them in the main window: a new markup started from the side menu, strokes drawn
// over the 3D view and over a P&ID sheet with the panel's tools, erased, undone and redone, closed, saved
// in the project and opened again; every stroke is read back from the window's picture.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <string>

#include <QApplication>
#include <QWheelEvent>
#include "annotations/markup/MarkupController.h"
#include "annotations/markup/MarkupObject.h"
#include "annotations/markup/Targets.h"
#include "annotations/ui/MarkupPanel.h"
#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "interaction/input/UiIds.h"
#include "pid/controller/PDFController.h"
#include "pid/controller/PdfDrawingView.h"
#include "pid/controller/SorviPidController.h"
#include "pid/repositories/DrawingRepository.h"
#include "shell/ui/TabButtonController.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::app {
namespace {

using annotations::MarkupController;
using annotations::MarkupMode;
using annotations::MarkupObject;
using annotations::MarkupTargetHandler;

// Strongly red pixels in a square about a point of the window.
int RedAround(const QImage& image, QPoint centre, int half) {
    // The square has 2 * half + 1 pixels to a side, centre included: half 6 looks at up to 169
    // pixels, half 4 at up to 81. The thresholds in the tests are to be read against these totals.
    int red = 0;
    for (int y = centre.y() - half; y <= centre.y() + half; ++y) {
        for (int x = centre.x() - half; x <= centre.x() + half; ++x) {
            // Pixels beyond the picture's edge are skipped, so a square that lies partly or wholly
            // outside counts fewer pixels, down to 0, and does not fail.
            if (!image.rect().contains(x, y)) {
                continue;
            }
            const QColor c = image.pixelColor(x, y);
            // Pure red (255, 0, 0) counts; a stroke's edge half blended with white, about (255,
            // 128, 128), does not. Faint or mixed edges therefore add nothing to the count.
            red += (c.red() > 200 && c.green() < 70 && c.blue() < 70) ? 1 : 0;
        }
    }
    return red;
}

// The fixture keeps no state. Each test starts its own window run and hands it to the static
// helpers, which work in three coordinate systems: points of the view for the mouse, points of the
// window for the picture, and the markup target's own for stored strokes.
class MarkupUiTest : public ::testing::Test {
protected:
    // The search goes through all descendants of the window and takes the first visible match, so
    // a hidden button of the same name does not get in the way. The result is null when none is
    // visible.
    static QAbstractButton* VisibleButton(test::SampleWindowRun& run, const char* name) {
        for (QAbstractButton* button : run.Window().findChildren<QAbstractButton*>(name)) {
            if (button->isVisible()) {
                return button;
            }
        }
        return nullptr;
    }
    // A failed ASSERT leaves this helper but not the calling test, which runs on to its own next
    // check. The frames after the click let the window react before the caller looks at the
    // result.
    static void Click(test::SampleWindowRun& run, const char* name) {
        QAbstractButton* button = VisibleButton(run, name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        run.Frames(3);
    }
    // Both points are in the view's coordinates. The move is split into eight steps so that the
    // tool receives a path and not one jump; the step for i = 8 lands exactly on the end point.
    // Over a distance of 80 pixels the moves are 10 apart.
    static void Drag(test::SampleWindowRun& run, QPoint from, QPoint to) {
        QTest::mousePress(&run.View(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 8; ++i) {
            QTest::mouseMove(&run.View(), from + (to - from) * i / 8);
        }
        QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, to);
        run.Frames(3);
    }
    // Frames run before the grab so that the latest edit is painted. The picture covers the whole
    // window, so a point of the view has to go through InWindow before RedAround can use it.
    static QImage Picture(test::SampleWindowRun& run) {
        run.Frames(2);
        return run.Window().grab().toImage();
    }
    static QPoint InWindow(test::SampleWindowRun& run, QPoint viewPoint) {
        return run.View().mapTo(&run.Window(), viewPoint);
    }
    // Null means either that no handler is registered or that no markup is active. The tests ask
    // again after an edit ends or a markup is shown, and do not keep using the controller of the
    // earlier edit.
    static MarkupController* Active() {
        MarkupTargetHandler* handler = core::InstanceLocator::Resolve<MarkupTargetHandler>();
        return handler != nullptr ? handler->ActiveMarkupController() : nullptr;
    }
};

// One markup goes through all the steps, and each step builds on the last. The number of active
// commands tells the state: 1 for the line, 2 once the eraser has split it, 3 with the text, and 2
// again after the text is undone.
TEST_F(MarkupUiTest, AStrokeOverThe3DViewIsErasedUndoneSavedAndComesBackFromTheProject) {
    test::SampleWindowRun run("qzr-markup-ui");
    run.WaitUntilLoaded();
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    ASSERT_NE(tree, nullptr);

    // A new markup from the side menu: the panel opens in free-hand mode.
    Click(run, "HeaderMarkup");
    Click(run, "ShowMarkupPanel");
    ASSERT_NE(Active(), nullptr);
    auto* panel = run.Window().findChild<annotations::UiController*>("MarkupPanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return panel->isVisible(); }));
    EXPECT_TRUE(panel->Toggle(MarkupMode::FreeHand)->isChecked());
    EXPECT_TRUE(panel->PanelTitle->text().contains("("));
    // The new markup has to be the only child of the root, because the next line takes the first
    // child to be it.
    ASSERT_EQ(tree->DocumentRoot()->Children().size(), 1u);
    const auto object = std::dynamic_pointer_cast<MarkupObject>(tree->DocumentRoot()->Children().front());
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->GetMarkup()->InitialScreenshot().has_value()) << "the view when it was made";

    // Red, size 5 from the presets; a straight line high across the view.
    Click(run, "Preset3");
    EXPECT_EQ(Active()->ActiveStyle().Size(), 5);
    EXPECT_EQ(panel->SizeParameter->currentText(), "5");
    // A size from the list keeps the colour; the preset brings its own size back.
    panel->SizeParameter->setCurrentIndex(6);
    // Entry 6 of the list stands for size 7. Comparing the whole style also proves that the red of
    // the preset survived the change of size.
    EXPECT_EQ(Active()->ActiveStyle(), annotations::Style(math::types::Color32(255, 0, 0, 255), 7));
    Click(run, "Preset3");
    Click(run, "ToolLine");
    ASSERT_EQ(Active()->ActiveMode(), MarkupMode::Line);
    EXPECT_FALSE(panel->Toggle(MarkupMode::FreeHand)->isChecked()) << "one tool at a time";
    // In a view of 800 by 600 the line runs from (160, 75) to (640, 75), with its middle at (400,
    // 75) and the near end at (220, 75). The near end lies far from the eraser's path, so it can
    // show that the rest of the stroke survives.
    const int y = run.View().height() / 8;
    const QPoint from(run.View().width() / 5, y);
    const QPoint to(run.View().width() * 4 / 5, y);
    const QPoint middle = (from + to) / 2;
    const QPoint nearEnd = from + (to - from) / 8;
    const QImage before = Picture(run);
    // The plant behind the line may have red of its own at this spot, so the stroke is judged by
    // the red it adds to this count.
    const int redBefore = RedAround(before, InWindow(run, middle), 6);
    Drag(run, from, to);
    ASSERT_EQ(Active()->GetActiveCommands().size(), 1u);
    const QImage drawn = Picture(run);
    // Setting the variable keeps the picture for inspection; the checks do not depend on it.
    if (const char* path = std::getenv("QZR_MARKUP_TEST_PICTURE")) {
        drawn.save(path);
    }
    EXPECT_GT(RedAround(drawn, InWindow(run, middle), 6), redBefore + 20) << "the stroke in the picture";
    EXPECT_GT(RedAround(drawn, InWindow(run, nearEnd), 6), 20);

    // The eraser cuts the middle out; undo brings it back, redo takes it again.
    Click(run, "ToolEraser");
    // The eraser crosses the line at right angles, from 30 pixels above its middle to 30 below.
    Drag(run, middle + QPoint(0, -30), middle + QPoint(0, 30));
    // The single line has become two pieces, one on either side of the gap. Undo has to give back
    // one whole line, not just one piece.
    EXPECT_EQ(Active()->GetActiveCommands().size(), 2u);
    EXPECT_LT(RedAround(Picture(run), InWindow(run, middle), 6), 10);
    EXPECT_GT(RedAround(Picture(run), InWindow(run, nearEnd), 6), 20);
    Click(run, "UndoButton");
    EXPECT_EQ(Active()->GetActiveCommands().size(), 1u);
    EXPECT_GT(RedAround(Picture(run), InWindow(run, middle), 6), redBefore + 20);
    // The redo leaves the two pieces in place, and the counts from here on start from them.
    Click(run, "RedoButton");
    EXPECT_LT(RedAround(Picture(run), InWindow(run, middle), 6), 10);

    // A text typed where the text tool taps, closed with Enter: it is drawn in the active colour.
    Click(run, "ToolText");
    const QPoint anchor(run.View().width() / 5, run.View().height() / 4);
    // For a view of 800 by 600 the anchor is (160, 150) and the square covers x 165 to 215 and y
    // 150 to 200. The line at y = 75 stays outside it, so added red can come from the letters
    // alone.
    const int redBeforeText = RedAround(Picture(run), InWindow(run, anchor + QPoint(30, 25)), 25);
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, anchor);
    run.Frames(2);
    // The field is looked up after the tap and some frames, as the tap is what opens it. The keys
    // are then sent straight to this widget.
    auto* field = run.Window().findChild<QLineEdit*>("MarkupTextEdit");
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "LEAK");
    QTest::keyClick(field, Qt::Key_Return);
    run.Frames(3);
    // Two pieces of the line and the text, which as the newest command is the last in the list.
    ASSERT_EQ(Active()->GetActiveCommands().size(), 3u);
    const auto* text =
        dynamic_cast<const annotations::TextRenderCommand*>(Active()->GetActiveCommands().back().get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "LEAK");
    EXPECT_GT(RedAround(Picture(run), InWindow(run, anchor + QPoint(30, 25)), 25), redBeforeText + 30)
        << "the letters below and right of the anchor";
    Click(run, "UndoButton");
    ASSERT_EQ(Active()->GetActiveCommands().size(), 2u);
    // The limit is the same as for the drawn text, so one count cannot pass both as drawn and as
    // undone.
    EXPECT_LT(RedAround(Picture(run), InWindow(run, anchor + QPoint(30, 25)), 25), redBeforeText + 30);
    // Redo brings the text back, drawn again; undo takes it once more.
    Click(run, "RedoButton");
    ASSERT_EQ(Active()->GetActiveCommands().size(), 3u);
    EXPECT_GT(RedAround(Picture(run), InWindow(run, anchor + QPoint(30, 25)), 25), redBeforeText + 30);
    Click(run, "UndoButton");
    // The text has to be gone before the panel closes: closing applies what is active, and both
    // the snapshot and the reloaded project are expected to hold just the two pieces.
    ASSERT_EQ(Active()->GetActiveCommands().size(), 2u);

    // Closing the panel applies the edits and ends them; the drawing stays on the view, shown, until the
    // tree's show toggle hides it.
    Click(run, "CloseMarkup");
    ASSERT_TRUE(run.RunUntil([&] { return !panel->isVisible(); }));
    EXPECT_EQ(object->GetMarkup()->CreateSnapshot().size(), 2u);
    EXPECT_TRUE(object->GetMarkup()->Screenshot().has_value()) << "the view with the applied drawing";
    // The closed markup becomes active again in order to be shown, which may take some frames,
    // hence the wait.
    ASSERT_TRUE(run.RunUntil([] { return Active() != nullptr; }));
    EXPECT_TRUE(object->Shown());
    EXPECT_FALSE(Active()->InputCatcher().CatchInput()) << "shown, not edited: the view takes the pointer";
    EXPECT_GT(RedAround(Picture(run), InWindow(run, nearEnd), 6), 20) << "the closed markup is still drawn";
    tree->ShowObject(object, false);
    EXPECT_EQ(Active(), nullptr);
    EXPECT_LT(RedAround(Picture(run), InWindow(run, nearEnd), 6), 10) << "a hidden markup is not drawn";

    // Save, take it out of the tree, open the project: showing it draws both pieces again.
    const auto path =
        std::filesystem::temp_directory_path() / ("qzr_markup_ui_" + std::to_string(::getpid()) + ".qzrf");
    // The project is saved while the markup is still in the tree. The process id in the file name
    // keeps runs going on at the same time from sharing a file.
    ASSERT_TRUE(projects->Save(path.string(), tree->DocumentRoot()));
    tree->RemoveObject(object);
    run.Frames(3);
    // With the root empty, the child found after loading can only have come from the file.
    ASSERT_TRUE(tree->DocumentRoot()->Children().empty());
    bool loaded = false;
    // The flag is checked without running any frames in between, so the load has to report its
    // result before it returns. The objects may appear in the tree later and are waited for
    // separately.
    projects->Load(path.string(), tree->DocumentRoot(), [&](bool ok) { loaded = ok; });
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(run.RunUntil([&] { return tree->DocumentRoot()->Children().size() == 1u; }));
    run.Frames(2);
    ASSERT_EQ(tree->DocumentRoot()->Children().size(), 1u);
    const auto reloaded = std::dynamic_pointer_cast<MarkupObject>(tree->DocumentRoot()->Children().front());
    ASSERT_NE(reloaded, nullptr);
    ASSERT_EQ(reloaded->GetMarkup()->CreateSnapshot().size(), 2u);
    reloaded->Show(true, false);
    ASSERT_TRUE(run.RunUntil([] { return Active() != nullptr; }));
    const QImage shown = Picture(run);
    EXPECT_GT(RedAround(shown, InWindow(run, nearEnd), 6), 20);
    // The gap is checked as well as the stroke: a project that had stored the uncut line would
    // show red here.
    EXPECT_LT(RedAround(shown, InWindow(run, middle), 6), 10);
    EXPECT_FALSE(panel->isVisible()) << "shown, not edited";
    EXPECT_FALSE(Active()->InputCatcher().CatchInput());
}

TEST_F(MarkupUiTest, AStrokeOnASheetFollowsTheSheetsZoom) {
    test::SampleWindowRun run("qzr-sheet-markup-ui");
    run.WaitUntilLoaded();
    const auto sheet = run.OpenFirstSheet();
    ASSERT_NE(sheet, nullptr);
    run.Frames(5);
    run.Commands().Execute(interaction::UIID::ShowMarkupPanel);
    run.Frames(3);
    MarkupController* controller = Active();
    ASSERT_NE(controller, nullptr);
    // The markup takes its target from what is open when it is started, here the sheet and not the
    // 3D view.
    ASSERT_EQ(controller->ActiveMarkup()->Target()->Type(), annotations::TargetType::SorviPid);
    auto* panel = run.Window().findChild<annotations::UiController*>("MarkupPanel");
    ASSERT_TRUE(run.RunUntil([&] { return panel->isVisible(); }));
    Click(run, "Preset3");
    Click(run, "ToolRectangle");
    const QPoint from(run.View().width() * 2 / 5, run.View().height() * 2 / 5);
    const QPoint to(run.View().width() * 3 / 5, run.View().height() * 3 / 5);
    Drag(run, from, to);
    ASSERT_EQ(controller->GetActiveCommands().size(), 1u);
    // The middle of the left side, well away from the corners. A drag from (320, 240) to (480,
    // 360) gives (320, 300).
    const QPoint corner(from.x(), (from.y() + to.y()) / 2);
    EXPECT_GT(RedAround(Picture(run), InWindow(run, corner), 4), 10) << "the rectangle's left side";

    // Zooming the sheet moves the drawing with it: the side is found where the sheet now puts it.
    const auto& line =
        dynamic_cast<const annotations::LineRenderCommand&>(*controller->GetActiveCommands().front());
    // These points are in the target's coordinates, not the screen's, so they can be converted
    // anew after the zoom to find where the side has gone.
    const math::types::Vector3 corner0 = line.Points()[0];
    const math::types::Vector3 corner1 = line.Points()[1];
    core::InstanceLocator::Resolve<pid::SorviPidController>()->ZoomIn();
    run.Frames(10);
    const auto* target = controller->ActiveMarkup()->Target().get();
    const math::types::Vector2 a = target->ConvertTargetToScreenCoordinate(corner0);
    const math::types::Vector2 b = target->ConvertTargetToScreenCoordinate(corner1);
    const double ratio = run.View().devicePixelRatioF();
    // The target answers in device pixels counted from the bottom, while Qt wants logical pixels
    // from the top. With a ratio of 2, a height of 600 and y values of 300 and 500, the mean 400
    // becomes 200 from the bottom and so 400 from the top.
    const QPoint side(static_cast<int>((a.x + b.x) / 2 / ratio),
                      static_cast<int>(run.View().height() - (a.y + b.y) / 2 / ratio));
    // Without a real shift the red check below would also pass for a drawing that had ignored the
    // zoom.
    EXPECT_GT(std::abs(side.x() - corner.x()), 5) << "the zoom moved the side";
    const QImage zoomed = Picture(run);
    if (const char* path = std::getenv("QZR_SHEET_MARKUP_TEST_PICTURE")) {
        zoomed.save(path);
    }
    EXPECT_GT(RedAround(zoomed, InWindow(run, side), 4), 10);

    // The side menu's Markup again ends the edit; the rectangle stays drawn on the sheet.
    run.Commands().Execute(interaction::UIID::ShowMarkupPanel);
    ASSERT_TRUE(run.RunUntil([&] { return !panel->isVisible() && Active() != nullptr; }));
    EXPECT_FALSE(Active()->InputCatcher().CatchInput());
    EXPECT_GT(RedAround(Picture(run), InWindow(run, side), 4), 10);
}

TEST_F(MarkupUiTest, AStrokeOnADrawingPageStaysOnThePageAsThePageIsZoomed) {
    test::SampleWindowRun run("qzr-page-markup-ui");
    run.WaitUntilLoaded();
    auto* drawings = core::InstanceLocator::Resolve<pid::DrawingRepository>();
    ASSERT_NE(drawings, nullptr);
    // The drawing is looked up by its file name, so the repository has to be ready first.
    ASSERT_TRUE(run.RunUntil([&] { return drawings->IsReady(); }));
    auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
    pdfs->OpenDrawing(drawings->GetDrawingByFileName("GA-100"), std::nullopt, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() != nullptr; }));
    // The reference is used to the end of the test, even while another tab is open, and its
    // address later shows that the same viewer has come back.
    pid::PdfDrawingView& view = *pdfs->GetPdfViewer();
    run.Frames(5);
    run.Commands().Execute(interaction::UIID::ShowMarkupPanel);
    run.Frames(3);
    MarkupController* controller = Active();
    ASSERT_NE(controller, nullptr);
    const auto* page =
        dynamic_cast<const annotations::Targets::PdfBase*>(controller->ActiveMarkup()->Target().get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Type(), annotations::TargetType::DrawingPdf);
    EXPECT_EQ(page->PdfPage, 1);
    // The position is a fraction of the page: a freshly opened drawing has the middle of the page
    // in the middle of the view.
    EXPECT_NEAR(page->ViewPosition.x, 0.5F, 0.01F);
    EXPECT_NEAR(page->ViewPosition.y, 0.5F, 0.01F);
    auto* panel = run.Window().findChild<annotations::UiController*>("MarkupPanel");
    ASSERT_TRUE(run.RunUntil([&] { return panel->isVisible(); }));
    Click(run, "Preset3");
    Click(run, "ToolRectangle");
    const QPoint from(run.View().width() * 2 / 5, run.View().height() * 2 / 5);
    const QPoint to(run.View().width() * 3 / 5, run.View().height() * 3 / 5);
    // Taken before the drag, so that a page which moved along with the pointer would give itself
    // away afterwards.
    const math::types::Vector2 pageCentre = view.LocalToScreen(view.PageToLocal(1, {0.5F, 0.5F}));
    Drag(run, from, to);
    ASSERT_EQ(controller->GetActiveCommands().size(), 1u);
    // Drawing does not drag the page.
    const math::types::Vector2 stillCentre = view.LocalToScreen(view.PageToLocal(1, {0.5F, 0.5F}));
    EXPECT_NEAR(stillCentre.x, pageCentre.x, 0.5F);
    EXPECT_NEAR(stillCentre.y, pageCentre.y, 0.5F);
    const QPoint corner(from.x(), (from.y() + to.y()) / 2);
    EXPECT_GT(RedAround(Picture(run), InWindow(run, corner), 4), 10) << "the rectangle's left side";
    // The points are page fractions.
    const auto& line =
        dynamic_cast<const annotations::LineRenderCommand&>(*controller->GetActiveCommands().front());
    // A point stored in view pixels, such as x = 320, would fail here.
    for (const math::types::Vector3& point : line.Points()) {
        EXPECT_GT(point.x, 0.0F);
        EXPECT_LT(point.x, 1.0F);
    }

    // The wheel zooms the page, and the drawing stays on it.
    const QPoint pointer(run.View().width() / 4, run.View().height() / 4);
    const float fitted = view.CurrentZoom();
    QTest::mouseMove(&run.View(), pointer);
    // An angle delta of 240 is two notches of an ordinary wheel, at 120 each.
    QWheelEvent wheel(QPointF(pointer), QPointF(run.View().mapToGlobal(pointer)), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&run.View(), &wheel);
    // The zoom may take several frames to grow, so the wait runs them until it is more than 5 %
    // above the start: from 0.8 it has to pass 0.84.
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return view.CurrentZoom() > fitted * 1.05F;
    }));
    const auto* target = controller->ActiveMarkup()->Target().get();
    const math::types::Vector2 a = target->ConvertTargetToScreenCoordinate(line.Points()[0]);
    const math::types::Vector2 b = target->ConvertTargetToScreenCoordinate(line.Points()[1]);
    const double ratio = run.View().devicePixelRatioF();
    const QPoint side(static_cast<int>((a.x + b.x) / 2 / ratio),
                      static_cast<int>(run.View().height() - (a.y + b.y) / 2 / ratio));
    EXPECT_GT(std::abs(side.x() - corner.x()), 5) << "the zoom moved the side";
    EXPECT_GT(RedAround(Picture(run), InWindow(run, side), 4), 10);

    // Closing the panel applies the markup: it keeps the zoom it was left at; the page drags again.
    const math::types::Vector3 kept0 = line.Points()[0];
    const math::types::Vector3 kept1 = line.Points()[1];
    run.Commands().Execute(interaction::UIID::ShowMarkupPanel);
    run.Frames(3);
    // Unlike on the sheet and in the 3D view, no markup stays active here once the edit has ended.
    EXPECT_EQ(Active(), nullptr);
    EXPECT_TRUE(view.PointerTools());

    // Shown again from the 3D tab, the markup opens its drawing's tab at the kept zoom and draws there.
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    ASSERT_EQ(tree->DocumentRoot()->Children().size(), 1u);
    const auto object = std::dynamic_pointer_cast<MarkupObject>(tree->DocumentRoot()->Children().front());
    ASSERT_NE(object, nullptr);
    const float keptZoom = view.CurrentZoom();
    // The zoom is changed on purpose; otherwise finding the kept zoom later would not prove that
    // the markup had restored it.
    view.ZoomTo(1.0F);
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    // The controller has no current viewer while the 3D tab is in front, so a viewer seen after
    // the next call was brought back by showing the markup.
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() == nullptr; }));
    object->Show(true, false);
    ASSERT_TRUE(run.RunUntil([&] { return Active() != nullptr && pdfs->GetPdfViewer() == &view; }));
    run.Frames(3);
    EXPECT_NEAR(view.CurrentZoom(), keptZoom, 0.01F);
    // The target comes from the newly active controller, and the points copied before closing are
    // converted through it. Red at that place shows that the stroke kept its position on the page.
    const auto* reopened = Active()->ActiveMarkup()->Target().get();
    const math::types::Vector2 c = reopened->ConvertTargetToScreenCoordinate(kept0);
    const math::types::Vector2 d = reopened->ConvertTargetToScreenCoordinate(kept1);
    const QPoint again(static_cast<int>((c.x + d.x) / 2 / ratio),
                       static_cast<int>(run.View().height() - (c.y + d.y) / 2 / ratio));
    EXPECT_GT(RedAround(Picture(run), InWindow(run, again), 4), 10);
}

}  // namespace
}  // namespace qzr::app
