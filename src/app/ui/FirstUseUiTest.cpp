// What a new user meets in the window: a start screen that closes at once, a package that does not open
// handing back to the start screen, and, on the demo plant, hotkeys that work wherever the focus is, a
// status bar that never moves the picture and a loading bar that follows the streaming.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Setup.h"
#include "app/StartScene.h"
#include "app/ui/MainWindow.h"
#include "app/ui/StartWindowTestSupport.h"
#include "app/ui/WindowTestSupport.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/Globals.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/projects/ProjectCacheLoader.h"
#include "model/projects/RecentProjectManager.h"
#include "platform/settings/StoredSettings.h"
#include "shell/Statusbar.h"
#include "shell/ui/CloseMessageManager.h"
#include "shell/ui/LoadingScreen.h"
#include "shell/ui/StartScreen.h"
#include "testing/sample/SamplePackage.h"
#include "tools/animation/AnimationPersistenceManager.h"

namespace qzr::app {
namespace {

namespace fs = std::filesystem;

// A loopback port that was free a moment ago: nothing answers there.
int ClosedPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

using test::PlantHome;
using test::WindowRun;

char gName[] = "qzr_app_ui_tests";
char* gArgv[] = {gName, nullptr};
int gArgc = 1;

TEST(FirstUseUiTest, TheStartScreenHasOneNameAndClosesAtOnceByCtrlQOrTheWindowsClose) {
    const PlantHome home("qzr-first-use-close");
    SetApplicationIdentity();
    QApplication application(gArgc, gArgv);
    WindowRun run("");
    ASSERT_NE(run.window->startScreen(), nullptr);
    run.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(run.window.get()));
    // The desktop adds the display name to a title that lacks it: the title is that name alone.
    EXPECT_EQ(run.window->windowTitle().toStdString(), "QZR Viewer");
    EXPECT_EQ(run.window->windowHandle()->title().toStdString(), "QZR Viewer");

    // Nothing can be unsaved before a model opens: no question, the window goes.
    auto* path = run.window->findChild<QLineEdit*>("PathInput");
    ASSERT_NE(path, nullptr);
    path->setFocus();
    QTest::keyClick(path, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !run.window->isVisible(); }, 30000));
    ASSERT_NE(run.window->quitRoad(), nullptr);
    EXPECT_FALSE(run.window->quitRoad()->QuestionRunning());
    run.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(run.window.get()));
    EXPECT_TRUE(run.window->close());
    EXPECT_FALSE(run.window->quitRoad()->QuestionRunning());
}

TEST(FirstUseUiTest, APackageThatDoesNotOpenHandsBackToTheStartScreenWhichOpensAnother) {
    const PlantHome home("qzr-first-use-ui");
    const fs::path& plant = home.plant;
    QApplication application(gArgc, gArgv);
    {
        const std::string silent = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/plant";
        WindowRun run(silent);
        ASSERT_TRUE(QTest::qWaitFor([&] { return run.window->startScreen() != nullptr; }, 60000))
            << "the start screen comes back when the package does not open";
        auto* status = run.window->startScreen()->findChild<QLabel*>("StatusText");
        ASSERT_NE(status, nullptr);
        EXPECT_NE(status->text().toStdString().find("could not connect to 127.0.0.1:"), std::string::npos)
            << status->text().toStdString();

        auto* path = run.window->startScreen()->findChild<QLineEdit*>("PathInput");
        path->clear();
        QTest::keyClicks(path, QString::fromStdString(plant.string()));
        QTest::keyClick(path, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return core::InstanceLocator::Resolve<app::Setup>() != nullptr &&
                       core::InstanceLocator::Resolve<app::Setup>()->State() == Setup::LoadState::Loaded;
            },
            120000));
        EXPECT_EQ(run.window->startScreen(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return run.window->windowTitle().startsWith("plant"); }, 10000))
            << run.window->windowTitle().toStdString();
        // The animations of the package that opened play on the program's items, as the first one's would.
        auto* animations = core::InstanceLocator::Resolve<tools::animation::AnimationPersistenceManager>();
        ASSERT_NE(animations, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return animations->Scene() != nullptr; }, 10000));
    }
}

