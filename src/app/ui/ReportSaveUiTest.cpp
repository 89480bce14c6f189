// Saving a report from its tab in the running window: the file dialog and the message boxes of the report
// tab show in front of it, a second Save… while the dialog is open brings that dialog forward and ends
// nothing, and the CSV file holds the cells as they are unless the settings ask for texts that look like
// formulas to be written as text.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/ui/DialogTestSupport.h"
#include "app/ui/WindowTestSupport.h"
#include "attributes/ui/DragConfigManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "output/ui/ReportDefinitionSelection.h"
#include "output/ui/ReportTabController.h"
#include "output/ui/ReportView.h"
#include "platform/settings/MiscDataRepository.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "testing/core/FileFaults.h"

namespace qzr::app {
namespace {

// Two columns whose tags are a plant reference designation and the placeholder for none.
void DesignationTags(testing::SamplePlant& plant) {
    int changed = 0;
    for (auto& object : plant.Objects) {
        for (auto& attribute : object.Attributes) {
            if (attribute.Key == "Tag" && object.HierarchyPath.find("/Columns/") != std::string::npos &&
                changed < 2) {
                attribute.Value = changed++ == 0 ? "=P1-M1" : "-";
            }
        }
    }
}

class ReportSaveUiTest : public ::testing::Test {
protected:
    ReportSaveUiTest() : run("qzr-report-save-ui", DesignationTags) {}

    // Create report › New, three keys, All › OK: the report's tab, once it shows.
    output::ReportView* NewReport() {
        auto* dialog = test::ClickForDialog<output::ReportDefinitionSelectionHandler>(
            run, "CreateReport", "ReportDefinitionSelection");
        if (dialog == nullptr) {
            return nullptr;
        }
        QTest::mouseClick(dialog->findChild<QPushButton*>("NewButton"), Qt::LeftButton);
        output::ReportAttributesHandler* editor = nullptr;
        EXPECT_TRUE(run.RunUntil([&] {
            editor = qobject_cast<output::ReportAttributesHandler*>(
                output::ReportDefinitionSelectionHandler::LastEditor().data());
            return editor != nullptr && editor->Editor()->isVisible();
        }));
        if (editor == nullptr) {
            return nullptr;
        }
        // Dragging the keys fills the selected list as this does.
        editor->Editor()->SelectedKeys()->Initialise({"Tag", "Type", "Profile"});
        QTest::mouseClick(editor->TargetModeAll(), Qt::LeftButton, {},
                          QPoint(8, editor->TargetModeAll()->height() / 2));
        QTest::mouseClick(editor->Editor()->OkButton(), Qt::LeftButton);
        auto* tabs = core::InstanceLocator::Resolve<output::ReportTabController>();
        output::ReportView* view = nullptr;
        EXPECT_TRUE(run.RunUntil([&] {
            view = tabs != nullptr ? tabs->Current() : nullptr;
            return view != nullptr && view->Result() && view->Grid() != nullptr && view->isVisible();
        }));
        return view;
    }

    // The file dialog, once it shows.
    shell::FileBrowser* Browser() {
        auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
        shell::FileBrowser* browser = nullptr;
        EXPECT_TRUE(run.RunUntil([&] {
            browser = files != nullptr && files->IsOpen() ? files->CurrentFileBrowser() : nullptr;
            return browser != nullptr && browser->window->isVisible();
        }));
        return browser;
    }

    // What the user sees at the middle of the dialog's panel belongs to the panel.
    static bool InFront(const QWidget* panel) {
        const QPoint middle = panel->mapToGlobal(panel->rect().center());
        const QWidget* seen = QApplication::widgetAt(middle);
        return seen != nullptr && (seen == panel || panel->isAncestorOf(seen));
    }

    // Saves the shown report as `name` in CSV through the dialog; the file's text once written.
    std::string SaveAsCsv(output::ReportView& view, const std::string& name) {
        QTest::mouseClick(view.SaveButton, Qt::LeftButton);
        shell::FileBrowser* browser = Browser();
        if (browser == nullptr) {
            return {};
        }
        QComboBox* types = browser->TypeSelector().FileTypeDropDown;
        types->setCurrentIndex(types->findText("*.csv"));
        browser->FilenameInput->clear();
        QTest::keyClicks(browser->FilenameInput, QString::fromStdString(name));
        QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
        const auto file = Folder / (name + ".csv");
        // Written whole: the header and a record for each row.
        const auto records = static_cast<std::ptrdiff_t>(view.Result()->RowCount()) + 1;
        std::string text;
        EXPECT_TRUE(run.RunUntil([&] {
            text = qzr::testing::ReadTextFile(file);
            return std::count(text.begin(), text.end(), '\n') == records;
        }));
        return text;
    }

