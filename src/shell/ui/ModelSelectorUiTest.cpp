// The start screen's model selection as a user meets it: a blank path, the folder browser and what it
// accepts, and the roads that load without the screen's status (from outside, forced, or a saved copy).

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/services/Globals.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/projects/CachedProjectManager.h"
#include "model/projects/ProjectCacheLoader.h"
#include "platform/PlatformInstaller.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/settings/StoredSettings.h"
#include "shell/ILoadingScreen.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/ModelSelector.h"
#include "shell/ui/ProjectMessageOverlay.h"
#include "shell/ui/ProjectsViewer.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/StartScreen.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/NginxServer.h"
#include "testing/core/OneStepJob.h"
#include "testing/sample/SamplePackage.h"

namespace qzr::shell {
namespace {

namespace fs = std::filesystem;

// The texts a loading screen was given.
class RecordingLoadingScreen final : public ILoadingScreen {
public:
    void SetEnabled(bool value) override { enabled = value; }
    bool Enabled() const override { return enabled; }
    // Keeps every text in the order it arrived, so a test can tell whether the check spoke to the
    // loading screen at all. The progress and step calls below are accepted and dropped.
    void SetText(std::string text) override { texts.push_back(std::move(text)); }
    void SetProgress(float) override {}
    void InitialiseSteps(int, int) override {}
    void NextStep() override {}
    void NextSubStep() override {}
    bool enabled = false;
    std::vector<std::string> texts;
};

// Gives each test a private home folder and its own process-wide settings, saved copies and login
// state, because the selector's roads reach these through shared instances. Tests add their
// packages under `home` and collect in `opened` what the selector hands over.
class ModelSelectorUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders.
        // Tests within one process share the name, so the folder is emptied before each of them.
        home = fs::temp_directory_path() / ("qzr-selector-ui-" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
        platform::StoredSettings::SetCurrent(
            std::make_shared<platform::StoredSettings>(home / "settings.json"));
        model::projects::CachedProjectManager::SetInstance(
            std::make_unique<model::projects::CachedProjectManager>(home / "ProjectCache"));
        // Drops whatever manager is registered, so no login state carries over from an earlier
        // test in the same process.
        platform::AuthenticationManager::SetInstance(nullptr);
        core::Globals::LoadedProjectPath.clear();
    }
    // The shared instances go before the folder does, since the settings and the saved copies were
    // both given paths inside it.
    void TearDown() override {
        platform::AuthenticationManager::SetInstance(nullptr);
        model::projects::CachedProjectManager::SetInstance(nullptr);
        platform::StoredSettings::SetCurrent(nullptr);
        core::Globals::LoadedProjectPath.clear();
        fs::remove_all(home);
    }
    // The demo plant written into `folder` under the test's home.
    fs::path DemoPackage(const std::string& folder) const {
        // The returned path is the package folder itself, the one that holds `Data`. Tests append
        // `Data` where they need the folder the browser accepts.
        const fs::path root = home / folder;
        qzr::testing::SamplePackage::Write(qzr::testing::SamplePlant::Build(), root);
        return root;
    }