TEST(FirstUseUiTest, APackageOfTheCommandLineJoinsTheRecentProjects) {
    const PlantHome home("qzr-first-use-recent");
    const fs::path& plant = home.plant;
    QApplication application(gArgc, gArgv);
    {
        WindowRun run(plant.string());
        ASSERT_TRUE(QTest::qWaitFor([&] { return run.window->windowTitle().startsWith("plant"); }, 120000));
        const auto recent = model::projects::RecentProjectManager::Instance().GetRecentProjects();
        ASSERT_FALSE(recent.empty());
        EXPECT_EQ(recent.front(), model::projects::ProjectCacheLoader::ConvertToDownloadUrl(plant.string()));
    }
}

// A plant of some thousand objects in the window: while it loads, the bar counts start-up's steps below
// six tenths and then follows the streaming; once it is open, Ctrl+R and Escape work while another control
// has the focus, the status bar comes and goes without resizing the view, and closing asks first.
TEST(FirstUseUiTest, OnThePlantHotkeysWorkWhereverTheFocusIsAndTheViewKeepsItsSize) {
    // Large enough for its first streaming pass to take frames.
    test::SampleWindowRun run("qzr-first-use-plant", 4000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&run.Window()));
    run.View().setRunning(false);
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    float before = 0.0F;
    bool streamed = false;
    bool steady = true;
    std::string seen;
    ASSERT_TRUE(run.RunUntil([&] {
        if (shell::LoadingScreen::Enabled()) {
            const float progress = shell::LoadingScreen::Progress();
            const bool streaming = shell::LoadingScreen::Text().starts_with("Streaming");
            streamed = streamed || streaming;
            // Start-up's own steps stay below the streaming's share; the bar never goes back.
            if ((streaming ? progress < 0.6F - 1e-4F : progress > 0.6F + 1e-4F) ||
                progress < before - 1e-4F) {
                steady = false;
                seen += " " + std::to_string(progress) + (streaming ? " streaming;" : ";");
            }
            before = progress;
        }
        return core::InstanceLocator::Resolve<app::Setup>() != nullptr &&
               core::InstanceLocator::Resolve<app::Setup>()->IsSettled();
    }));
    EXPECT_TRUE(streamed);
    EXPECT_TRUE(steady) << seen;

    // The log reports the screen's dots per inch in device pixels.
    const QScreen* screen = run.Window().screen();
    EXPECT_NEAR(engine::Screen::dpi(), screen->physicalDotsPerInch() * screen->devicePixelRatio(), 0.01);

    // The status bar comes and goes; the view keeps its size.
    run.Frames(3);
    const QSize size = run.View().size();
    {
        const auto message = shell::Statusbar::Register("A message for the status bar", std::nullopt);
        run.Frames(3);
        EXPECT_TRUE(run.Window().findChild<QWidget*>("Statusbar")->isVisible());
        EXPECT_EQ(run.View().size(), size);
        message->Dispose();
    }
    run.Frames(3);
    EXPECT_EQ(run.View().size(), size);

    // Another control has the focus.
    auto* other = new QPushButton("other", run.Window().findChild<QWidget*>("Shell"));
    other->show();
    other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), other);
    auto* main = &run.MainCamera();
    ASSERT_NE(main, nullptr);
    main->SetPosition(main->InitialPosition() + math::types::Vector3(5, 5, 5));
    run.Frames(2);
    // Ctrl held over frames, as a hand holds it.
    QTest::keyPress(other, Qt::Key_R, Qt::ControlModifier);
    run.Frames(2);
    QTest::keyRelease(other, Qt::Key_R, Qt::ControlModifier);
    run.Frames(1);
    EXPECT_LT(math::types::Vector3::Distance(main->Position(), main->InitialPosition()), 1e-3F)
        << "Ctrl+R returns to the start view";

    auto* elements = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    ASSERT_NE(elements, nullptr);
    auto all = elements->AllThreeDElements();
    auto first = all.begin();
    ASSERT_TRUE(first != all.end());
    run.ViewSelection().SetSelection(*first, interaction::SelectOperation::Exclusive);
    ASSERT_FALSE(run.ViewSelection().SelectedObjectIds().empty());
    QTest::keyClick(other, Qt::Key_Escape);
    run.Frames(2);
    EXPECT_TRUE(run.ViewSelection().SelectedObjectIds().empty()) << "Escape clears the selection";

    // With a model open, closing goes through the quit question.
    EXPECT_FALSE(run.Window().close());
    EXPECT_TRUE(run.Window().isVisible());
}

