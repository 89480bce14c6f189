// A web package behind a basic-authentication login, opened from the start screen as a user would: the
// address typed, saved to the device with the login typed into the login dialog, the main scene streaming
// it; then, with the server gone, the saved copy opened from the project list gives the same model.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Setup.h"
#include "app/StartScene.h"
#include "app/ui/MainWindow.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/Globals.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/text/FontLibrary.h"
#include "engine/ui/EngineView.h"
#include "model/files/OctreeRepository.h"
#include "model/projects/CachedProjectManager.h"
#include "model/projects/ProjectCacheLoader.h"
#include "model/streaming/ModelStats.h"
#include "platform/PlatformInstaller.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/settings/StoredSettings.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/AuthenticationViewer.h"
#include "shell/ui/CacheProjectOptionsViewer.h"
#include "shell/ui/ProjectsViewer.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/StartScreen.h"
#include "testing/core/NginxServer.h"
#include "testing/sample/SamplePackage.h"
#include "trees/ObjectTypeRegistry.h"

namespace qzr::app {

using shell::ProjectLineItem;
namespace {

using Selector = shell::ScriptLocalization::UIScripts_ModelSelection_ModelSelector;

namespace fs = std::filesystem;

// Walks the application's top-level widgets and returns the first visible one of type T, or null
// when there is none. A hidden dialog that still exists is skipped, so the result serves both to
// wait for a dialog to appear and to check that it has gone.
template <typename T>
T* VisibleTopLevel() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget); found != nullptr && found->isVisible()) {
            return found;
        }
    }
    return nullptr;
}

// What one run showed, taken out of the run so that it outlives it and can be compared with the
// next. A run that failed or timed out gives zero triangles.
struct Opened {
    math::types::Bounds bounds;
    std::int32_t triangles = 0;
};

// One run of the program's window: a fresh scene and start screen, left again when the object goes.
class ProgramRun {
public:
    // Empties the process-wide registries before anything is built, so that nothing registered by
    // an earlier run is found in this one. The start scene is made before the window, which is
    // built from it.
    ProgramRun() {
        core::InstanceLocator::ClearAll();
        core::InitializationObserver::Clear();
        core::Globals::LoadedProjectPath.clear();
        // The counters of the streaming are the process's; each run counts its own model.
        model::streaming::ModelStats::TrianglesCount = 0;
        scene = std::make_unique<engine::Scene>();
        started = CreateStartScene(kinds, jobs, fonts);
        window = std::make_unique<MainWindow>(started);
        window->ResizeToFit(640, 400);
        window->show();
        // An EXPECT, since gtest's fatal assertions can't be used in a constructor. For the same
        // reason a missing start screen is left as null in `start`, and each test asserts on it
        // before use.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        start = window->findChild<StartScreen*>("StartScreen");
    }
    // Takes the run down in a fixed order: the window first, then the events still queued while
    // the scene exists, then the scene, and the registries last. The remaining members go after
    // this body, so the job executor, kinds and fonts are still there while window and scene are
    // destroyed.
    ~ProgramRun() {
        window.reset();
        QApplication::processEvents();
        scene.reset();
        core::InstanceLocator::ClearAll();
        core::InitializationObserver::Clear();
        core::Globals::LoadedProjectPath.clear();
    }
    // Waits until the opened model has come to rest on the screen.
    Opened WaitUntilSettled() {
        // Setup is looked up anew on each poll, as there may be none until a project is opened. A
        // failed load ends the wait too, so it is reported at once and not after the full two
        // minutes.
        const bool settled = QTest::qWaitFor(
            [] {
                return core::InstanceLocator::Resolve<app::Setup>() != nullptr &&
                       (core::InstanceLocator::Resolve<app::Setup>()->IsSettled() ||
                        core::InstanceLocator::Resolve<app::Setup>()->State() == Setup::LoadState::Failed);
            },
            120000);
        EXPECT_TRUE(settled);
        Opened opened;
        // Reached with no Setup at all when nothing was opened in time, hence the null check in
        // the message. When `settled` is true the last poll found a Setup, so the state can be
        // read without a check.
        if (!settled || core::InstanceLocator::Resolve<app::Setup>()->State() != Setup::LoadState::Loaded) {
            ADD_FAILURE() << (core::InstanceLocator::Resolve<app::Setup>()
                                  ? core::InstanceLocator::Resolve<app::Setup>()->Failure()
                                  : std::string("nothing opened"));
            return opened;
        }
        opened.bounds = core::InstanceLocator::Resolve<model::OctreeRepository>()->ViewBounds();
        opened.triangles = model::streaming::ModelStats::TrianglesCount;
        return opened;
    }

