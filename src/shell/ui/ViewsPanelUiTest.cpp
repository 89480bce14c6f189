/*
 * Drives the views panel and the configuration file commands through real widgets, with a fake
 * settings controller that records what it is told. The fixture gives each test its own folder,
 * stored settings file and file chooser, and takes the shared registrations back afterwards. Tests
 * click or type, let the host run frames so that the interface catches up, then compare the
 * widgets, the fake's records and the files on disk. File work does not finish within the call
 * that starts it, so those tests pump frames until the result shows or the tries run out.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "platform/PlatformInstaller.h"
#include "platform/download/FileDownloader.h"
#include "platform/settings/MiscDataRepository.h"
#include "platform/settings/StoredSettings.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/InputBoxManager.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/ViewsPanel.h"

namespace qzr::shell {
namespace {

namespace fs = std::filesystem;
using testing::ShellHost;

// Answers its callbacks before the call returns, so a test sees the effect of a click at once. The
// public fields are both the input a test sets up and the record it checks.
class FakeSettings final : public ISettingsController {
public:
    std::vector<std::string> GetViewList() const override { return views; }
    std::optional<std::string> GetActiveViewName() const override { return active; }
    std::string GetDefaultViewName() const override { return "View 1"; }
    void ChangeView(const std::string& viewName, std::function<void()> done) override {
        active = viewName;
        done();
    }
    void NewView(const std::string& defaultViewName, std::function<void()> done) override {
        views.push_back(defaultViewName);
        done();
    }
    // Only records the request: `views` and `active` keep the old name, so a test must look at
    // `renamed` and not at the list.
    void RenameView(const std::string& viewName, const std::string& newName) override {
        renamed.emplace_back(viewName, newName);
    }
    void DeleteView(const std::string& viewName) override { deleted.push_back(viewName); }
    void SetDefaultViewToCurrent() override { ++defaultSet; }
    void GetCurrentConfigText(const ConfigAreaSettings& areas,
                              std::function<void(std::string)> done) override {
        savedAreas = areas;
        done(R"({"ConfigVersion": 3})");
    }
    // The mere presence of "ConfigVersion" makes a text a configuration, and the answer is then
    // the Views area whatever else the text holds. The text "not a configuration" lacks that key
    // and gives nullopt, which is how the junk file gets refused.
    std::optional<ConfigAreaSettings> AreasOf(const std::string& text) const override {
        if (text.find("ConfigVersion") == std::string::npos) {
            return std::nullopt;
        }
        ConfigAreaSettings areas;
        areas.Set(ConfigAreas::Views, true);
        return areas;
    }
    void AskSaveAreas(std::function<void(ConfigAreaSettings)> chosen) override { chosen({}); }
    // Accepts the offered areas unchanged and chooses to replace. LoadSettings below expects
    // exactly this answer, so the two must be changed together.
    void AskLoadAreas(const ConfigAreaSettings& offered,
                      std::function<void(ConfigAreaSettings, bool)> chosen) override {
        ++asked;
        chosen(offered, true);
    }
    void LoadSettings(const std::string& text, bool replace, const ConfigAreaSettings& areas, SettingsSource,
                      std::function<void(std::optional<std::string>)> finished) override {
        loaded.push_back(text);
        EXPECT_TRUE(replace);
        EXPECT_TRUE(areas.Has(ConfigAreas::Views));
        finished(loadError);
    }

    std::vector<std::string> views;
    std::optional<std::string> active;
    std::vector<std::pair<std::string, std::string>> renamed;
    std::vector<std::string> deleted;
    std::vector<std::string> loaded;
    std::optional<std::string> loadError;
    std::optional<ConfigAreaSettings> savedAreas;
    int defaultSet = 0;
    int asked = 0;
};

// Owns the objects that the tests register globally or hand out by weak pointer or callback, so
// they stay alive for the whole test body.
class ViewsPanelUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. The folder is removed
        // before it is created because a run that ended early with the same id may have left files
        // in it.
        root = fs::temp_directory_path() / ("qzr_views_panel_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        platform::StoredSettings::SetCurrent(
            std::make_shared<platform::StoredSettings>(root / "settings.json"));
        platform::MiscDataRepository::SetLastFileBrowserPath(root.string());
        // A shell made by an earlier test of the program leaves its chooser registered.
        core::InstanceLocator::UnregisterInstance<FileChooserManager>(
            core::InstanceLocator::Resolve<FileChooserManager>());
        core::InstanceLocator::RegisterInstance<FileChooserManager>(chooser, false);
        core::InstanceLocator::RegisterInstance<platform::IFileDownloaderFactory>(downloads, false);
    }
    // Runs while the fixture's members still exist, so the pointers used to unregister are valid
    // and the next test does not meet this test's chooser or download factory.
    void TearDown() override {
        core::InstanceLocator::UnregisterInstance<platform::IFileDownloaderFactory>(downloads.get());
        core::InstanceLocator::UnregisterInstance<FileChooserManager>(chooser.get());
        platform::StoredSettings::SetCurrent(nullptr);
        fs::remove_all(root);
    }
    std::vector<std::pair<std::string, bool>> Entries(ViewsViewController& panel) {
        std::vector<std::pair<std::string, bool>> entries;
        for (const auto& item : panel.Items()) {
            entries.emplace_back(item->Name(), item->Selected());
        }
        return entries;
    }
    // Types the name into the open chooser and chooses it.
    void Choose(ShellHost& host, const std::string& folder, const std::string& name) {
        // A failed assertion here returns from this helper only; the calling test goes on.
        FileBrowser* browser = chooser->CurrentFileBrowser();
        ASSERT_NE(browser, nullptr);
        browser->GotoDirectory(folder);
        browser->FilenameInput->setText(QString::fromStdString(name));
        browser->SelectButtonClicked();
        host.Frame();
    }
    // The chooser the configuration file commands are handed.
    std::function<FileChooserManager*()> Files() {
        return [this] { return chooser.get(); };
    }
    // Gives up after 300 rounds, each with one frame and a 5 ms wait that lets Qt handle events,
    // so at least about 1.5 s. The condition is evaluated once more for the result, so it must be
    // cheap and free of side effects.
    template <typename Condition>
    bool RunUntil(ShellHost& host, Condition condition) {
        for (int i = 0; i < 300 && !condition(); ++i) {
            host.Frame(0.02);
            QTest::qWait(5);
        }
        return condition();
    }

    fs::path root;
    // The file commands keep only a weak pointer to the settings, so this owner is what keeps them
    // reachable until a chosen file has been handled.
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    std::shared_ptr<FileChooserManager> chooser = std::make_shared<FileChooserManager>();
    std::shared_ptr<platform::IFileDownloaderFactory> downloads =
        std::make_shared<platform::FileDownloaderFactory>(platform::RegisteredRequestHandlers(), nullptr,
                                                          nullptr);
};

TEST_F(ViewsPanelUiTest, TheListMarksTheActiveViewIgnoringCaseAndTheButtonsChangeViews) {
    ShellHost host(800, 600);
    // "A" and "a" differ only in case, so with "A" active both are marked and "b" is not. The
    // unsorted order also shows that the list keeps the controller's order.
    settings->views = {"b", "A", "a"};
    settings->active = "A";
    auto* side = new QWidget(host.canvas);
    new QVBoxLayout(side);
    side->setGeometry(0, 0, 300, 400);
    side->show();
    auto* panel =
        engine::SceneObject::Create("Views", nullptr)->AddComponent<ViewsViewController>(side, settings);
    host.Frame();
    EXPECT_EQ(Entries(*panel),
              (std::vector<std::pair<std::string, bool>>{{"b", false}, {"A", true}, {"a", true}}));
    EXPECT_TRUE(testing::DrawsSomething(host.Grab(), side->geometry()));

    // A tap applies the view and the list follows.
    QTest::mouseClick(panel->Items()[0]->NameElement, Qt::LeftButton);
    EXPECT_EQ(settings->active, "b");
    EXPECT_EQ(Entries(*panel)[0], std::make_pair(std::string("b"), true));

    // Rename shows the active name in the message and the field; Cancel leaves it.
    settings->active = "Plant";
    QTest::mouseClick(panel->RenameButton, Qt::LeftButton);
    host.Frame();
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "(current view: Plant)"));
    auto* field = host.window->findChild<QLineEdit*>("InputField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Plant");
    QTest::mouseClick(host.window->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
    host.Frame();
    EXPECT_TRUE(settings->renamed.empty());
    QTest::mouseClick(panel->RenameButton, Qt::LeftButton);
    host.Frame();
    // Looked up again because the earlier pointer belongs to the prompt that was cancelled.
    field = host.window->findChild<QLineEdit*>("InputField");
    field->setText("North");
    QTest::keyClick(field, Qt::Key_Return);
    host.Frame();
    EXPECT_EQ(settings->renamed, (std::vector<std::pair<std::string, std::string>>{{"Plant", "North"}}));

    // Remove without an active view only rebuilds the list.
    settings->active.reset();
    QTest::mouseClick(panel->RemoveButton, Qt::LeftButton);
    EXPECT_TRUE(settings->deleted.empty());
    // No name is asked for: the default name "View 1" goes to NewView, which appends it, so it is
    // the last item.
    QTest::mouseClick(panel->CreateButton, Qt::LeftButton);
    EXPECT_EQ(panel->Items().back()->Name(), "View 1");
}

TEST_F(ViewsPanelUiTest, ASavedConfigurationIsWrittenAndAFailedSaveIsShown) {
    ShellHost host(900, 640);
    ConfigAreaSettings areas;
    areas.Set(ConfigAreas::Views, true);
    // The controller is a temporary that is gone once SaveConfig returns, before a file is chosen.
    // The pending save therefore must not depend on it.
    SettingsViewController(settings, Files(), [&] {
        return &host.executor;
    }).SaveConfig(areas, testing::MessageBoxes());
    EXPECT_EQ(settings->defaultSet, 0) << "the current view is not chosen";
    host.Frame();
    // Typed without an extension; the file is expected as "plant.qzr", so the save adds it.
    Choose(host, root.string(), "plant");
    ASSERT_TRUE(RunUntil(host, [&] { return fs::exists(root / "plant.qzr"); }));
    std::stringstream written;
    // The temporary stream lives to the end of this statement, long enough for its buffer to be
    // copied.
    written << std::ifstream(root / "plant.qzr").rdbuf();
    EXPECT_EQ(written.str(), R"({"ConfigVersion": 3})");
    EXPECT_FALSE(testing::ShowsText(host.window.get(), "The file cannot be saved."));

    // A folder nobody may write into (not even this test's user) makes the save fail: the user is told.
    areas.Set(ConfigAreas::CurrentViewSettings, true);
    SettingsViewController(settings, Files(), [&] {
        return &host.executor;
    }).SaveConfig(areas, testing::MessageBoxes());
    // Checked before a file is chosen: the current view becomes the default as soon as the save
    // starts, and only when the CurrentViewSettings area is included. With Views alone the count
    // above stayed 0.
    EXPECT_EQ(settings->defaultSet, 1);
    host.Frame();
    Choose(host, "/proc", "plant");
    EXPECT_TRUE(
        RunUntil(host, [&] { return testing::ShowsText(host.window.get(), "The file cannot be saved."); }));
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "/proc/plant.qzr"));
}

TEST_F(ViewsPanelUiTest, ALoadedFileIsAskedForItsAreasAndAFileThatIsNoConfigurationStops) {
    ShellHost host(900, 640);
    // Each temporary stream closes at the end of its statement, so the contents are on disk before
    // the load reads them.
    std::ofstream(root / "good.qzr") << R"({"ConfigVersion": 3, "Views": []})";
    std::ofstream(root / "junk.qzr") << "not a configuration";

    SettingsViewController(settings, Files(), [&] {
        return &host.executor;
    }).LoadConfig(testing::MessageBoxes());
    host.Frame();
    Choose(host, root.string(), "junk.qzr");
    ASSERT_TRUE(
        RunUntil(host, [&] { return testing::ShowsText(host.window.get(), "The file cannot be opened."); }));
    // The text is judged before the user is asked for areas, so a junk file leads to neither a
    // question nor a load.
    EXPECT_EQ(settings->asked, 0);
    EXPECT_TRUE(settings->loaded.empty());

    SettingsViewController(settings, Files(), [&] {
        return &host.executor;
    }).LoadConfig(testing::MessageBoxes());
    host.Frame();
    Choose(host, root.string(), "good.qzr");
    ASSERT_TRUE(RunUntil(host, [&] { return !settings->loaded.empty(); }));
    EXPECT_EQ(settings->asked, 1);
    // The file's text reaches the settings unchanged, not rebuilt from the areas.
    EXPECT_EQ(settings->loaded[0], R"({"ConfigVersion": 3, "Views": []})");
}

}  // namespace
}  // namespace qzr::shell