TEST(FirstUseUiTest, OpenAnotherModelAsksToCloseTheModelAndOnYesEndsTheRunForTheStartScreen) {
    test::SampleWindowRun run("qzr-first-use-another");
    run.WaitUntilLoaded();
    int quits = 0;
    shell::CloseMessageManager::SetPlatformQuit([&quits] { ++quits; });
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    const auto question = [&run] {
        return run.Window().quitRoad() != nullptr && run.Window().quitRoad()->QuestionRunning();
    };
    const auto answer = [&run](const char* name) {
        QPushButton* button = nullptr;
        EXPECT_TRUE(run.RunUntil([&] {
            for (QPushButton* candidate : run.Window().findChildren<QPushButton*>(name)) {
                if (candidate->isVisible()) {
                    button = candidate;
                }
            }
            return button != nullptr;
        }));
        if (button != nullptr) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        run.Frames(4);
    };

    // The question's text as shown.
    const auto asked = [&run] {
        std::string text;
        for (QLabel* label : run.Window().findChildren<QLabel*>("Message")) {
            if (label->isVisible()) {
                text = label->text().toStdString();
            }
        }
        return text;
    };

    // The key asks first, whether to close the model (not whether to quit); No keeps the model open and a
    // later quit is a plain quit.
    QTest::keyClick(&run.Window(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(run.RunUntil(question));
    EXPECT_TRUE(StartScreenRestartRequested());
    run.Frames(4);
    EXPECT_EQ(asked(), "Close this model and choose another on the start screen?");
    // The keyboard answers too: No has the focus.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName().toStdString(), "NoButton");
    answer("NoButton");
    EXPECT_FALSE(question());
    EXPECT_EQ(quits, 0);
    QTest::keyClick(&run.Window(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(run.RunUntil(question));
    EXPECT_FALSE(StartScreenRestartRequested()) << "Ctrl+Q quits without starting again";
    run.Frames(4);
    EXPECT_EQ(asked(), "Do you really want to quit?");
    // Escape answers No, as a press beside the question does.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    run.Frames(4);
    EXPECT_FALSE(question()) << "Escape closes the quit question";
    EXPECT_EQ(asked(), "");
    EXPECT_EQ(quits, 0);

    // The menu's button takes the same road; Yes ends the run, which then starts again on the start screen.
    QAbstractButton* menuButton = nullptr;
    for (QAbstractButton* candidate : run.Window().findChildren<QAbstractButton*>()) {
        if (candidate->objectName().endsWith("OpenAnotherModel") && candidate->isVisible()) {
            menuButton = candidate;
        }
    }
    ASSERT_NE(menuButton, nullptr) << "the side menu offers Open another model";
    QTest::mouseClick(menuButton, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil(question));
    answer("YesButton");
    EXPECT_TRUE(run.RunUntil([&quits] { return quits == 1; }));
    EXPECT_TRUE(StartScreenRestartRequested());
    shell::CloseMessageManager::SetPlatformQuit(nullptr);
}

}  // namespace
}  // namespace qzr::app