    // The program's one application object, made by the first test that needs it.
    QApplication& application = shell::testing::App();
    fs::path home;
    // Locations handed to the open callback, in order. An empty list means no road got as far as
    // the main view; the tests' callbacks answer true, as if the view took the package.
    std::vector<std::string> opened;
};

TEST_F(ModelSelectorUiTest, ABlankPathAsksForOneAndChangesNothingElse) {
    StartScreen start(
        [&](const std::string& url) {
            opened.push_back(url);
            return true;
        },
        platform::RegisteredRequestHandlers(), testing::StartScreenServices());
    start.show();
    auto* input = start.findChild<QLineEdit*>("PathInput");
    // Spaces rather than an empty text, so the test also covers a path that is blank without
    // having zero length.
    input->setText("   ");
    QTest::keyClick(input, Qt::Key_Return);
    // Read straight after the key press with no wait, so the refusal has to happen while the key
    // is being handled and not in a road that runs later.
    EXPECT_EQ(start.findChild<QLabel*>("StatusText")->text().toStdString(),
              shell::ScriptLocalization::UIScripts_ModelSelection_ModelSelector::TXT_PleaseFillInAPath());
    EXPECT_TRUE(input->isEnabled());
    EXPECT_TRUE(start.findChild<QPushButton*>("LoadOnlineButton")->isEnabled());
    EXPECT_FALSE(start.Selector()->IsBusy());
    EXPECT_TRUE(opened.empty());
}

// While it shows, the start screen steps the executor it is handed (the run's), not one made later, and
// makes none of its own.
TEST_F(ModelSelectorUiTest, TheScreenStepsTheExecutorItIsHanded) {
    // Declared before the screen so that it outlives it; the service below hands out a pointer to
    // this local.
    core::ExecutionController run;
    ModelSelectorServices services = testing::StartScreenServices();
    services.Executor = [&run] { return &run; };
    // Exists only to be the newer of the two controllers. A lookup that took the latest one would
    // return this and fail the comparison below.
    core::ExecutionController later;
    StartScreen start([](const std::string&) { return false; }, platform::RegisteredRequestHandlers(),
                      std::move(services));
    EXPECT_EQ(start.Selector()->Executor(), &run);
    start.show();
    const auto job = std::make_shared<qzr::testing::OneStepJob>();
    // The test never steps `run` itself. The job can be stepped only if the shown screen drives
    // this controller while qWaitFor processes events.
    run.EnqueueJob(job);
    EXPECT_TRUE(QTest::qWaitFor([&] { return job->Stepped; }, 30000));
}

// A folder typed on the start screen that holds no package: the status line says why, and a box names the
// folder and the cause; the screen stays ready for another path.
TEST_F(ModelSelectorUiTest, ATypedFolderThatIsNoPackageIsNamedInABoxWithTheCause) {
    RecordingLoadingScreen loading;
    ModelSelectorServices services = testing::StartScreenServices();
    services.LoadingScreen = [&loading] { return &loading; };
    StartScreen start(
        [&](const std::string& url) {
            opened.push_back(url);
            return true;
        },
        platform::RegisteredRequestHandlers(), services);
    start.show();
    const fs::path folder = home / "not a package";
    // The folder exists but is empty, so the failure comes from the missing package contents and
    // not from a path that cannot be found.
    fs::create_directories(folder);
    auto* input = start.findChild<QLineEdit*>("PathInput");
    input->setText(QString::fromStdString(folder.string()));
    QTest::keyClick(input, Qt::Key_Return);
    QMessageBox* box = nullptr;
    // The assignment inside the condition is intended: each round searches the screen's children
    // again, a null result keeps waiting, and the found box stays in `box` for the checks that
    // follow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = start.findChild<QMessageBox*>("ErrorBox")); }, 30000));
    EXPECT_TRUE(box->text().contains(QString::fromStdString(folder.string()))) << box->text().toStdString();
    EXPECT_TRUE(box->text().contains("projectInfo.bytes")) << box->text().toStdString();
    EXPECT_FALSE(start.findChild<QLabel*>("StatusText")->text().isEmpty());
    // The box can appear while the road is still finishing, so the wait for the idle state comes
    // before the check that nothing was opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !start.Selector()->IsBusy(); }, 30000));
    EXPECT_TRUE(opened.empty());
    // The check's messages go to the loading screen the screen was handed.
    EXPECT_FALSE(loading.texts.empty());
    // The click may delete the box, which would leave `box` dangling. The QPointer becomes null in
    // that case, so a deleted box and a hidden one both count as closed.
    const QPointer<QMessageBox> answered(box);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(answered.isNull() || !answered->isVisible());
    EXPECT_TRUE(input->isEnabled());
}

TEST_F(ModelSelectorUiTest, TheBrowserChoosesAPackagesDataFolderAndLoadsThePackage) {
    const fs::path package = DemoPackage("plant");
    // A folder with the right name but no project info in it, which must not be selectable.
    fs::create_directories(home / "empty" / "Data");
    // The upper-case extension shows that case does not matter, and the contents that are no
    // archive show that the file is judged by its name alone.
    std::ofstream(home / "archive.ZIP") << "not read";
    std::ofstream(home / "notes.txt") << "text";
    struct Case {
        fs::path path;
        ModelSelector::Validation expected;
    };
    // Visible is the answer for everything that cannot be chosen, including a path that does not
    // exist. The package folder is Visible too: the user enters it and picks the `Data` folder
    // inside.
    for (const Case& c : {Case{package / "Data", ModelSelector::Validation::Selectable},
                          Case{home / "empty" / "Data", ModelSelector::Validation::Visible},
                          Case{package, ModelSelector::Validation::Visible},
                          Case{home / "archive.ZIP", ModelSelector::Validation::Selectable},
                          Case{home / "notes.txt", ModelSelector::Validation::Visible},
                          Case{home / "missing", ModelSelector::Validation::Visible}}) {
        EXPECT_EQ(ModelSelector::ValidModel(c.path.string()), c.expected) << c.path;
    }

    StartScreen start(
        [&](const std::string& url) {
            opened.push_back(url);
            return true;
        },
        platform::RegisteredRequestHandlers(), testing::StartScreenServices());
    start.show();
    QTest::mouseClick(start.findChild<QPushButton*>("BrowseButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return start.Selector()->Browser() != nullptr; }, 30000));
    shell::FileBrowser* browser = start.Selector()->Browser();
    EXPECT_TRUE(browser->window->isVisible());
    EXPECT_TRUE(
        shell::testing::DrawsSomething(browser->widget()->grab().toImage(), browser->window->geometry()));
    // A package's Data folder is a choice, a folder above it is entered.
    browser->GotoDirectory(package.string());
    const auto data = browser->fileContent->findItems("Data", Qt::MatchExactly);
    // Must stop the test on failure, because `data[0]` is read in the next statement.
    ASSERT_EQ(data.size(), 1);
    // The click goes to the viewport because item views take their mouse events there, and
    // visualItemRect answers in viewport coordinates.
    QTest::mouseClick(browser->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                      browser->fileContent->visualItemRect(data[0]).center());
    EXPECT_EQ(browser->FilenameInput->text(), "Data");
    EXPECT_TRUE(browser->SelectButton->isEnabled());
    QTest::mouseClick(browser->cancelButton, Qt::LeftButton);
    // Cancelling clears the browser at once, without a wait. The `browser` pointer taken earlier
    // is not used after this point.
    EXPECT_EQ(start.Selector()->Browser(), nullptr);

    // An archive starts nothing; the Data folder opens the package above it.
    start.Selector()->LoadChosenPath((home / "archive.ZIP").string());
    // The busy state is read directly after the call, so a road started for the archive would show
    // here.
    EXPECT_FALSE(start.Selector()->IsBusy());
    start.Selector()->LoadChosenPath((package / "Data").string());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 30000));
    // The callback gets the package folder in its download form, not the chosen `Data` folder, so
    // the step up to the parent and the conversion are both checked.
    EXPECT_EQ(opened.front(), model::projects::ProjectCacheLoader::ConvertToDownloadUrl(package.string()));
    EXPECT_FALSE(start.Selector()->IsBusy()) << "the controls come back once the road ends";
}

// Uses a path that was never created, and checks that the failure reaches the box while the status
// text stays untouched.
TEST_F(ModelSelectorUiTest, ALoadFromOutsideTellsOnlyItsErrorsInABox) {
    StartScreen start(
        [&](const std::string& url) {
            opened.push_back(url);
            return true;
        },
        platform::RegisteredRequestHandlers(), testing::StartScreenServices());
    start.show();
    auto* status = start.findChild<QLabel*>("StatusText");
    start.Selector()->LoadInitialModel((home / "nowhere").string());
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = start.findChild<QMessageBox*>("ErrorBox")); }, 30000));
    EXPECT_FALSE(box->text().isEmpty());
    EXPECT_TRUE(status->text().isEmpty()) << "no message reached the status text";
    EXPECT_TRUE(opened.empty());
    // The loaded path is read only after the road has ended, because the box can already be
    // showing while the road still has clean-up to do.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !start.Selector()->IsBusy(); }, 30000));
    EXPECT_TRUE(core::Globals::LoadedProjectPath.empty()) << "a failed load leaves no loaded path";
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
}

