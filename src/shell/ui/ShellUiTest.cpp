#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTextDocumentFragment>

#include <functional>
#include <memory>
#include <optional>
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
#include "shell/CommandTable.h"
#include "shell/MenuItemManager.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"
#include "shell/localization/TranslationManager.h"
#include "shell/ui/CloseMessageManager.h"
#include "shell/ui/LoadDocumentProxy.h"
#include "shell/ui/LoadingScreen.h"
#include "shell/ui/Shell.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/StatusbarController.h"
#include "shell/ui/TabButtonController.h"
#include "shell/ui/TooltipManager.h"

namespace qzr::shell {
namespace {

// The shell in a window of its own around the real 3D view, its frames run by hand on a test clock.
class ShellWindow {
public:
    ShellWindow() {
        CloseMessageManager::SetPlatformQuit([] {});
        window = std::make_unique<QWidget>();
        view = new engine::EngineView();
        view->setExecutor([this] { return &executor; });
        view->setRunning(false);
        const ShellWidgets made = CreateShell(view, window.get(), nullptr, &*selection, commands,
                                              ShellRun{{}, [this] { return &executor; }});
        shell = made.Root;
        quit = made.Quit;
        Resize(640, 480);
        window->show();
    }
    ~ShellWindow() {
        Statusbar::Clear();
        CloseMessageManager::SetPlatformQuit({});
        window.reset();
        QApplication::processEvents();
        scene.reset();
        core::InstanceLocator::ClearAll();
    }

