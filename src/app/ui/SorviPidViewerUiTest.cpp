// A P&ID sheet of the sample package in the running window: it opens in a tab of its own, a click selects
// one of its elements and the element's 3D object, the jump to 3D shows the 3D tab, and selecting that
// object in 3D shows on the sheet again; a sheet that arrives after the user went back to 3D waits in
// its tab.

#include <gtest/gtest.h>

#include <QImage>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "engine/ui2d/MeshGraphic.h"
#include "interaction/selection/SelectionController.h"
#include "math/types/Color32.h"
#include "model/render/ISorviPidColouring.h"
#include "model/render/RenderController.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidTabController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/view/ColorDefinitions.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"
#include "shell/ui/ColorSetter.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::app {
namespace {

using math::types::Vector2;
using math::types::Vector3;
using model::elements::ElementIdentifier;

TEST(SorviPidViewerUiTest, ASheetOpensInItsTabAndAClickLeadsToItsThreeDObjectAndBack) {
    test::SampleWindowRun run("qzr-pid-viewer-ui");
    // The view keeps the window's width, as when the sheet was placed.
    run.Window().SetAttributesPanelVisible(false);
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    MainWindow& window = run.Window();
    engine::EngineView* view = &run.View();
    auto frames = [&](int count) { run.Frames(count); };
    auto* repository = core::InstanceLocator::Resolve<pid::SorviPidRepository>();

    // Opened as a drawing tree leaf opens it.
    const auto sheet = run.OpenFirstSheet();
    ASSERT_NE(sheet, nullptr);
    frames(40);  // past the half second in which a new sheet shows no mouse-over
    pid::SorviPidController* controller = core::InstanceLocator::Resolve<pid::SorviPidController>();
    pid::SorviPidView* sheetView = controller->CurrentView();
    ASSERT_NE(sheetView, nullptr);
    EXPECT_EQ(pid::SorviPidView::Current(), sheetView);
    auto* tabs = shell::TabButtonController::Instance();
    ASSERT_NE(tabs->ActiveTab(), nullptr);
    EXPECT_EQ(tabs->ActiveTab()->ViewType(), shell::TabViewType::SorviPid);
    EXPECT_EQ(tabs->ActiveTab()->Text(), sheet->DisplayName.value_or(""));
    // Behind the sheet's tab the 3D view renders the sheet, not the model.
    EXPECT_EQ(model::render::RenderController::CurrentRenderMode(),
              model::render::RenderController::RenderMode::SorviPid);

    // A line of the sheet that is linked to a 3D object, and a point on it on the screen.
    pid::SorviPidLinePath* line = nullptr;
    ElementIdentifier element;
    for (const ElementIdentifier& id : repository->GetElementsIn({sheet})) {
        pid::SorviPidLinePath* path = sheetView->ElementContainer->GetPath(id);
        if (path != nullptr && !repository->GetLinked3DUids(id).empty() &&
            path->OriginalVertices.size() >= 2) {
            line = path;
            element = id;
            break;
        }
    }
    ASSERT_NE(line, nullptr) << "no linked line on " << sheet->Path();
    const Vector2 a = line->OriginalVertices[0];
    const Vector2 b = line->OriginalVertices[1];
    // The sheet's canvas sits at the origin of the scene, so canvas points are scene points.
    const Vector3 onLine((a.x + b.x) / 2, (a.y + b.y) / 2, 0);
    const Vector3 pixel = sheetView->SorviPidCamera->WorldToScreenPoint(onLine);
    const double scale = view->devicePixelRatioF();
    const QPoint click(static_cast<int>(pixel.x / scale), view->height() - static_cast<int>(pixel.y / scale));
    ASSERT_TRUE(view->rect().contains(click)) << click.x() << ", " << click.y();

    QTest::mouseMove(view, click);
    frames(2);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, click);
    frames(2);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, click);
    frames(3);
    const auto colourOf = [&] {
        return sheetView->ElementContainer->GetSorviPidHighlighter(element)
            .front()
            ->GetComponent<engine::MeshGraphic>()
            ->color();
    };
    const auto selectedColour = [](const math::types::Color& c) {
        return c == pid::ColorDefinitions::HighlightedAndSelected ||
               c == pid::ColorDefinitions::SelectionColor();
    };
    EXPECT_TRUE(sheetView->SelectedElements().contains(element));
    EXPECT_TRUE(selectedColour(colourOf()));
    // The click selects the element's 3D objects as well.
    const auto threeDOf = [&] {
        const auto& ids = run.ViewSelection().SelectedObjectIds();
        std::vector<ElementIdentifier> sorted(ids.begin(), ids.end());
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    };
    auto linked = repository->GetLinked3DUids(element);
    std::sort(linked.begin(), linked.end());
    EXPECT_EQ(threeDOf(), linked);

    // The window shows the sheet's paper where the 3D view was.
    const QImage shot = window.grab().toImage();
    if (const char* picture = std::getenv("QZR_PID_TEST_PICTURE")) {
        shot.save(picture);
    }
    const QRect area = view->geometry().translated(view->mapTo(&window, QPoint(0, 0)) - view->pos());
    int white = 0;
    int samples = 0;
    for (int y = area.top() + 10; y < area.bottom() - 10; y += 7) {
        for (int x = area.left() + 10; x < area.right() - 10; x += 7) {
            const QColor c = shot.pixelColor(x, y);
            white += c.red() > 240 && c.green() > 240 && c.blue() > 240 ? 1 : 0;
            ++samples;
        }
    }
    EXPECT_GT(white, samples / 3) << "white " << white << " of " << samples;

    // The jump to 3D (the P&ID tab's command) keeps that selection and shows the 3D tab.
    controller->JumpIn3DModel();
    frames(3);
    EXPECT_EQ(threeDOf(), linked);
    EXPECT_TRUE(tabs->Is3DActive());
    EXPECT_EQ(model::render::RenderController::CurrentRenderMode(),
              model::render::RenderController::RenderMode::ThreeD);

    // And back: a selection in 3D clears the sheet and then shows the object's P&ID elements on it.
    run.ViewSelection().ClearSelection();
    EXPECT_TRUE(sheetView->SelectedElements().empty());
    EXPECT_FALSE(selectedColour(colourOf()));
    run.ViewSelection().SetSelection(linked.front(), interaction::SelectOperation::Exclusive);
    frames(2);
    EXPECT_TRUE(sheetView->SelectedElements().contains(element));
    EXPECT_TRUE(selectedColour(colourOf()));
    // The selection is the process's: the next window starts without it.
    run.ViewSelection().ClearSelection();
    window.close();
}