TEST_F(ModelSelectorUiTest, AForcedLoadOpensAPackageAndAPackageNotSavedHasNoLocalCopy) {
    const fs::path package = DemoPackage("forced");
    // The selector is given the plain folder path, while the open callback is expected to receive
    // this converted form.
    const std::string url = model::projects::ProjectCacheLoader::ConvertToDownloadUrl(package.string());
    StartScreen start(
        [&](const std::string& opening) {
            opened.push_back(opening);
            return true;
        },
        platform::RegisteredRequestHandlers(), testing::StartScreenServices());
    ModelSelector& selector = *start.Selector();

    // Needed beside `local`: a null pointer is both the starting value and the expected answer, so
    // only this flag tells that the callback has run.
    bool reported = false;
    std::shared_ptr<model::ProjectInfoRepository> local;
    core::ExecutionController::StartRoutine(selector.CheckForLocalModel(
        package.string(), [&](std::shared_ptr<model::ProjectInfoRepository> info) {
            reported = true;
            local = std::move(info);
        }));
    start.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported; }, 30000));
    EXPECT_EQ(local, nullptr) << "a package that is not saved on the device has no local copy";

    core::ExecutionController::StartRoutine(selector.ForceLoadModel(package.string()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 30000));
    // Comparing the whole list proves that the package opened exactly once, and that the earlier
    // check for a local copy opened nothing.
    EXPECT_EQ(opened, std::vector<std::string>{url});
    EXPECT_TRUE(start.findChild<QLabel*>("StatusText")->text().isEmpty())
        << "the screen's status is not used";
}

