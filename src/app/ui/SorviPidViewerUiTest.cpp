// A P&ID sheet of the sample package in the running window: it opens in a tab of its own, a click selects
// one of its elements, the jump to 3D selects the element's 3D object, and selecting that object shows
// on the sheet again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/Setup.h"
#include "app/SorviPidStartup.h"
#include "app/StartScene.h"
#include "app/ui/MainWindow.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EngineView.h"
#include "engine/ui2d/MeshGraphic.h"
#include "model/streaming/ModelStats.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/view/ColorDefinitions.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"
#include "shell/ui/TabButtonController.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::app {
namespace {

using math::types::Vector2;
using math::types::Vector3;
using model::elements::ElementIdentifier;

TEST(SorviPidViewerUiTest, ASheetOpensInItsTabAndAClickLeadsToItsThreeDObjectAndBack) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qzr-pid-viewer-ui-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    testing::SamplePackage::Write(testing::SamplePlant::Build(), root);

    int argc = 1;
    char name[] = "qzr_app_ui_tests";
    char* argv[] = {name, nullptr};
    engine::EngineView::ConfigureDefaultFormat();
    QApplication application(argc, argv);
    {
        engine::Scene scene;
        core::Globals::LoadedProjectPath = root.string();
        CreateStartScene();
        MainWindow window;
        window.resize(1000, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        engine::EngineView* view = window.view();
        view->setRunning(false);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        auto runUntil = [&](auto condition) {
            while (!condition() && std::chrono::steady_clock::now() < deadline) {
                QApplication::processEvents();
                view->RunFrame();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return condition();
        };
        auto frames = [&](int count) {
            for (int i = 0; i < count; ++i) {
                QApplication::processEvents();
                view->RunFrame();
            }
        };
        ASSERT_TRUE(runUntil([] {
            return Setup::Instance() != nullptr && Setup::Instance()->State() != Setup::LoadState::Loading;
        }));
        ASSERT_EQ(Setup::Instance()->State(), Setup::LoadState::Loaded) << Setup::Instance()->Failure();
        // The sheet is opened once the plant's first streaming pass has brought it to the screen, as a
        // user sees it: a pass that the opening cancels leaves the loading screen over the sheet.
        ASSERT_TRUE(runUntil([] { return model::streaming::ModelStats::InitialLoadingDone.load(); }));
        auto* repository = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
        ASSERT_NE(repository, nullptr);
        ASSERT_TRUE(runUntil([&] { return !repository->GetAllDrawings().empty(); }));

        // Opened as a drawing tree leaf opens it.
        pid::SorviPidController* controller = pid::SorviPidController::Instance();
        ASSERT_NE(controller, nullptr);
        const auto sheet = repository->GetAllDrawings().front();
        bool opened = false;
        controller->ViewLoadManager()->OpenPid(
            sheet, [&] { opened = true; }, std::nullopt);
        ASSERT_TRUE(runUntil([&] { return opened; }));
        frames(40);  // past the half second in which a new sheet shows no mouse-over
        pid::SorviPidView* sheetView = controller->CurrentView();
        ASSERT_NE(sheetView, nullptr);
        EXPECT_EQ(pid::SorviPidView::Current(), sheetView);
        auto* tabs = shell::TabButtonController::Instance();
        ASSERT_NE(tabs->ActiveTab(), nullptr);
        EXPECT_EQ(tabs->ActiveTab()->ViewType(), shell::TabViewType::SorviPid);
        EXPECT_EQ(tabs->ActiveTab()->Text(), sheet->DisplayName.value_or(""));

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
        const QPoint click(static_cast<int>(pixel.x / scale),
                           view->height() - static_cast<int>(pixel.y / scale));
        ASSERT_TRUE(view->rect().contains(click)) << click.x() << ", " << click.y();

        QTest::mouseMove(view, click);
        frames(2);
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, click);
        frames(2);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, click);
        frames(3);
        EXPECT_TRUE(sheetView->SelectedElements().contains(element));
        const auto colour = sheetView->ElementContainer->GetSorviPidHighlighter(element)
                                .front()
                                ->GetComponent<engine::MeshGraphic>()
                                ->color();
        EXPECT_TRUE(colour == pid::ColorDefinitions::HighlightedAndSelected ||
                    colour == pid::ColorDefinitions::SelectionColor());

        // The window shows the sheet's paper where the 3D view was. (Its lines do not reach the window's
        // framebuffer yet, although the same camera draws them into a render texture.)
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

        // The jump to 3D (the P&ID tab's command) selects the linked 3D objects and shows the 3D tab.
        controller->JumpIn3DModel();
        frames(3);
        const auto threeD = ThreeDSelection()->SelectedObjectIds();
        EXPECT_EQ(threeD, repository->GetLinked3DUids(element));
        EXPECT_TRUE(tabs->Is3DActive());

        // And back: selecting the 3D object shows its P&ID elements on the sheet.
        sheetView->State().ClearSelection(true);
        ThreeDSelection()->SetSelectionExclusive(threeD);
        EXPECT_TRUE(sheetView->SelectedElements().contains(element));
        window.close();
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace qzr::app