    app::test::SampleWindowRun run;
    std::filesystem::path Folder = run.Root / "reports";
};

TEST_F(ReportSaveUiTest, TheFileDialogShowsInFrontOfTheReportTabAndASecondSaveBringsItForward) {
    // A window whose view has room for the dialog inside it.
    run.Window().resize(1280, 1000);
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    output::ReportView* view = NewReport();
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->SaveButton, Qt::LeftButton);
    shell::FileBrowser* browser = Browser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(InFront(browser->window));

    // Save… again, by the pointer (which the open dialog may hold back) and as the button's command.
    QTest::mouseClick(view->SaveButton, Qt::LeftButton);
    view->SaveButton->click();
    run.Frames(2);
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    ASSERT_TRUE(files->IsOpen());
    EXPECT_EQ(files->CurrentFileBrowser(), browser);
    EXPECT_TRUE(InFront(browser->window));

    // Cancel closes the one dialog; the report tab is still there.
    QTest::mouseClick(browser->cancelButton, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return !files->IsOpen(); }));
    EXPECT_TRUE(view->isVisible());
}

TEST_F(ReportSaveUiTest, AMessageBoxOfTheReportTabShowsInFrontOfIt) {
    run.Window().resize(1280, 1000);
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    output::ReportView* view = NewReport();
    ASSERT_NE(view, nullptr);
    // Columns…, Reset, OK: a report needs a column, which a message box says.
    QTest::mouseClick(view->CustomiseButton, Qt::LeftButton);
    output::ReportAttributesHandler* editor = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        editor = run.Window().findChild<output::ReportAttributesHandler*>();
        return editor != nullptr && editor->Editor()->isVisible();
    }));
    QTest::mouseClick(editor->Editor()->ResetButton(), Qt::LeftButton);
    QTest::mouseClick(editor->Editor()->OkButton(), Qt::LeftButton);
    QAbstractButton* ok = test::WaitForDialogButton(run, "MessageBox", "OkButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(InFront(ok->parentWidget()));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(run.RunUntil([&] { return !ok->isVisible(); }));
}

TEST_F(ReportSaveUiTest, TheCsvFileHoldsTheCellsAsTheyAreUnlessTheSettingsAskForFormulasAsText) {
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    EXPECT_EQ(core::GuiStateHandler::DefaultConfig().at(core::ConfigKey::ReportCsvFormulasAsText),
              core::Value(false))
        << "off unless the user turns it on";
    std::filesystem::create_directories(Folder);
    platform::MiscDataRepository::SetLastFileBrowserPath(Folder.string());
    output::ReportView* view = NewReport();
    ASSERT_NE(view, nullptr);
    auto* tabs = core::InstanceLocator::Resolve<output::ReportTabController>();
    // The settings tab's check box set as wanted (the user's configuration outlives a window), then the
    // report tab again.
    const auto formulasAsText = [&](bool on) {
        auto* settings = run.Window().findChild<QAbstractButton*>("SettingsButton");
        ASSERT_NE(settings, nullptr);
        QTest::mouseClick(settings, Qt::LeftButton);
        QCheckBox* box = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            box = run.Window().findChild<QCheckBox*>("ReportCsvFormulasAsText");
            return box != nullptr && box->isVisible();
        }));
        if (box->isChecked() != on) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        }
        ASSERT_EQ(core::GuiStateHandler::Is(core::ConfigKey::ReportCsvFormulasAsText), on);
        ASSERT_TRUE(tabs->SwitchTo(view->GetTabInfo()));
        ASSERT_TRUE(run.RunUntil([&] { return view->isVisible(); }));
    };
    ASSERT_NO_FATAL_FAILURE(formulasAsText(false));
    const std::string plain = SaveAsCsv(*view, "plain");
    EXPECT_NE(plain.find("\r\n=P1-M1;Column;HEB 300\r\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("\r\n-;Column;HEB 300\r\n"), std::string::npos) << plain;

    ASSERT_NO_FATAL_FAILURE(formulasAsText(true));
    const std::string guarded = SaveAsCsv(*view, "guarded");
    EXPECT_NE(guarded.find("\r\n'=P1-M1;Column;HEB 300\r\n"), std::string::npos) << guarded;
    EXPECT_NE(guarded.find("\r\n'-;Column;HEB 300\r\n"), std::string::npos) << guarded;
    // Back to what the other tests expect.
    formulasAsText(false);
}

}  // namespace
}  // namespace qzr::app