    // The job executor and the kinds of tree objects of the run, which outlive its scene and window.
    core::ExecutionController jobs;
    trees::ObjectTypeRegistry kinds;
    // What the start scene made; its command table outlives the scene's objects and the window.
    StartScene started;
    // The fonts of the run, which every text of its scene takes its faces from; they outlive the scene.
    engine::FontLibrary fonts;
    // Held by pointer, like the window, so that the destructor chooses when each goes instead of
    // leaving it to the order of the members.
    std::unique_ptr<engine::Scene> scene;
    std::unique_ptr<MainWindow> window;
    // Not owned: a child of the window, and so gone once the window is reset.
    StartScreen* start = nullptr;
};

// Two runs share one home folder and one application object. The first fills the project cache
// through the login and options dialogs; the second opens the same project after the server is
// destroyed, and its bounds and triangle count must equal those of the first.
TEST(OpeningUiTest, AProtectedWebPackageIsSavedThroughTheLoginDialogAndOpensWithTheServerGone) {
    if (!testing::NginxServer::Available()) {
        GTEST_SKIP() << "nginx is not installed";
    }
    // The process id keeps test processes running side by side apart; a folder left by an earlier
    // process with the same id is removed first.
    const fs::path home = fs::temp_directory_path() / ("qzr-opening-ui-" + std::to_string(::getpid()));
    fs::remove_all(home);
    platform::StoredSettings::SetCurrent(std::make_shared<platform::StoredSettings>(home / "settings.json"));
    model::projects::CachedProjectManager::SetInstance(
        std::make_unique<model::projects::CachedProjectManager>(home / "ProjectCache"));
    platform::AuthenticationManager::SetInstance(nullptr);

    auto server = std::make_unique<testing::NginxServer>(
        R"(location /protected/ { auth_basic "plant"; auth_basic_user_file {prefix}/htpasswd; })");
    ASSERT_TRUE(server->Running()) << server->Error();
    ASSERT_TRUE(server->AddBasicUser("ann", "s3cret"));
    // The package is written below the folder that the location rule covers, so each of its files
    // needs the login.
    testing::SamplePackage::Write(testing::SamplePlant::Build(), server->Root() / "protected/plant");
    // The converted form of the address. The user types the plain one, but the saved copy and the
    // line in the project list are looked up by this one.
    const std::string url =
        model::projects::ProjectCacheLoader::ConvertToDownloadUrl(server->BaseUrl() + "/protected/plant");

    // Qt keeps references to argc and argv, so these locals are declared before the application
    // object and outlive it.
    int argc = 1;
    char name[] = "qzr_app_ui_tests";
    char* argv[] = {name, nullptr};
    engine::EngineView::ConfigureDefaultFormat();
    QApplication application(argc, argv);

    Opened online;
    {
        ProgramRun run;
        ASSERT_NE(run.start, nullptr);
        auto* path = run.start->findChild<QLineEdit*>("PathInput");
        path->setText(QString::fromStdString(server->BaseUrl() + "/protected/plant"));
        QTest::mouseClick(run.start->findChild<QPushButton*>("LoadOfflineButton"), Qt::LeftButton);

        // The server asks for a login: the user types it, first wrongly.
        shell::AuthenticationViewer* login = nullptr;
        // The condition also stores the dialog it finds, so `login` is set once the wait succeeds.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (login = VisibleTopLevel<shell::AuthenticationViewer>()); }, 30000));
        QTest::keyClicks(login->UserNameField, "ann");
        QTest::keyClicks(login->PasswordField, "wrong");
        QTest::keyClick(login->PasswordField, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return login->IsWaitingForInput(); }, 30000))
            << "a refused login waits for new input in the same dialog";
        // Typed keys are added to what the field holds, so the refused password has to go first.
        // The user name stays from the first try.
        login->PasswordField->clear();
        QTest::keyClicks(login->PasswordField, "s3cret");
        QTest::mouseClick(login->OkButton, Qt::LeftButton);

        // Then which optional parts to save.
        auto* options = run.start->CacheOptionsPanel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return options->IsOpen(); }, 30000));
        EXPECT_EQ(VisibleTopLevel<shell::AuthenticationViewer>(), nullptr) << "the login dialog has gone";
        QTest::mouseClick(options->OkButton, Qt::LeftButton);

        online = run.WaitUntilSettled();
        // Rules out an empty model, for which the comparison with the offline run would hold as 0
        // == 0.
        EXPECT_GT(online.triangles, 0);
        const auto saved = model::projects::CachedProjectManager::Instance().GetCachedProjects();
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].ProjectUrl, url);
        EXPECT_NE(server->ReadLog().find("\"ann\""), std::string::npos)
            << "the files were read with the login";
    }

    // From here on the address no longer answers, so the second run has only the saved copy to
    // read. The server's log had to be read before this.
    server.reset();
    {
        ProgramRun run;
        ASSERT_NE(run.start, nullptr);
        ProjectLineItem* line = run.start->Projects()->Line(url);
        ASSERT_NE(line, nullptr) << "the opened project is listed";
        // The line's icon and status are read only after its check has ended, as they may still
        // change until then.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !run.start->Projects()->IsChecking(url); }, 30000));
        EXPECT_TRUE(line->CachedIcon->isVisible());
        EXPECT_EQ(line->StatusText->text(), "local");
        QTest::mouseClick(line->MenuButton, Qt::LeftButton);
        QTest::mouseClick(line->OpenButton, Qt::LeftButton);
        const Opened offline = run.WaitUntilSettled();
        // Compared exactly, without a tolerance: the copy has to give the same numbers as the
        // server did.
        EXPECT_EQ(offline.bounds.center, online.bounds.center);
        EXPECT_EQ(offline.bounds.extents, online.bounds.extents);
        EXPECT_EQ(offline.triangles, online.triangles);
    }
    platform::AuthenticationManager::SetInstance(nullptr);
    model::projects::CachedProjectManager::SetInstance(nullptr);
    platform::StoredSettings::SetCurrent(nullptr);
    fs::remove_all(home);
}

