// The PDF export dialog in a small window of its own, over the sheets of the sample package read by the real
// repository, with the shell's message boxes: the list of sheets, the filter that narrows it and keeps the
// selection, the buttons that select all or none, OK without any sheet to export, and the file chooser that
// names the file of one selected sheet. The sheets written and read back stay with the program window's test.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/jobs/Routine.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/ui/PdfExportDialog.h"
#include "platform/settings/MiscDataRepository.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/MessageBoxManager.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::pid {
namespace {

namespace fs = std::filesystem;

class PdfExportDialogUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("qzr_pdf_dialog_" + std::to_string(::getpid()));
        const auto plant = testing::SamplePlant::Build();
        testing::SamplePackage::Write(plant, root);
        std::vector<core::Guid> objects;
        for (const auto& object : plant.Objects) {
            objects.push_back(object.Uid);
        }
        master = testsupport::MakeMaster(objects);
        paths = std::make_shared<model::ModelFilePathProvider>(root.string() + "/");
        repository = std::make_shared<SorviPidRepository>(
            std::make_shared<testsupport::FolderDownloaderFactory>(), paths, master);
        core::RunToCompletion(repository->LoadDrawingMapping());
        ASSERT_EQ(repository->GetAllDrawings().size(), 2U);
        PdfExportServices services;
        services.Window.Sheets = [this] { return repository.get(); };
        services.Window.MessageBoxes = [this] { return &boxService; };
        services.Window.Files = [this] { return &files; };
        services.Window.Executor = [this] { return &host.executor; };
        services.PdfViewer = [this] { return &viewer; };
        out = root / "out";
        fs::create_directories(out);
        platform::MiscDataRepository::SetLastFileBrowserPath(out.string());
        dialog = new PdfExportConfigurationDialog(host.window.get(), services);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    void TearDown() override {
        delete dialog.data();
        host.Frame();
        fs::remove_all(root);
    }

    // The entries of the list as shown, a selected one marked with " *".
    std::vector<std::string> Shown() const {
        std::vector<std::string> entries;
        for (int i = 0; i < dialog->DrawingTemplates->count(); ++i) {
            const QListWidgetItem* item = dialog->DrawingTemplates->item(i);
            entries.push_back(item->text().toStdString() + (item->isSelected() ? " *" : ""));
        }
        return entries;
    }
    std::string Indicator() const { return dialog->SelectIndicatorLabel->text().toStdString(); }
    void ClickEntry(int row) const {
        QListWidget* list = dialog->DrawingTemplates;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
    }

    // Records what it is asked to show.
    struct RecordingViewer final : IPdfViewer {
        bool Open(const std::string& path) override {
            Opened.push_back(path);
            return true;
        }
        std::vector<std::string> Opened;
    };

    // Runs frames until `done` holds, for at most a minute.
    template <typename Condition>
    bool RunUntil(Condition done) {
        for (int i = 0; i < 1200 && !done(); ++i) {
            host.Frame(0.05);
            QTest::qWait(5);
        }
        return done();
    }

    shell::testing::ShellHost host{900, 640};
    shell::MessageBoxManager boxes;
    // The program's one message box service, over the shell's boxes.
    shell::PlatformMessageBoxService boxService{boxes};
    shell::FileChooserManager files;
    RecordingViewer viewer;
    fs::path root;
    fs::path out;
    std::shared_ptr<model::elements::MasterElementStorage> master;
    std::shared_ptr<model::ModelFilePathProvider> paths;
    std::shared_ptr<SorviPidRepository> repository;
    QPointer<PdfExportConfigurationDialog> dialog;
    const std::string first = "Process unit/PID-100 Columns and vessels";
    const std::string second = "Process unit/PID-200 Drums";
};

