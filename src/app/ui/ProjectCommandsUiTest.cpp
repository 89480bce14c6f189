/*
 * Checks the round trip through a project file on disk, with real key presses on a shown window
 * and a chooser that answers at once instead of a dialog.
 */
#include "app/ui/ProjectCommands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <filesystem>
#include <string>

#include "core/services/InstanceLocator.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/TreesInstaller.h"

namespace qzr::app {
namespace {

TEST(ProjectCommandsTest, CtrlSSavesTheTreeAndCtrlOOpensItAgain) {
    // QApplication keeps references to argc and argv, so both must stay in scope as long as it
    // does.
    int argc = 1;
    char name[] = "qzr_app_ui_tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    const auto dir =
        std::filesystem::temp_directory_path() / ("qzr_project_commands_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string chosen = (dir / "work").string();  // the extension is added

    auto installation = trees::InstallTrees();
    auto& manager = *installation.Trees;
    auto folder =
        manager.AddNewObject(manager.DocumentRoot(), trees::ObjectTypes::Folder, std::string("Area"));

    QMainWindow window;
    std::vector<std::string> asked;
    InstallProjectCommands(&window, [&](QWidget*, bool save, const std::string& extensions) {
        asked.push_back((save ? "save " : "open ") + extensions);
        return std::optional<std::string>(save ? chosen : chosen + ".qzrf");
    });
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    // Window shortcuts fire only in the active window; keys sent earlier could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(std::filesystem::exists(chosen + ".qzrf"));
    // A successful save also clears the folder's mark of pending changes.
    EXPECT_FALSE(folder->HasPendingChanges());

    // With the folder removed, the single child found after opening must come from the file.
    manager.RemoveObject(folder);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(manager.DocumentRoot()->Children().size(), 1u);
    EXPECT_EQ(manager.DocumentRoot()->Children()[0]->Name(), "Area");
    EXPECT_EQ(asked,
              (std::vector<std::string>{"save qzrf", "open qzrf|qzrip|json|xlsx|qzrmk|qzrsk|qzrsp|qzrac"}));

    installation.Uninstall();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qzr::app
