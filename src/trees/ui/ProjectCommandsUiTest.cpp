#include "trees/ui/ProjectCommands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScreenCanvas.h"
#include "platform/settings/MiscDataRepository.h"
#include "platform/settings/StoredSettings.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "testing/core/CapturingLogger.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/TreesInstaller.h"

namespace qzr::trees {
namespace {

TEST(ProjectCommandsTest, CtrlSSavesTheTreeAndCtrlOOpensItAgain) {
    int argc = 1;
    char name[] = "qzr_app_ui_tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    const auto dir =
        std::filesystem::temp_directory_path() / ("qzr_project_commands_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string chosen = (dir / "work").string();

    auto installation = trees::InstallTrees();
    auto& manager = *installation.Trees;
    auto folder =
        manager.AddNewObject(manager.DocumentRoot(), trees::ObjectTypes::Folder, std::string("Area"));

    // The commands ask through the shell's file chooser, which opens on the window's screen canvas.
    engine::Scene scene;
    platform::StoredSettings::SetCurrent(std::make_shared<platform::StoredSettings>(dir / "settings.json"));
    platform::MiscDataRepository::SetLastFileBrowserPath(dir.string());
    // (A shell made by an earlier test of the program leaves its chooser registered.)
    std::shared_ptr<shell::FileChooserManager> own;
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    if (files == nullptr) {
        own = std::make_shared<shell::FileChooserManager>();
        core::InstanceLocator::RegisterInstance<shell::FileChooserManager>(own, false);
        files = own.get();
    }
    QMainWindow window;
    auto* canvas = new engine::ScreenCanvas(&window);
    window.setCentralWidget(canvas);
    InstallProjectCommands(&window);
    window.resize(900, 640);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    shell::FileBrowser* browser = files->CurrentFileBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->saveFile);
    EXPECT_EQ(browser->currentPath, dir.string());
    EXPECT_EQ(browser->TypeSelector().FileTypeDropDown->currentText(), "*.qzrf");
    QTest::keyClicks(browser->FilenameInput, "work");  // the extension is added
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    ASSERT_TRUE(std::filesystem::exists(chosen + ".qzrf"));
    EXPECT_FALSE(folder->HasPendingChanges());
    EXPECT_FALSE(files->IsOpen());

    manager.RemoveObject(folder);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    browser = files->CurrentFileBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(browser->saveFile);
    // Only what a load can read is offered: here, with the tree's own kinds installed, project files.
    QStringList offered;
    for (int i = 0; i < browser->TypeSelector().FileTypeDropDown->count(); ++i) {
        offered << browser->TypeSelector().FileTypeDropDown->itemText(i);
    }
    EXPECT_FALSE(offered.contains("*.json")) << offered.join(",").toStdString();
    EXPECT_FALSE(offered.contains("*.xlsx")) << offered.join(",").toStdString();
    EXPECT_FALSE(offered.contains("*.qzrmk")) << offered.join(",").toStdString();
    EXPECT_TRUE(offered.contains("*.qzrf")) << offered.join(",").toStdString();
    const auto items = browser->fileContent->findItems("work.qzrf", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    QTest::mouseClick(browser->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                      browser->fileContent->visualItemRect(items[0]).center());
    QTest::mouseClick(browser->SelectButton, Qt::LeftButton);
    ASSERT_EQ(manager.DocumentRoot()->Children().size(), 1u);
    EXPECT_EQ(manager.DocumentRoot()->Children()[0]->Name(), "Area");

    // A save that fails says so in the project's own words, with the cause: here a tree nested deeper
    // than a project can be opened again.
    // (What the message box shows is logged as well; an earlier test of the program may have left its own
    // message boxes registered.)
    testing::ScopedLogCapture log;
    trees::ObjectPtr at = manager.DocumentRoot();
    for (int level = 0; level <= trees::SaveLoadManager::MaxNestingDepth(); ++level) {
        at = manager.AddNewObject(at, trees::ObjectTypes::Folder, "level " + std::to_string(level));
    }
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    browser = files->CurrentFileBrowser();
    ASSERT_NE(browser, nullptr);
    // The project opened last is offered; another name is typed over it.
    EXPECT_EQ(browser->FilenameInput->text().toStdString(), "work.qzrf");
    browser->FilenameInput->clear();
    QTest::keyClicks(browser->FilenameInput, "deep");
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    EXPECT_FALSE(std::filesystem::exists(dir / "deep.qzrf"));
    const auto errors = log->Texts(core::LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_TRUE(errors[0].starts_with("The project could not be saved: ")) << errors[0];
    EXPECT_NE(errors[0].find("deep.qzrf"), std::string::npos) << errors[0];

    if (own) {
        core::InstanceLocator::UnregisterInstance<shell::FileChooserManager>(own.get());
    }
    platform::StoredSettings::SetCurrent(nullptr);
    installation.Uninstall();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qzr::trees