// Writes a picture of `size` in `format` ("PNG" or "JPG") to `path`.
void WritePicture(const fs::path& path, QSize size, const char* format) {
    QImage picture(size, QImage::Format_RGB32);
    // One flat colour is enough, since the tests tell pictures apart by their size.
    picture.fill(QColor(30, 120, 200));
    // The format is passed explicitly, so it does not depend on the file's extension. A failed
    // assertion here leaves only this helper; the calling test carries on.
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string()), format));
}

// Walks through the picture files a package may carry and checks which one is shown, then that the
// road stays parked until the user continues or cancels. The different picture sizes identify the
// file that was used.
TEST_F(ModelSelectorUiTest, AProjectMessageWaitsForTheUserBeforeThePackageOpens) {
    const fs::path package = DemoPackage("message");
    const fs::path data = package / "Data";
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QSize shown;  // empty: no message
        // Whether one image load error is expected in the log; when false, there must be none.
        bool logged;
    };
    // The order matters, because each case starts from the files the previous one left. The second
    // case overwrites the PNG with a valid signature followed by junk and relies on the 80 by 20
    // JPG from the first, so that JPG is shown and one error is logged.
    const std::vector<Case> cases = {
        {"png before jpg",
         [&] {
             WritePicture(data / "projectMessage.png", {64, 48}, "PNG");
             WritePicture(data / "projectMessage.jpg", {80, 20}, "JPG");
         },
         {64, 48},
         false},
        {"a corrupt png, then the jpg",
         [&] { std::ofstream(data / "projectMessage.png", std::ios::binary) << "\x89PNG\r\n\x1a\nbroken"; },
         {80, 20},
         true},
        {"an empty png and no jpg: the jpeg spelling",
         [&] {
             // Opening with trunc leaves a file of zero bytes. It counts as no picture and not as
             // a broken one, which is why this case expects no logged error.
             std::ofstream(data / "projectMessage.png", std::ios::trunc);
             // With the JPG still present the `.jpeg` spelling would not be put to the test.
             fs::remove(data / "projectMessage.jpg");
             WritePicture(data / "projectMessage.jpeg", {30, 40}, "JPG");
         },
         {30, 40},
         false},
        {"no picture at all",
         [&] {
             // The JPG is already gone since the previous case, so removing these two leaves the
             // package without any message picture.
             fs::remove(data / "projectMessage.png");
             fs::remove(data / "projectMessage.jpeg");
         },
         {},
         false},
    };
    // Runs the whole list twice, first continuing and then cancelling. The case without a picture
    // has nothing to answer and opens the package in both rounds.
    for (const bool cancel : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (cancel ? ", cancelled" : ", continued"));
            c.prepare();
            // The list belongs to the fixture, so without this an opening from the previous pass
            // would end the waits below too early.
            opened.clear();
            // A new capture for each pass, so the error count below starts at zero.
            qzr::testing::ScopedLogCapture log;
            // A new screen for each pass starts without an overlay, so one left from an earlier
            // case cannot satisfy the wait.
            StartScreen start(
                [&](const std::string& url) {
                    opened.push_back(url);
                    return true;
                },
                platform::RegisteredRequestHandlers(), testing::StartScreenServices());
            start.resize(800, 600);
            start.show();
            start.Selector()->TryLoadModel(package.string());
            // A default QSize has a width and height of -1 and counts as empty, which marks the
            // case without a message.
            if (c.shown.isEmpty()) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 30000));
                // The overlay may or may not have been made by now; what matters is that the user
                // never has to answer it.
                const ProjectMessageOverlay* overlay = start.Selector()->MessageOverlay();
                EXPECT_TRUE(overlay == nullptr || !overlay->isVisible());
                continue;
            }
            ProjectMessageOverlay* overlay = nullptr;
            // Being made is not enough, as the overlay can exist before it is shown, so the wait
            // also asks for visibility.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return (overlay = start.Selector()->MessageOverlay()) != nullptr && overlay->isVisible();
                },
                30000));
            EXPECT_EQ(overlay->geometry(), start.rect()) << "the overlay covers the whole screen";
            // The size names the file: 64 by 48 is the PNG, 80 by 20 the JPG and 30 by 40 the JPEG
            // spelling.
            EXPECT_EQ(overlay->ProjectMessageContainer->pixmap().size(), c.shown);
            EXPECT_EQ(log->Count(core::LogLevel::Error, "Load Image failed with file at "), c.logged ? 1 : 0);
            if (c.logged) {
                EXPECT_TRUE(log->Contains("projectMessage.png"));
            }
            // The package waits for the user.
            QTest::qWait(200);
            // The pause above let the event loop run, so an empty list together with the busy
            // state shows a road that is waiting and not one that has ended.
            EXPECT_TRUE(opened.empty());
            EXPECT_TRUE(start.Selector()->IsBusy());
            QTest::mouseClick(cancel ? overlay->CancelButton : overlay->ContinueButton, Qt::LeftButton);
            // Waits for the idle state and not for an opening, because a cancelled load never adds
            // to `opened`.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !start.Selector()->IsBusy(); }, 30000));
            EXPECT_FALSE(overlay->isVisible());
            EXPECT_EQ(opened.size(), cancel ? 0U : 1U);
            if (cancel) {
                // Nothing in this loop resets the path between passes, so the cancelled road has
                // to leave it empty itself.
                EXPECT_TRUE(core::Globals::LoadedProjectPath.empty()) << "a cancelled load leaves no path";
            }
        }
        // The pictures again for the second round.
        WritePicture(data / "projectMessage.png", {64, 48}, "PNG");
    }
}

