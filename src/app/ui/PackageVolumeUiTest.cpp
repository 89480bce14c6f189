// Packages in the running window on the sample plant: the model's own default package file stands in
// the packages panel after start-up, and a volume condition's box is drawn in the 3D view with its
// handles while its row is selected; dragging a handle changes the condition.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <fstream>
#include <functional>

#include "app/ui/DialogTestSupport.h"
#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/input/UiIds.h"
#include "interaction/selection/SelectionController.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/elements/MasterElementStorage.h"
#include "packages/PackageModel.h"
#include "packages/PackageVolume.h"
#include "packages/ui/PackagesPanel.h"
#include "platform/settings/MiscDataRepository.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "testing/base/RunCommand.h"

namespace qzr::app {
namespace {

class PackageVolumeUiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run = new test::SampleWindowRun("qzr-package-volume-ui");
        // The model's own packages, read while the model opens.
        std::filesystem::create_directories(run->Root / "Data");
        std::ofstream(run->Root / "Data" / "defaultPackages.json")
            << R"({"Packages":{"Default pumps":{"Conditions":[{"Type":"Attribute",)"
               R"("Parameters":["Type","==","Pump"]}]}}})";
        run->WaitUntilLoaded();
    }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(run, nullptr);
        auto* dock = run->Window().findChild<QDockWidget*>("PackagesDock");
        ASSERT_NE(dock, nullptr);
        if (!dock->isVisible()) {
            run->Commands().Execute(interaction::UIID::ShowPackagesPanel);
            run->Frames(2);
        }
        ASSERT_TRUE(dock->isVisible());
        panel = run->Window().findChild<packages::PackagesPanel*>("PackagesPanel");
        ASSERT_NE(panel, nullptr);
        tree = panel->findChild<QTreeWidget*>("PackagesTree");
        conditions = panel->findChild<QTreeWidget*>("ConditionsTree");
    }

    static QTreeWidgetItem* Row(QTreeWidget* view, const QString& startsWith) {
        for (QTreeWidgetItemIterator it(view); *it != nullptr; ++it) {
            if ((*it)->text(0).startsWith(startsWith)) {
                return *it;
            }
        }
        return nullptr;
    }
    static QImage ViewPicture() { return run->ViewPicture(); }
    static int Count(const QImage& image, const std::function<bool(const QColor&)>& wanted, QRect area = {}) {
        return test::SampleWindowRun::CountPixels(image, wanted, area);
    }
    static bool Orange(const QColor& c) {
        return c.red() > 200 && c.green() > 90 && c.green() < 190 && c.blue() < 70;
    }
    // Where a scene point shows in the view's picture (from the top left).
    static QPoint OnScreen(const math::types::Vector3& point) {
        auto* camera = &run->MainCamera();
        const auto screen = camera->CameraComponent()->WorldToScreenPoint(point);
        return {static_cast<int>(std::lround(screen.x)),
                run->View().height() - 1 - static_cast<int>(std::lround(screen.y))};
    }
    // The biggest model element, selected as a click would.
    static void SelectBiggest() { run->SelectBiggestElement(); }
    // Saving and loading go through the desktop's file browser, opened on `out`.
    static std::filesystem::path FilesFolder() {
        const std::filesystem::path out = run->Root / "saved-packages";
        std::filesystem::create_directories(out);
        platform::MiscDataRepository::SetLastFileBrowserPath(out.string());
        return out;
    }
    // Waits for the file browser and names the file in it.
    static void AnswerBrowser(const char* name) {
        auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
        ASSERT_NE(files, nullptr);
        shell::FileBrowser* browser = nullptr;
        ASSERT_TRUE(run->RunUntil([&] {
            browser = files->CurrentFileBrowser();
            return browser != nullptr && browser->FilenameInput->isVisible();
        })) << "the file browser opens";
        browser->FilenameInput->clear();
        QTest::keyClicks(browser->FilenameInput, name);
        QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    }
    int PumpRows() const {
        int rows = 0;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            rows += tree->topLevelItem(i)->text(0).startsWith("Default pumps") ? 1 : 0;
        }
        return rows;
    }

    packages::PackagesPanel* panel = nullptr;
    QTreeWidget* tree = nullptr;
    QTreeWidget* conditions = nullptr;
    static test::SampleWindowRun* run;
};

test::SampleWindowRun* PackageVolumeUiTest::run = nullptr;

TEST_F(PackageVolumeUiTest, TheModelsDefaultPackagesStandInThePanel) {
    ASSERT_TRUE(run->RunUntil([&] { return Row(tree, "Default pumps (") != nullptr; }));
    EXPECT_EQ(tree->topLevelItemCount(), 2) << "the Unassigned row and the model's package";
}