// Every sheet of the package is listed; with no sheet open none is selected. The filter finds any case and
// keeps hidden selected sheets selected; all and reset select every sheet and none.
TEST_F(PdfExportDialogUiTest, TheFilterNarrowsTheListAndKeepsTheSelection) {
    EXPECT_EQ(Shown(), (std::vector<std::string>{first, second}));
    EXPECT_EQ(Indicator(), "0 of 2 drawings selected");
    EXPECT_TRUE(dialog->ColorModeAsShown->isChecked());

    ClickEntry(0);
    EXPECT_EQ(Indicator(), "1 of 2 drawings selected");
    QTest::keyClicks(dialog->Filter, "dRuMs");
    EXPECT_EQ(Shown(), (std::vector<std::string>{second}));
    ClickEntry(0);
    EXPECT_EQ(Indicator(), "2 of 2 drawings selected");
    QTest::keyClicks(dialog->Filter, "x");
    EXPECT_TRUE(Shown().empty()) << "no sheet matches";
    EXPECT_EQ(Indicator(), "2 of 2 drawings selected") << "hidden sheets stay selected";
    dialog->Filter->clear();
    EXPECT_EQ(Shown(), (std::vector<std::string>{first + " *", second + " *"}));

    // A click on a selected entry takes it out again.
    ClickEntry(1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{first + " *", second}));
    EXPECT_EQ(dialog->SelectedDrawings(), std::vector<std::string>{first});

    QTest::keyClicks(dialog->Filter, "PID-1");
    QTest::mouseClick(dialog->ResetButton, Qt::LeftButton);
    EXPECT_TRUE(dialog->Filter->text().isEmpty()) << "reset clears the filter";
    EXPECT_EQ(Shown(), (std::vector<std::string>{first, second}));
    EXPECT_EQ(Indicator(), "0 of 2 drawings selected");
    QTest::mouseClick(dialog->SelectAllButton, Qt::LeftButton);
    EXPECT_EQ(Shown(), (std::vector<std::string>{first + " *", second + " *"}));
    // Without an open sheet the open and the current sheet are none.
    QTest::mouseClick(dialog->SelectAllOpenButton, Qt::LeftButton);
    EXPECT_EQ(Indicator(), "0 of 2 drawings selected");
    QTest::mouseClick(dialog->SelectAllButton, Qt::LeftButton);
    QTest::mouseClick(dialog->SelectCurrentButton, Qt::LeftButton);
    EXPECT_EQ(Shown(), (std::vector<std::string>{first, second}));

    QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    host.Frame();
    EXPECT_TRUE(dialog.isNull()) << "the dialog is gone";
}

// OK with no sheet selected and none in front says so and leaves the dialog open for a choice.
TEST_F(PdfExportDialogUiTest, ExportingWithoutAnySheetSaysSoAndKeepsTheDialog) {
    QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
    host.Frame();
    EXPECT_TRUE(shell::testing::ShowsText(host.window.get(),
                                          "There is no sheet to export: open or select a sheet first."));
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
}

// One selected sheet is to go into the file the user names in the file chooser. Without a P&ID viewer to
// draw it nothing is written: the error names the file and the cause, and nothing is shown as written.
TEST_F(PdfExportDialogUiTest, TheSelectedSheetGoesToTheNamedFileAndAFailureNamesIt) {
    QTest::keyClicks(dialog->Filter, "drums");
    ClickEntry(0);
    dialog->Filter->clear();
    QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
    shell::FileBrowser* browser = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        browser = files.CurrentFileBrowser();
        return browser != nullptr && browser->FilenameInput->isVisible();
    })) << "the file chooser opens";
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible()) << "the dialog has gone";
    EXPECT_EQ(browser->currentPath, out.string());
    EXPECT_EQ(browser->FilenameInput->text().toStdString(), "PID-200 Drums.pdf") << "the sheet's name";

    browser->FilenameInput->clear();
    QTest::keyClicks(browser->FilenameInput, "Drums export");
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    const fs::path pdf = out / "Drums export.pdf";
    ASSERT_TRUE(RunUntil([&] {
        return shell::testing::ShowsText(host.window.get(), "The PDF cannot be created.");
    })) << "the failure is shown";
    EXPECT_TRUE(shell::testing::ShowsText(
        host.window.get(), QString::fromStdString(pdf.string() + ": no P&ID viewer or no sheet")));
    EXPECT_TRUE(viewer.Opened.empty());
    EXPECT_FALSE(fs::exists(pdf));
}

}  // namespace
}  // namespace qzr::pid
