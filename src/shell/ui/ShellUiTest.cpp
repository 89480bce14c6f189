#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EngineView.h"
#include "interaction/selection/Selection.h"
#include "platform/access/IStatusBar.h"
#include "shell/MenuItemManager.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"
#include "shell/localization/TranslationManager.h"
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
    interaction::ScopedSelection selection;
    {
        engine::Scene scene;
        CloseMessageManager::SetPlatformQuit([] {});
        auto window = std::make_unique<QWidget>();
        auto* view = new engine::EngineView();
        view->setRunning(false);
        QWidget* shell = CreateShell(view, window.get(), nullptr, &*selection);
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
        // The view sits beside the side menu, below the top menu.
        const auto viewInShell = [&] { return QRect(view->mapTo(shell, QPoint(0, 0)), view->size()); };
        EXPECT_LT(strip->geometry().bottom(), viewInShell().top() + 1) << "the strip sits above the view";
        QWidget* side = shell->findChild<QWidget*>("SideMenu");
        ASSERT_NE(side, nullptr);
        EXPECT_LE(side->mapTo(shell, QPoint(side->width(), 0)).x(), viewInShell().left());

        // Failed requests of the data access reach the status bar, which lies over the bottom of the view:
        // the view keeps its size as the bar comes.
        const QSize viewSize = view->size();
        core::InstanceLocator::Resolve<platform::IStatusBar>()->ShowError("Download failed: 404", 30.0);
        frames(1);
        QWidget* bar = shell->findChild<QWidget*>("Statusbar");
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(view->size(), viewSize);
        EXPECT_EQ(bar->geometry().bottom(), viewInShell().bottom());
        EXPECT_EQ(bar->geometry().left(), viewInShell().left());
        EXPECT_EQ(bar->width(), view->width());
        EXPECT_GT(bar->geometry().top(), viewInShell().top());
        EXPECT_TRUE(shell->findChild<QLabel*>("StatusText")->text().contains("Download failed: 404"));

        // A message made from terms follows a language switch while it shows, as the model's "is loaded"
        // line does.
        const std::string language = TranslationManager::CurrentLanguage();
        Statusbar::RegisterLocalized([] { return Localize("App/Setup/TXT_ModelLoaded"); }, std::nullopt,
                                     60.0);
        frames(1);
        auto* statusText = shell->findChild<QLabel*>("StatusText");
        EXPECT_TRUE(statusText->text().contains("is loaded")) << statusText->text().toStdString();
        TranslationManager::SetLanguage("de");
        frames(1);
        EXPECT_TRUE(statusText->text().contains("ist geladen")) << statusText->text().toStdString();
        EXPECT_FALSE(statusText->text().contains("is loaded"));
        EXPECT_TRUE(statusText->text().contains("Download failed: 404")) << "the fixed message stays";
        TranslationManager::SetCurrentLanguage(language);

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
