// The 3D sketches as parts of the project, as a user meets them in the main window: a sketch made from the
// side menu appears in the object tree, a project save keeps it with its items, and closing the program
// asks while it holds unsaved items; a sketch file opened while its sketch is open comes in a tab of its
// own name, with the sketch menu beside it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "platform/settings/MiscDataRepository.h"
#include "shared/containers/FeatureTypes.h"
#include "shell/ILoadingScreen.h"
#include "shell/Texts.h"
#include "shell/ui/CloseMessageManager.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/TabButtonController.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"
#include "sketches/ui/SketchObject.h"
#include "sketches/ui/SketchViewsController.h"
#include "testing/base/RunCommand.h"
#include "trees/TreeManager.h"
#include "trees/ui/ObjectsTreeView.h"
#include "trees/ui/TreePanelController.h"

namespace qzr::app {
namespace {

class SketchProjectUiTest : public ::testing::Test {
protected:
    void TearDown() override { shell::CloseMessageManager::SetPlatformQuit(nullptr); }

    QAbstractButton* Button(const char* name) {
        QAbstractButton* shown = nullptr;
        for (auto* button : run.Window().findChildren<QAbstractButton*>(name)) {
            if (shown == nullptr || button->isVisible()) {
                shown = button;
            }
        }
        return shown;
    }
    void Click(const char* name) {
        QAbstractButton* button = Button(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(run.RunUntil([&] { return button->isVisible() && button->isEnabled(); })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        run.Frames(2);
    }
    // The tab in front, when it is a sketch.
    std::string FrontSketch() {
        auto* tabs = shell::TabButtonController::Instance();
        if (tabs == nullptr || tabs->ActiveTab() == nullptr ||
            tabs->ActiveTab()->TabIdentifier.TabViewType != shell::TabViewType::Sketch) {
            return "";
        }
        return tabs->ActiveTab()->Text();
    }
    // General > Sketch.
    sketches::SketchViewsController* OpenSketch() {
        sketches::SketchViewsController* views = nullptr;
        EXPECT_TRUE(run.RunUntil([&] {
            return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
        }));
        if (views == nullptr) {
            return nullptr;
        }
        if (QAbstractButton* open = Button("OpenSketchMode"); open == nullptr || !open->isVisible()) {
            Click("HeaderGeneral");
        }
        Click("OpenSketchMode");
        EXPECT_TRUE(run.RunUntil([&] { return views->Current() != nullptr && FrontSketch() != ""; }));
        return views;
    }
    // The file chooser's name typed, or an existing file picked from its list.
    void Choose(const std::string& name) {
        shell::FileBrowser* browser = run.WaitForFileBrowser();
        ASSERT_NE(browser, nullptr) << name;
        const auto found = browser->fileContent->findItems(QString::fromStdString(name), Qt::MatchExactly);
        if (found.size() == 1) {
            QTest::mouseClick(browser->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                              browser->fileContent->visualItemRect(found[0]).center());
            QTest::mouseClick(browser->SelectButton, Qt::LeftButton);
        } else {
            browser->FilenameInput->clear();
            QTest::keyClicks(browser->FilenameInput, QString::fromStdString(name));
            QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
        }
        run.Frames(2);
    }
    // The rows of the object tree below the model root, by their shown text.
    QStringList TreeRows(trees::TreePanelController& panel) {
        QStringList rows;
        const auto* model = panel.TreeView->Model();
        const QModelIndex root =
            model->IndexOf(panel.TreeView->FindNode(panel.Manager()->DocumentRoot().get()));
        for (int row = 0; row < model->rowCount(root); ++row) {
            rows << model->index(row, 0, root).data(Qt::DisplayRole).toString();
        }
        return rows;
    }
    // Closes the window as a user does and answers the box that asks with `button`: the box's message,
    // "no box" when none asked.
    std::string Close(const char* button) {
        run.Window().close();
        QPushButton* answer = nullptr;
        run.RunUntil([&] {
            for (auto* shown : run.Window().findChildren<QPushButton*>(button)) {
                if (shown->isVisible()) {
                    answer = shown;
                }
            }
            return answer != nullptr || quit;
        });
        if (answer == nullptr) {
            return "no box";
        }
        QLabel* message = nullptr;
        for (QWidget* w = answer->parentWidget(); w != nullptr && message == nullptr; w = w->parentWidget()) {
            message = w->findChild<QLabel*>("Message");
        }
        const std::string text = message != nullptr ? message->text().toStdString() : "";
        QTest::mouseClick(answer, Qt::LeftButton);
        run.Frames(3);
        return text;
    }
    // The object tree's question for unsaved objects.
    static std::string Unsaved() { return shell::Localize("Tree/Labels/TXT_CloseMessage"); }

    test::SampleWindowRun run{"qzr-sketch-project-ui"};
    bool quit = false;
};

// General > Sketch and a cube: the sketch is a row of the object tree, marked unsaved, and closing the
// program asks (Cancel keeps it open); Ctrl+S writes the project with the sketch's container holding the
// cube; a pipe started then makes it unsaved again, closing asks again, and once saved too (the project's
// sketch then holds both) closing asks nothing.
TEST_F(SketchProjectUiTest, ASketchMadeFromTheMenuIsSavedWithTheProjectAndClosingAsksWhileItIsUnsaved) {
    run.WaitUntilLoaded();
    trees::TreePanelController* panel = run.ShowObjectTree();
    ASSERT_NE(panel, nullptr);
    shell::CloseMessageManager::SetPlatformQuit([this] { quit = true; });
    const int before = TreeRows(*panel).size();
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    ASSERT_TRUE(run.RunUntil([&] { return TreeRows(*panel).size() == before + 1; }))
        << TreeRows(*panel).join("|").toStdString();
    EXPECT_EQ(TreeRows(*panel).last().toStdString(), view.DisplayName + "*");
    const auto object = panel->Manager()->FindObject<sketches::SketchObject>(
        [&](const sketches::SketchObject& o) { return o.Sketch().get() == &view; });
    ASSERT_NE(object, nullptr);

    Click("SketchCreateCube");
    ASSERT_TRUE(run.RunUntil([&] { return view.ItemsController()->Items().size() == 1; }));
    EXPECT_EQ(Close("NoButton"), Unsaved()) << "unsaved sketch items; Cancel";
    EXPECT_FALSE(quit);

    platform::MiscDataRepository::SetLastFileBrowserPath(run.Root.string());
    const auto project = run.Root / "plant work.qzrf";
    const auto save = [&] {
        run.Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
        const bool again = std::filesystem::exists(project);
        QTest::keyClick(&run.Window(), Qt::Key_S, Qt::ControlModifier);
        Choose(again ? "plant work.qzrf" : "plant work");
        ASSERT_TRUE(
            run.RunUntil([&] { return std::filesystem::exists(project) && !object->HasPendingChanges(); }));
        run.Frames(2);
    };
    // The records of the project's sketch container, as Python's zip reader finds them in the nested
    // containers.
    const auto records = [&] {
        return testing::CommandOutput(
            "python3 -c 'import io,sys,zipfile\n"
            "def walk(z):\n"
            "  for n in z.namelist():\n"
            "    if n.endswith(\"content.json\"): print(z.read(n).decode())\n"
            "    elif n.startswith(\"containers/\"): walk(zipfile.ZipFile(io.BytesIO(z.read(n))))\n"
            "walk(zipfile.ZipFile(sys.argv[1]))' '" +
            project.string() + "' 2>&1");
    };
    save();
    EXPECT_EQ(TreeRows(*panel).last().toStdString(), view.DisplayName) << "saved: no mark";
    std::string content = records();
    EXPECT_NE(content.find("\"Type\": 100"), std::string::npos) << content.substr(0, 2000);
    EXPECT_EQ(content.find("\"Type\": 410"), std::string::npos) << content.substr(0, 2000);

    // A pipe started after the save: unsaved again, and saved with the project again.
    Click("SketchCreatePipingNode");
    ASSERT_TRUE(run.RunUntil([&] { return !view.Routing()->Piping().IsEmpty(); }));
    EXPECT_TRUE(object->HasPendingChanges());
    EXPECT_EQ(Close("NoButton"), Unsaved()) << "a pipe started after the save; Cancel";
    EXPECT_FALSE(quit);
    save();
    content = records();
    EXPECT_NE(content.find("\"Type\": 100"), std::string::npos) << content.substr(0, 2000);
    EXPECT_NE(content.find("\"Type\": 410"), std::string::npos) << content.substr(0, 2000);
    // Only the program's own question whether to close: Yes closes it.
    const std::string asked = Close("YesButton");
    EXPECT_NE(asked, Unsaved());
    EXPECT_NE(asked, "no box");
    ASSERT_TRUE(run.RunUntil([&] { return quit; }));
}

// The sketch saved to a file and opened again while it is open: the new tab is named as a new sketch, not
// as the open one, it is in front with the sketch menu beside it, and it joins the object tree.
TEST_F(SketchProjectUiTest, ASketchFileOpenedWhileItsSketchIsOpenComesInATabOfItsOwnWithTheSketchMenu) {
    run.WaitUntilLoaded();
    trees::TreePanelController* panel = run.ShowObjectTree();
    ASSERT_NE(panel, nullptr);
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& first = *views->Current();
    ASSERT_EQ(first.DisplayName, "Sketch (1)");
    QWidget* sketchMenu = run.Window().findChild<QWidget*>("SketchMenu");
    QWidget* threeDMenu = run.Window().findChild<QWidget*>("ThreeDMenu");
    ASSERT_NE(sketchMenu, nullptr);
    ASSERT_NE(threeDMenu, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return sketchMenu->isVisible() && !threeDMenu->isVisible(); }));
    Click("SketchCreateCube");
    ASSERT_TRUE(run.RunUntil([&] { return first.ItemsController()->Items().size() == 1; }));
    platform::MiscDataRepository::SetLastFileBrowserPath(run.Root.string());
    Click("SketchMenuSaveSketch");
    Choose("pumps.qzrsk");
    ASSERT_TRUE(run.RunUntil([&] { return std::filesystem::exists(run.Root / "pumps.qzrsk"); }));
    const int rows = TreeRows(*panel).size();

    auto* loading = core::InstanceLocator::Resolve<shell::ILoadingScreen>();
    ASSERT_NE(loading, nullptr);
    Click("SketchMenuLoadSketch");
    Choose("pumps.qzrsk");
    ASSERT_TRUE(run.RunUntil([&] {
        return views->OpenViews().size() == 2 && views->Current() != &first &&
               views->Current()->ItemsController()->Items().size() == 1 && !loading->Enabled();
    }));
    EXPECT_EQ(FrontSketch(), "Sketch (2)");
    EXPECT_EQ(views->Current()->DisplayName, "Sketch (2)");
    ASSERT_TRUE(run.RunUntil([&] { return sketchMenu->isVisible() && !threeDMenu->isVisible(); }))
        << "the sketch menu beside the opened sketch";
    ASSERT_TRUE(run.RunUntil([&] { return TreeRows(*panel).size() == rows + 1; }));
    EXPECT_EQ(TreeRows(*panel).last().toStdString(), "Sketch (2)*");
}

}  // namespace
}  // namespace qzr::app