    void Resize(int width, int height) {
        shell->setGeometry(0, 0, width, height);
        window->resize(width, height);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }
    void Frame() {
        clock.Advance(0.1);
        QApplication::processEvents();
        view->RunFrame();
    }
    // Runs frames until `done` holds, for at most a minute of real time; its answer.
    template <typename Condition>
    bool FramesUntil(Condition done) {
        return testing::WaitFor([&] {
            Frame();
            return done();
        });
    }

private:
    const bool _formatSet = (engine::EngineView::ConfigureDefaultFormat(), testing::App(), true);

public:
    // The run's command table, which outlives the shell's widgets.
    CommandTable commands{nullptr};
    qzr::testing::TestClock clock;
    core::ExecutionController executor;
    core::GuiStateHandler guiState;
    interaction::ScopedSelection selection;
    std::optional<engine::Scene> scene{std::in_place};
    std::unique_ptr<QWidget> window;
    engine::EngineView* view = nullptr;
    QWidget* shell = nullptr;
    engine::Ref<CloseMessageManager> quit;
};

// The shell around the real 3D view: the strip and status bar beside it, the loading screen over it.
// The document loader is kept for the later windows of a run; it queues on the executor of the shell made
// last, not on that of a window that has gone.
TEST(ShellTest, AKeptDocumentLoaderQueuesOnTheExecutorOfTheLatestShell) {
    LoadDocumentProxy* kept = nullptr;
    {
        const ShellWindow first;
        kept = core::InstanceLocator::Resolve<LoadDocumentProxy>();
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->Services().Executor(), &first.executor);
    }
    const ShellWindow second;
    ASSERT_EQ(core::InstanceLocator::Resolve<LoadDocumentProxy>(), kept) << "the loader is kept";
    EXPECT_EQ(kept->Services().Executor(), &second.executor);
}

TEST(ShellTest, TheShellLaysOutAroundTheViewAndItsOverlaysCoverIt) {
    {
        ShellWindow host;
        auto& window = host.window;
        engine::EngineView* view = host.view;
        QWidget* shell = host.shell;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const auto frames = [&](int count) { host.Frames(count); };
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
        auto* statusText = shell->findChild<QLabel*>("StatusText");
        const auto wholeStatus = [&] {
            return statusText->property(StatusbarController::WholeTextProperty).toString();
        };
        EXPECT_TRUE(wholeStatus().contains("Download failed: 404"));

        // A message made from terms follows a language switch while it shows, as the model's "is loaded"
        // line does.
        const std::string language = TranslationManager::CurrentLanguage();
        Statusbar::RegisterLocalized([] { return Localize("App/Setup/TXT_ModelLoaded"); }, std::nullopt,
                                     60.0);
        frames(1);
        EXPECT_TRUE(wholeStatus().contains("is loaded")) << wholeStatus().toStdString();
        TranslationManager::SetLanguage("de");
        frames(1);
        EXPECT_TRUE(wholeStatus().contains("ist geladen")) << wholeStatus().toStdString();
        EXPECT_FALSE(wholeStatus().contains("is loaded"));
        EXPECT_TRUE(wholeStatus().contains("Download failed: 404")) << "the fixed message stays";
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
        EXPECT_FALSE(ShellAllowsQuit(host.quit.Get()));
        frames(1);
        bool asked = false;
        for (QPushButton* b : window->findChildren<QPushButton*>("NoButton")) {
            asked = asked || b->isVisible();
        }
        EXPECT_TRUE(asked);
    }
}

// A status line wider than the bar shows cut with an ellipsis, in its colour, and whole in its tooltip;
// it is cut again as the window's width and the messages change. Lines that fit show whole.
TEST(ShellTest, AStatusLineWiderThanTheBarIsCutWithAnEllipsisAndShowsWholeInItsTooltip) {
    ShellWindow host;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.window.get()));
    host.Frames(2);
    auto* label = host.shell->findChild<QLabel*>("StatusText");
    ASSERT_NE(label, nullptr);
    const QString error =
        "Download <failed>: 404 \u2013 "
        "https://plant.example/models/unit-300/GA-100/package-of-the-drum-area.qzr "
        "was not found";
    const QString message = "Ready";
    auto* bar = core::InstanceLocator::Resolve<platform::IStatusBar>();
    bar->ShowError(error.toStdString(), 60.0);
    bar->ShowMessage(message.toStdString(), 60.0);

    const auto shownLines = [&] {
        return QTextDocumentFragment::fromHtml(label->text()).toPlainText().split('\n');
    };
    const auto room = [&] { return label->contentsRect().width(); };
    // Each shown line fits the label; a cut one is the start of its message and ends with the ellipsis.
    const auto checkLines = [&](const QStringList& messages, const char* when) {
        const QStringList shown = shownLines();
        ASSERT_EQ(shown.size(), messages.size()) << when;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(shown[i]), room())
                << when << ": " << shown[i].toStdString();
            const bool fits = label->fontMetrics().horizontalAdvance(messages[i]) <= room();
            if (fits) {
                EXPECT_EQ(shown[i], messages[i]) << when;
            } else {
                ASSERT_TRUE(shown[i].endsWith(QChar(0x2026))) << when << ": " << shown[i].toStdString();
                EXPECT_GT(shown[i].size(), 10) << when << ": the cut line keeps what fits";
                EXPECT_TRUE(messages[i].startsWith(shown[i].chopped(1)))
                    << when << ": " << shown[i].toStdString();
            }
        }
        const QString whole = messages.join('\n');
        EXPECT_EQ(QString::fromStdString(TooltipTrigger::Of(label)->ShownText()), whole) << when;
        EXPECT_EQ(label->property(StatusbarController::WholeTextProperty).toString(), whole) << when;
    };

    ASSERT_TRUE(host.FramesUntil([&] { return label->isVisible() && label->text().contains(QChar(0x2026)); }))
        << label->text().toStdString();
    checkLines({error, message}, "in the 640 px window");
    EXPECT_TRUE(label->text().contains("color:#FF0000"))
        << "the cut error stays red: " << label->text().toStdString();
    EXPECT_TRUE(label->text().contains("&lt;")) << "the message's own signs are text";

    // Wide enough for the whole line, the bar shows it whole; narrow again, cut again.
    host.Resize(1800, 480);
    ASSERT_TRUE(host.FramesUntil([&] { return !label->text().contains(QChar(0x2026)); }))
        << label->text().toStdString();
    checkLines({error, message}, "in the 1800 px window");
    host.Resize(500, 480);
    ASSERT_TRUE(host.FramesUntil([&] { return label->text().contains(QChar(0x2026)); }))
        << label->text().toStdString();
    checkLines({error, message}, "in the 500 px window");

    // A new message is cut to the bar's width as it comes; the others stay as they were.
    const QString longer = "Loading the package " + QString(80, 'x') + " from the server";
    bar->ShowMessage(longer.toStdString(), 60.0);
    ASSERT_TRUE(host.FramesUntil([&] { return shownLines().size() == 3; })) << label->text().toStdString();
    checkLines({error, message, longer}, "with a third message");
}

}  // namespace
}  // namespace qzr::shell
