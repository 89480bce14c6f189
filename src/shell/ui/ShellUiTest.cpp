#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <memory>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EngineView.h"
#include "platform/access/IStatusBar.h"
#include "shell/Statusbar.h"
#include "shell/ui/CloseMessageManager.h"
#include "shell/ui/LoadingScreen.h"
#include "shell/ui/Shell.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::shell {
namespace {

// The shell around the real 3D view: the strip and status bar beside it, the loading screen over it.
TEST(ShellTest, TheShellLaysOutAroundTheViewAndItsOverlaysCoverIt) {
    engine::EngineView::ConfigureDefaultFormat();
    testing::App();
    qzr::testing::TestClock clock;
    core::ExecutionController executor;
    core::GuiStateHandler guiState;
    {
        engine::Scene scene;
        CloseMessageManager::SetPlatformQuit([] {});
        auto window = std::make_unique<QWidget>();
        auto* view = new engine::EngineView();
        view->setRunning(false);
        QWidget* shell = CreateShell(view, window.get());
        shell->setGeometry(0, 0, 640, 480);
        window->resize(640, 480);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        auto frames = [&](int count) {
            for (int i = 0; i < count; ++i) {
                clock.Advance(0.1);
                QApplication::processEvents();
                view->RunFrame();
            }
        };
        frames(2);
        TabButtonController* tabs = TabButtonController::Instance();
        ASSERT_NE(tabs, nullptr);
        EXPECT_TRUE(tabs->Is3DActive());
        QWidget* strip = shell->findChild<QWidget*>("TabStrip");
        EXPECT_FALSE(strip->isVisible());
        tabs->AddTab(TabInfo(TabViewType::Help, "Help"), false, false);
        frames(1);
        EXPECT_TRUE(strip->isVisible());
        EXPECT_LT(strip->geometry().bottom(), view->geometry().top() + 1) << "the strip sits above the view";

        // Failed requests of the data access reach the status bar, which lies over the bottom of the view:
        // the view keeps its size as the bar comes.
        const QSize viewSize = view->size();
        core::InstanceLocator::Resolve<platform::IStatusBar>()->ShowError("Download failed: 404", 30.0);
        frames(1);
        QWidget* bar = shell->findChild<QWidget*>("Statusbar");
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(view->size(), viewSize);
        EXPECT_EQ(bar->geometry().bottom(), view->geometry().bottom());
        EXPECT_EQ(bar->width(), view->width());
        EXPECT_GT(bar->geometry().top(), view->geometry().top());
        EXPECT_TRUE(shell->findChild<QLabel*>("StatusText")->text().contains("Download failed: 404"));

        LoadingScreen::SetEnabled(true);
        LoadingScreen::InitialiseSteps(12);
        LoadingScreen::SetText("Loading octree");
        LoadingScreen::NextStep();
        frames(1);
        const QImage shot = window->grab().toImage();
        const QRect viewArea(view->mapTo(window.get(), QPoint(0, 0)), view->size());
        EXPECT_EQ(LoadingScreen::LoadingCanvas()->geometry().size(), view->size())
            << "the overlay covers the view";
        EXPECT_TRUE(testing::ShowsText(window.get(), "Loading octree"));
        EXPECT_LT(qGray(shot.pixel(viewArea.left() + 3, viewArea.top() + 3)), 90);
        LoadingScreen::SetEnabled(false);

        // The window's close asks first.
        EXPECT_FALSE(ShellAllowsQuit());
        frames(1);
        bool asked = false;
        for (QPushButton* b : window->findChildren<QPushButton*>("NoButton")) {
            asked = asked || b->isVisible();
        }
        EXPECT_TRUE(asked);
        Statusbar::Clear();
        CloseMessageManager::SetPlatformQuit({});
        window.reset();
        QApplication::processEvents();
    }
    core::InstanceLocator::ClearAll();
}

}  // namespace
}  // namespace qzr::shell