// Drives a start screen alone, without scene or main window: opening is only recorded, so the test
// covers saving and not loading. The server asks for no login here, so the options panel is the
// first thing to wait for.
TEST(OpeningUiTest, SavingAsksForTheOptionsRefusesASecondCopyAndARefreshReplacesTheCopyOnlyWhenDone) {
    if (!testing::NginxServer::Available()) {
        GTEST_SKIP() << "nginx is not installed";
    }
    const fs::path home = fs::temp_directory_path() / ("qzr-saving-ui-" + std::to_string(::getpid()));
    fs::remove_all(home);
    platform::StoredSettings::SetCurrent(std::make_shared<platform::StoredSettings>(home / "settings.json"));
    model::projects::CachedProjectManager::SetInstance(
        std::make_unique<model::projects::CachedProjectManager>(home / "ProjectCache"));
    platform::AuthenticationManager::SetInstance(nullptr);
    auto server = std::make_unique<testing::NginxServer>();
    ASSERT_TRUE(server->Running()) << server->Error();
    testing::SamplePackage::Write(testing::SamplePlant::Build(), server->Root() / "plant");
    const std::string url =
        model::projects::ProjectCacheLoader::ConvertToDownloadUrl(server->BaseUrl() + "/plant");

    int argc = 1;
    char name[] = "qzr_app_ui_tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    {
        // Declared before the start screen, whose callback holds a reference to it, so that it is
        // destroyed after the screen.
        std::vector<std::string> opened;
        StartScreen start(
            [&](const std::string& path) {
                opened.push_back(path);
                return false;
            },
            platform::RegisteredRequestHandlers(), shell::testing::StartScreenServices());
        start.show();
        auto* status = start.findChild<QLabel*>("StatusText");
        auto* save = start.findChild<QPushButton*>("LoadOfflineButton");
        start.findChild<QLineEdit*>("PathInput")->setText(QString::fromStdString(url));
        auto& cached = model::projects::CachedProjectManager::Instance();
        // Waits for the text and for the save button together. A click on a disabled button does
        // nothing, so the next step may only begin once the button is back. Each use waits for a
        // different text, so a message left from the step before can't end the wait early.
        const auto waitForStatus = [&](const QString& text) {
            return QTest::qWaitFor([&] { return status->text() == text && save->isEnabled(); }, 60000);
        };

        // Cancelled options save nothing.
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return start.CacheOptionsPanel()->IsOpen(); }, 30000));
        QTest::mouseClick(start.CacheOptionsPanel()->CancelButton, Qt::LeftButton);
        ASSERT_TRUE(waitForStatus(QString::fromStdString(Selector::TXT_OperationAborted())))
            << status->text().toStdString();
        EXPECT_TRUE(cached.GetCachedProjects().empty());

        // Saved, then opened from the copy.
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return start.CacheOptionsPanel()->IsOpen(); }, 30000));
        QTest::mouseClick(start.CacheOptionsPanel()->OkButton, Qt::LeftButton);
        // The end of this save is seen through the open callback instead of the status text.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 60000)) << status->text().toStdString();
        // The project is opened by its web address, not by the folder of its copy.
        EXPECT_EQ(opened, std::vector<std::string>{url});
        ASSERT_TRUE(QTest::qWaitFor([&] { return save->isEnabled(); }, 30000));
        // A copy of the list, kept so that the folder of the first save can be compared after the
        // refresh.
        const auto first = cached.GetCachedProjects();
        ASSERT_EQ(first.size(), 1u);

        // A second save of a saved project is refused; the list's refresh replaces the copy.
        start.findChild<QLineEdit*>("PathInput")->setText(QString::fromStdString(url));
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(waitForStatus(QString::fromStdString(Selector::TXT_ProjectIsAlreadySavedUseRefresh())));
        EXPECT_EQ(opened.size(), 1u) << "nothing else was opened";
        // Starts the refresh directly, for the same address that the save button has just refused.
        start.StartCacheProject(url, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return start.CacheOptionsPanel()->IsOpen(); }, 30000));
        // Checked while the options panel is still open, before the refresh is confirmed.
        EXPECT_EQ(cached.GetCachedProjects().size(), 1u) << "the old copy stays while the new one is made";
        QTest::mouseClick(start.CacheOptionsPanel()->OkButton, Qt::LeftButton);
        ASSERT_TRUE(waitForStatus(QString::fromStdString(Selector::TXT_ProjectSuccessfullySaved())))
            << status->text().toStdString();
        const auto second = cached.GetCachedProjects();
        ASSERT_EQ(second.size(), 1u);
        // The refresh writes to a folder of its own; by the time success is shown, the list names
        // the new folder and the old one is gone from the disk.
        EXPECT_NE(second[0].Directory, first[0].Directory);
        EXPECT_FALSE(fs::exists(first[0].Directory));
    }
    // The start screen has gone with the block above, and with it the `cached` reference to the
    // manager that is released here. The home folder is removed last, after the settings and the
    // cache that use it.
    platform::AuthenticationManager::SetInstance(nullptr);
    model::projects::CachedProjectManager::SetInstance(nullptr);
    platform::StoredSettings::SetCurrent(nullptr);
    fs::remove_all(home);
}

}  // namespace
}  // namespace qzr::app