// The user asks for a second sheet and goes back to the 3D tab before its file has arrived: the 3D tab
// keeps the model, and the sheet waits behind its own tab until the user chooses it.
TEST(SorviPidViewerUiTest, ASheetThatArrivesAfterTheUserWentBackTo3DWaitsBehindItsTab) {
    test::SampleWindowRun run("qzr-pid-late-sheet-ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    auto* repository = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
    const auto first = run.OpenFirstSheet();
    ASSERT_NE(first, nullptr);
    ASSERT_GE(repository->GetAllDrawings().size(), 2U);
    const auto second = repository->GetAllDrawings()[1];
    pid::SorviPidController* controller = core::InstanceLocator::Resolve<pid::SorviPidController>();
    pid::ViewLoadManager* loader = controller->ViewLoadManager();
    auto* tabs = shell::TabButtonController::Instance();

    loader->OpenPid(second, nullptr, std::nullopt);
    ASSERT_TRUE(loader->IsPidCurrentlyLoading(second));
    tabs->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return !loader->IsPidCurrentlyLoading(second); }));
    run.Frames(5);
    EXPECT_TRUE(tabs->Is3DActive());
    EXPECT_EQ(controller->CurrentView(), nullptr);
    EXPECT_NE(model::render::RenderController::CurrentRenderMode(),
              model::render::RenderController::RenderMode::SorviPid);
    auto* sheetTabs = core::InstanceLocator::Resolve<pid::SorviPidTabController>();
    EXPECT_TRUE(sheetTabs->HasTab(second));
    EXPECT_FALSE(sheetTabs->IsActive());

    // Chosen now, the sheet shows in its tab.
    sheetTabs->TabBar()->SwitchTo(second);
    ASSERT_TRUE(run.RunUntil([&] {
        return controller->CurrentView() != nullptr && controller->CurrentView() == sheetTabs->Find(second);
    }));
    run.Frames(3);
    EXPECT_EQ(tabs->ActiveTab()->ViewType(), shell::TabViewType::SorviPid);
    EXPECT_EQ(model::render::RenderController::CurrentRenderMode(),
              model::render::RenderController::RenderMode::SorviPid);
    run.Window().close();
}

}  // namespace
}  // namespace qzr::app