// The panel's Save and Load buttons go through the desktop's file browser: Save writes the packages into the
// JSON file named there (read back by Python's json), Load reads that file and adds its packages to the tree.
// It runs while the tree holds the model's package alone (a package without conditions: see the test below).
TEST_F(PackageVolumeUiTest, SaveAndLoadWriteAndReadThePackagesFileNamedInTheFileBrowser) {
    ASSERT_TRUE(run->RunUntil([&] { return Row(tree, "Default pumps (") != nullptr; }));
    ASSERT_EQ(tree->topLevelItemCount(), 2) << "the Unassigned row and the model's package";
    const std::filesystem::path out = FilesFolder();
    const int before = PumpRows();

    QTest::mouseClick(panel->findChild<QPushButton*>("SavePackages"), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(AnswerBrowser("pumps.json"));
    const auto saved = out / "pumps.json";
    ASSERT_TRUE(run->RunUntil([&] { return std::filesystem::exists(saved); })) << saved;
    const std::string read = testing::CommandOutput(
        "python3 -c \"import json,sys; d = json.load(open(sys.argv[1])); "
        "c = d['Packages']['Default pumps']['Conditions'][0]; print(c['Type'], c['Parameters'])\" '" +
        saved.string() + "'");
    EXPECT_EQ(read, "Attribute ['Type', '==', 'Pump']\n");

    QTest::mouseClick(panel->findChild<QPushButton*>("LoadPackages"), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(AnswerBrowser("pumps.json"));
    EXPECT_TRUE(run->RunUntil([&] { return PumpRows() == before + 1; })) << "the file's package is added";
}

// A package just made has no conditions, and no package file can hold one: Save leaves it out of the file
// and says so, so that the file loads again with the other packages.
TEST_F(PackageVolumeUiTest, SavingLeavesOutAPackageWithoutConditionsAndTheFileLoadsAgain) {
    ASSERT_TRUE(run->RunUntil([&] { return Row(tree, "Default pumps (") != nullptr; }));
    const std::filesystem::path out = FilesFolder();
    QTest::mouseClick(panel->findChild<QPushButton*>("CreatePackage"), Qt::LeftButton);
    // The new row's name is open for editing.
    QLineEdit* name = nullptr;
    ASSERT_TRUE(run->RunUntil([&] {
        name = tree->findChild<QLineEdit*>();
        return name != nullptr && name->isVisible();
    }));
    name->selectAll();
    QTest::keyClicks(name, "Still empty");
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(run->RunUntil([&] { return Row(tree, "Still empty") != nullptr; }));
    const int before = PumpRows();

    QTest::mouseClick(panel->findChild<QPushButton*>("SavePackages"), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(AnswerBrowser("with-empty.json"));
    QAbstractButton* ok = test::WaitForDialogButton(*run, "MessageBox", "OkButton");
    ASSERT_NE(ok, nullptr) << "the user is told what was left out";
    auto* message = ok->parentWidget()->findChild<QLabel*>("Message");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().contains("Still empty")) << message->text().toStdString();
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(run->RunUntil([&] { return !ok->isVisible(); }));
    const auto saved = out / "with-empty.json";
    ASSERT_TRUE(std::filesystem::exists(saved));
    // The file holds the pump packages (one per row) and not the empty one.
    EXPECT_EQ(
        testing::CommandOutput("python3 -c \"import json,sys; d = json.load(open(sys.argv[1]))['Packages']; "
                               "print(len(d), 'Still empty' in d)\" '" +
                               saved.string() + "'"),
        std::to_string(before) + " False\n");

    QTest::mouseClick(panel->findChild<QPushButton*>("LoadPackages"), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(AnswerBrowser("with-empty.json"));
    EXPECT_TRUE(run->RunUntil([&] { return PumpRows() == 2 * before; })) << "the file's packages are added";
    EXPECT_NE(Row(tree, "Still empty"), nullptr) << "the package stays in the panel";
}

TEST_F(PackageVolumeUiTest, AVolumeConditionShowsItsBoxWhileItsRowIsSelected) {
    auto* manager = core::InstanceLocator::Resolve<packages::PackageVolumeManager>();
    ASSERT_NE(manager, nullptr) << "start-up adds the package volume";
    const int before = Count(ViewPicture(), Orange);

    // A new package with a volume condition around the biggest object; the new row is selected.
    panel->CreatePackage();
    // The new row's name is being edited; the name stays.
    if (QWidget* editor = tree->focusWidget(); editor != nullptr && editor != tree) {
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    run->Frames(1);
    SelectBiggest();
    const auto selection = run->ViewSelection().GetSelectionWorldBounds();
    ASSERT_TRUE(selection.has_value());
    QTest::mouseClick(panel->findChild<QPushButton*>("AddVolumeCondition"), Qt::LeftButton);
    run->ViewSelection().ClearSelection();
    run->Frames(4);
    ASSERT_NE(conditions->currentItem(), nullptr);
    ASSERT_TRUE(manager->Visible());
    auto* condition = manager->Condition();
    ASSERT_NE(condition, nullptr);
    EXPECT_EQ(condition->Mode, packages::VolumeConditionMode::Overlaps);
    const math::types::Bounds shown = manager->SceneBounds();
    EXPECT_NEAR((shown.center - selection->center).magnitude(), 0.0F, 1e-3F);
    EXPECT_NEAR((shown.size() - selection->size()).magnitude(), 0.0F, 2e-3F);

    // The picture holds the orange box, with a handle at each corner the camera sees, once it is drawn.
    QImage picture;
    EXPECT_TRUE(run->RunUntil([&] {
        picture = ViewPicture();
        return Count(picture, Orange) > before + 50;
    })) << "the box and its handles are drawn";
    int cornersDrawn = 0;
    for (const auto& corner : interaction::clipping::BaseVolumeBehaviour::GetCornerPositions(shown)) {
        const QPoint at = OnScreen(corner);
        cornersDrawn += Count(picture, Orange, QRect(at - QPoint(6, 6), QSize(13, 13))) > 0 ? 1 : 0;
    }
    EXPECT_GE(cornersDrawn, 6) << "the box stands where the condition says";
    // Of the six movement handles, those of the faces turned away from the camera are hidden.
    int handlesShown = 0;
    for (const auto* handle : manager->Box()->MovementHandles()) {
        handlesShown += handle->Shown() ? 1 : 0;
    }
    EXPECT_EQ(handlesShown, 3);

    // Dragging the top face's handle lifts the box, and with it the condition's box.
    const std::string rowBefore = conditions->currentItem()->text(0).toStdString();
    interaction::clipping::VolumeMovementHandleBehaviour* top = manager->Box()->MovementHandles()[1];
    ASSERT_TRUE(top->Shown()) << "the camera looks at the top face from above";
    const QPoint at = OnScreen(top->Position());
    QTest::mousePress(&run->View(), Qt::LeftButton, {}, at);
    run->Frames(2);
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(&run->View(), at - QPoint(0, 10 * step));
        run->Frames(2);
    }
    QTest::mouseRelease(&run->View(), Qt::LeftButton, {}, at - QPoint(0, 40));
    run->Frames(3);
    const math::types::Bounds moved = manager->SceneBounds();
    EXPECT_GT(moved.center.y, shown.center.y + 1e-3F) << "the box went up";
    const math::types::Bounds stored = math::Extensions::ToSmallAppCoordinates(condition->Volume);
    EXPECT_NEAR((stored.center - moved.center).magnitude(), 0.0F, 1e-3F) << "the condition follows the box";
    EXPECT_NE(conditions->currentItem()->text(0).toStdString(), rowBefore) << "and its row shows it";
    EXPECT_EQ(run->ViewSelection().SelectedObjectsCount(), 0) << "the press selected nothing";

    // Without the row selected the box is gone from the picture.
    conditions->setCurrentItem(nullptr);
    run->Frames(4);
    EXPECT_FALSE(manager->Visible());
    // The view draws the change in the next frames it renders; a busy machine may render them later.
    EXPECT_TRUE(run->RunUntil([&] { return Count(ViewPicture(), Orange) <= before + 5; }))
        << "the box is gone";
}

TEST_F(PackageVolumeUiTest, DeletingAGroupConditionAsksFirst) {
    panel->CreatePackage();
    if (QWidget* editor = tree->focusWidget(); editor != nullptr && editor != tree) {
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    // A group with two sub conditions: each new one goes first into the selected group.
    QTest::mouseClick(panel->findChild<QPushButton*>("AddGroupCondition"), Qt::LeftButton);
    ASSERT_EQ(conditions->topLevelItemCount(), 1);
    for (int i = 0; i < 2; ++i) {
        conditions->setCurrentItem(conditions->topLevelItem(0));
        QTest::mouseClick(panel->findChild<QPushButton*>("AddSorviCondition"), Qt::LeftButton);
    }
    ASSERT_EQ(conditions->topLevelItem(0)->childCount(), 2);
    auto answer = [&](const char* name) -> QPushButton* {
        QPushButton* button = nullptr;
        run->RunUntil([&] {
            for (auto* dialog : run->Window().findChildren<shell::DialogBackground*>()) {
                if (dialog->isVisible() && dialog->findChild<QPushButton*>(name) != nullptr) {
                    bool asked = false;
                    for (auto* label : dialog->findChildren<QLabel*>()) {
                        asked = asked || label->text() == "Delete this group condition and its 2 conditions?";
                    }
                    button = asked ? dialog->findChild<QPushButton*>(name) : nullptr;
                }
            }
            return button != nullptr;
        });
        return button;
    };
    conditions->setCurrentItem(conditions->topLevelItem(0));
    QTest::mouseClick(panel->findChild<QPushButton*>("DeleteCondition"), Qt::LeftButton);
    QPushButton* no = answer("NoButton");
    ASSERT_NE(no, nullptr) << "the question names the two sub conditions";
    QTest::mouseClick(no, Qt::LeftButton);
    run->Frames(3);
    ASSERT_EQ(conditions->topLevelItemCount(), 1) << "No keeps everything";
    EXPECT_EQ(conditions->topLevelItem(0)->childCount(), 2);
    conditions->setCurrentItem(conditions->topLevelItem(0));
    QTest::mouseClick(panel->findChild<QPushButton*>("DeleteCondition"), Qt::LeftButton);
    QPushButton* yes = answer("YesButton");
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    run->Frames(3);
    EXPECT_EQ(conditions->topLevelItemCount(), 0) << "the group goes with its sub conditions";
}

}  // namespace
}  // namespace qzr::app