TEST_F(ModelSelectorUiTest, AServedPackageShowsItsPngMessageWithoutAskingForTheJpeg) {
    // The test needs a real web server, so it is skipped and not failed on a machine without one.
    if (!qzr::testing::NginxServer::Available()) {
        GTEST_SKIP() << "nginx is not installed";
    }
    qzr::testing::NginxServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    // Written below the server's root, so the package is reachable at `/plant` under the base
    // address.
    qzr::testing::SamplePackage::Write(qzr::testing::SamplePlant::Build(), server.Root() / "plant");
    WritePicture(server.Root() / "plant/Data/projectMessage.png", {64, 48}, "PNG");
    // The JPG really is on the server, so its absence from the log means it was not requested, not
    // that there was nothing to find.
    WritePicture(server.Root() / "plant/Data/projectMessage.jpg", {80, 20}, "JPG");
    StartScreen start(
        [&](const std::string& url) {
            opened.push_back(url);
            return true;
        },
        platform::RegisteredRequestHandlers(), testing::StartScreenServices());
    start.show();
    start.Selector()->TryLoadModel(server.BaseUrl() + "/plant");
    ProjectMessageOverlay* overlay = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (overlay = start.Selector()->MessageOverlay()) != nullptr && overlay->isVisible(); },
        30000));
    EXPECT_EQ(overlay->ProjectMessageContainer->pixmap().size(), QSize(64, 48));
    // The log entry can arrive later than the picture itself. Waiting for the PNG's entry first
    // makes the missing JPG entry meaningful.
    const std::string log = server.WaitForLog("/plant/Data/projectMessage.png");
    EXPECT_EQ(log.find("projectMessage.jpg"), std::string::npos) << log;
    QTest::mouseClick(overlay->ContinueButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 30000));
    EXPECT_EQ(opened.front(),
              model::projects::ProjectCacheLoader::ConvertToDownloadUrl(server.BaseUrl() + "/plant"));
    // The log is read again after the package has opened, which also catches a request for the JPG
    // made after the user continued.
    EXPECT_EQ(server.ReadLog().find("projectMessage.jpg"), std::string::npos);
}

}  // namespace
}  // namespace qzr::shell