namespace qzr::app {
namespace {

// The colour panel of the P&ID menu: a swatch colours the selected sheet element (the sheet's state keeps
// the colour and the element shows it) and clears the selection; reset all takes every colour away.
TEST(SorviPidViewerUiTest, TheSheetColourPanelColoursTheSelectedElementsAndResetAllTakesTheColoursAway) {
    test::SampleWindowRun run("qzr-pid-colours-ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    auto* repository = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
    const auto sheet = run.OpenFirstSheet();
    ASSERT_NE(sheet, nullptr);
    run.Frames(5);
    pid::SorviPidView* view = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
    ASSERT_NE(view, nullptr);
    pid::SorviPidHighlighter* element = nullptr;
    for (const ElementIdentifier& id : repository->GetElementsIn({sheet})) {
        if (view->ElementContainer->GetPath(id) != nullptr &&
            !view->ElementContainer->GetSorviPidHighlighter(id).empty()) {
            element = view->ElementContainer->GetSorviPidHighlighter(id).front();
            break;
        }
    }
    ASSERT_NE(element, nullptr);
    auto* panel = run.Window().findChild<QWidget*>("PidColorPanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return panel->isVisible(); })) << "the P&ID menu shows the panel";

    view->State().UpdateSelection({element->Id()}, true);
    run.Frames(2);
    auto* swatch = panel->findChild<QToolButton*>("Swatch0");
    ASSERT_NE(swatch, nullptr);
    const math::types::Color chosen = shell::ColorSetter::SwatchColors()[0];
    QTest::mouseClick(swatch, Qt::LeftButton);
    run.Frames(3);
    ASSERT_TRUE(element->AssumedColor().has_value());
    EXPECT_EQ(math::types::Color32(*element->AssumedColor()),
              math::types::Color32(math::types::Color(chosen.r, chosen.g, chosen.b, 1)));
    EXPECT_TRUE(view->SelectedElements().empty()) << "colouring clears the selection";
    EXPECT_EQ(math::types::Color32(element->GetComponent<engine::MeshGraphic>()->color()),
              math::types::Color32(math::types::Color(chosen.r, chosen.g, chosen.b, 1)))
        << "the element shows its colour";

    // Selected again, the panel reports its colour; reset all takes every colour of the sheet away.
    view->State().UpdateSelection({element->Id()}, true);
    run.Frames(2);
    auto* sheets = core::InstanceLocator::Resolve<model::render::ISorviPidColouring>();
    ASSERT_NE(sheets, nullptr);
    EXPECT_EQ(math::types::Color32(sheets->SelectedSharedColor().value_or(math::types::Color(1, 1, 1, 1))),
              math::types::Color32(math::types::Color(chosen.r, chosen.g, chosen.b, 1)));
    QTest::mouseClick(panel->findChild<QToolButton*>("ResetAllButton"), Qt::LeftButton);
    run.Frames(3);
    EXPECT_FALSE(element->AssumedColor().has_value());
    view->State().ClearSelection(true);
    run.Window().close();
}

}  // namespace
}  // namespace qzr::app
