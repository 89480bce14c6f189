// The report definition selection as the user meets it, over the demo plant: the package's definition
// workbook fills the list, choosing a definition makes its report, the save button writes the
// report into the file chosen in the shell's file browser, and the customise button opens the report
// attribute editor, whose OK makes the report of the edited columns and scope.
#include "output/ui/ReportDefinitionSelection.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <fstream>
#include <map>

#include "attributes/search/SamplePlantTestSupport.h"
#include "attributes/ui/DragConfigManager.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScreenCanvas.h"
#include "output/reports/DefaultReportAttributeConfig.h"
#include "output/reports/ReportCreator.h"
#include "output/reports/ReportValueSource.h"
#include "platform/settings/MiscDataRepository.h"
#include "platform/settings/StoredSettings.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::output {
namespace {

// Each test drives the dialog through this fixture: the suite writes one definition workbook into
// the sample package, SetUp builds a creator, a configuration store and a main window around it,
// and OpenDialog shows the dialog over them. Loading and report making run as jobs, so tests step
// Package.Env until a condition holds. A finished report arrives in Opened through the creator's
// callback, which is what most waits look at.
class ReportDefinitionSelectionUiTest : public attributes::test::SamplePlantTest {
protected:
    static void SetUpTestSuite() {
        // Window is a member of the fixture and is constructed before SetUp runs. Qt needs its
        // application object before the first widget, so it is obtained here, ahead of every
        // fixture object.
        shell::testing::App();
        SamplePlantTest::SetUpTestSuite();
        // The package's definitions: the plant's types counted over all objects, and its vessels (which
        // may not be saved) found by the definition's filter.
        shared::ExcelSheet sheet("Reports");
        // The rows differ in length: the attribute keys start under "Attributes" and run on to the
        // right, one per cell, so "Types" fills seven columns under a header of six. The "S" under
        // "Forbidden" is what takes the save button from "Vessels".
        const std::vector<std::vector<std::string>> rows{
            {"Name", "Description", "Filter", "Scope", "Forbidden", "Attributes"},
            {"Types", "Objects per type", "", "All", "", "Type", "Count"},
            {"Vessels", "", "Type=Vessel", "All", "S", "Tag", "Service"}};
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                // Blank strings leave their cell unset instead of writing an empty text, so the
                // "Types" row has no filter cell.
                if (!rows[r][c].empty()) {
                    sheet.SetValue(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), rows[r][c]);
                }
            }
        }
        const auto bytes = shared::XlsxWriter::Write({sheet});
        const auto file = Root() / attributes::test::Relative().GetReportDefinitionFileXlsx().Url;
        // An ofstream does not create missing directories. The stream is a temporary that closes
        // at the end of its statement, so the workbook is complete on disk before a test loads it.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    void SetUp() override {
        SamplePlantTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // directory, which TearDown deletes as a whole.
        Dir = std::filesystem::temp_directory_path() / ("qzr_report_ui_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
        platform::StoredSettings::SetCurrent(
            std::make_shared<platform::StoredSettings>(Dir / "settings.json"));
        // The file browser starts in Dir, which is why the save test can type a bare name and look
        // for the result there.
        platform::MiscDataRepository::SetLastFileBrowserPath(Dir.string());
        // A chooser manager that is already registered is used as it is. Otherwise the fixture
        // registers its own and keeps it in _ownFiles, which also tells TearDown whether there is
        // one to withdraw.
        Files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
        if (!Files) {
            _ownFiles = std::make_shared<shell::FileChooserManager>();
            core::InstanceLocator::RegisterInstance<shell::FileChooserManager>(_ownFiles, false);
            Files = _ownFiles.get();
        }
        // The locator gets the address of a fixture member, so the registration must be withdrawn
        // before the fixture goes.
        core::InstanceLocator::RegisterInstance<IReportFileChooser>(&Chooser, false);
        ReportCreator::Services services;
        services.Values = std::make_shared<AttributeReportValueSource>([this] { return Package.Queries(); });
        services.FileChooser = [this]() -> IReportFileChooser* { return &Chooser; };
        services.Executor = &Package.Env.Executor;
        Creator = std::make_unique<ReportCreator>(std::move(services));
        // Receives the report that would open as a tab. The tests wait for Opened to become
        // non-null, so it has to be reset before a second report is awaited.
        Creator->SetOpenReportTab(
            [this](std::shared_ptr<ReportGeneratorResult> result) { Opened = std::move(result); });
        // The same view selection serves whichever source is asked for, so what a test selects
        // there is what a report of the scope Selected covers.
        Configurations = std::make_unique<ReportAttributesPersistenceManager>([this](model::AttributeSource) {
            return std::make_shared<DefaultReportAttributeConfig>(&*ViewSelection);
        });
        Window.setCentralWidget(new engine::ScreenCanvas(&Window));
        Window.resize(900, 640);
        Window.show();
    }
    void TearDown() override {
        // The creator goes first because its services capture this fixture and hand out Chooser.
        Creator.reset();
        core::InstanceLocator::UnregisterInstance<IReportFileChooser>(&Chooser);
        if (_ownFiles) {
            core::InstanceLocator::UnregisterInstance<shell::FileChooserManager>(_ownFiles.get());
        }
        std::filesystem::remove_all(Dir);
    }

    ReportDefinitionSelectionHandler* OpenDialog() {
        ReportDialogServices services;
        services.Creator = Creator.get();
        services.Configurations = Configurations.get();
        services.Downloaders = [this] { return Package.Downloaders.get(); };
        services.Paths = [this]() -> const model::ModelFilePathProvider* { return Package.Paths.get(); };
        // Only answers whether the name is in OpenTabs, looked up at the time of the call, so a
        // test can pretend that a tab is open by inserting its name.
        services.SwitchToReportTab = [this](const std::string& name) { return OpenTabs.contains(name); };
        auto* dialog =
            ReportDefinitionSelectionHandler::Show(model::AttributeSource::Default, services, &Window);
        // The list fills after Show has returned. Waiting for both definitions of the workbook
        // lets callers address rows 0 and 1 at once, and the logged texts explain a load that
        // failed.
        EXPECT_TRUE(Package.Env.RunUntil([dialog] { return dialog->FileItemsContainer()->count() == 2; }))
            << ::testing::PrintToString(Package.Env.Log->Texts(core::LogLevel::Error))
            << ::testing::PrintToString(Package.Env.Log->Texts(core::LogLevel::Info));
        return dialog;
    }
    // The user picks the entry and presses Enter.
    static void Activate(QListWidget* list, int row) {
        list->setFocus();
        // Return activates the list's current item, so the row has to be made current first.
        list->setCurrentRow(row);
        QTest::keyClick(list, Qt::Key_Return);
    }
    // Entries are found by object name, for example "Definition_Types". The result is null when
    // the list has no such entry.
    QWidget* Entry(ReportDefinitionSelectionHandler* dialog, const char* name) {
        return dialog->findChild<QWidget*>(QString("Definition_") + name);
    }

    // The plant's objects per type.
    std::map<std::string, int> TypeCounts() const {
        // Counted straight from the sample data, so the expectation does not depend on the report
        // code. An object without a "Type" falls under the text the report shows for a missing
        // value: two vessels and one untyped object give {"<does not exist>": 1, "Vessel": 2}.
        std::map<std::string, int> counts;
        for (const auto& object : Plant.Objects) {
            std::string type = "<does not exist>";
            for (const auto& attribute : object.Attributes) {
                if (attribute.Key == "Type") {
                    type = attribute.Value;
                }
            }
            ++counts[type];
        }
        return counts;
    }
    static std::map<std::string, int> Counted(const ReportGeneratorResult& result) {
        std::map<std::string, int> counts;
        for (const auto& row : *result.Rows()) {
            // Relies on the column order of the "Types" definition, the type first and its count
            // second. A missing column or a count that is not a number throws and fails the test.
            counts[row->Attributes().at(0)] = std::stoi(row->Attributes().at(1));
        }
        return counts;
    }

    // Chooses in the file chooser the fixture found or made.
    ReportFileChooser Chooser{[this] { return Files; }};
    // Not owned, and null until SetUp. Chooser reads it anew at each call, so it may be declared
    // before this is set.
    shell::FileChooserManager* Files = nullptr;
    std::unique_ptr<ReportCreator> Creator;
    std::unique_ptr<ReportAttributesPersistenceManager> Configurations;
    std::shared_ptr<ReportGeneratorResult> Opened;
    std::set<std::string> OpenTabs;
    engine::Scene Scene;
    QMainWindow Window;

    std::filesystem::path Dir;

private:
    std::shared_ptr<shell::FileChooserManager> _ownFiles;
};

// Covers three outcomes of choosing an entry: a report grouped by type, a filtered report with one
// row per object, and no report when a tab of that name is open.
TEST_F(ReportDefinitionSelectionUiTest, AChosenDefinitionBecomesAReportOverThePlant) {
    auto* dialog = OpenDialog();
    QWidget* types = Entry(dialog, "Types");
    QWidget* vessels = Entry(dialog, "Vessels");
    ASSERT_NE(types, nullptr);
    ASSERT_NE(vessels, nullptr);
    EXPECT_EQ(types->toolTip(), "Objects per type");
    EXPECT_NE(types->findChild<QPushButton*>("SaveButton"), nullptr);
    EXPECT_EQ(vessels->findChild<QPushButton*>("SaveButton"), nullptr);
    EXPECT_NE(vessels->findChild<QPushButton*>("CustomiseButton"), nullptr);

    QListWidget* list = dialog->FileItemsContainer();
    // The entries stand in workbook order, so row 0 is "Types" and row 1 is "Vessels".
    Activate(list, 0);
    ASSERT_TRUE(Package.Env.RunUntil([this] { return Opened != nullptr; }));
    EXPECT_FALSE(Opened->HasErrors());
    EXPECT_EQ(Opened->Name(), "Types");
    EXPECT_EQ(Counted(*Opened), TypeCounts());

    // The definition's filter keeps the vessels.
    Opened.reset();
    dialog = OpenDialog();
    list = dialog->FileItemsContainer();
    Activate(list, 1);
    ASSERT_TRUE(Package.Env.RunUntil([this] { return Opened != nullptr; }));
    // Without a "Count" column nothing is grouped: each vessel has its own row, and each row
    // carries exactly one identifier.
    EXPECT_EQ(Opened->RowCount(), TypeCounts().at("Vessel"));
    for (const auto& row : *Opened->Rows()) {
        EXPECT_EQ(row->Uids().size(), 1u);
    }

    // A report tab of that name is open already: the dialog switches to it and makes no report.
    Opened.reset();
    OpenTabs.insert("Types");
    dialog = OpenDialog();
    list = dialog->FileItemsContainer();
    Activate(list, 0);
    // There is no event to wait for when nothing should happen, so a few steps give an unwanted
    // report the chance to appear before the check.
    for (int frame = 0; frame < 5; ++frame) {
        Package.Env.Executor.Step();
    }
    EXPECT_EQ(Opened, nullptr);
}

TEST_F(ReportDefinitionSelectionUiTest, TheSaveButtonWritesTheReportIntoTheChosenCsvFile) {
    auto* dialog = OpenDialog();
    QTest::mouseClick(Entry(dialog, "Types")->findChild<QPushButton*>("SaveButton"), Qt::LeftButton);
    shell::FileBrowser* browser = Files->CurrentFileBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->saveFile);
    QComboBox* types = browser->TypeSelector().FileTypeDropDown;
    // The selected type supplies the extension, so the typed "types" becomes "types.csv".
    types->setCurrentIndex(types->findText("*.csv"));
    // Cleared so that the typed characters are the whole name and do not join a text already in
    // the field.
    browser->FilenameInput->clear();
    QTest::keyClicks(browser->FilenameInput, "types");
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    const auto file = Dir / "types.csv";
    // The file can exist before its content is complete, so the wait also requires that the
    // creator is no longer busy.
    ASSERT_TRUE(
        Package.Env.RunUntil([this, &file] { return std::filesystem::exists(file) && !Creator->IsBusy(); }));
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Read in binary mode, so the CR LF line end is compared as written, along with the semicolon
    // between columns.
    std::string expected = "Type;Count\r\n";
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    std::size_t records = 0;
    for (const char c : text) {
        records += c == '\n';
    }
    // One line for the header and one per type: four types would give five line feeds.
    EXPECT_EQ(records, TypeCounts().size() + 1);
    EXPECT_EQ(Opened, nullptr);
}

TEST_F(ReportDefinitionSelectionUiTest, TheEditedColumnsAndScopeOfTheAttributeEditorMakeTheReport) {
    const auto vessel =
        std::find_if(Plant.Objects.begin(), Plant.Objects.end(), [](const testing::SampleObject& o) {
            return std::any_of(o.Attributes.begin(), o.Attributes.end(),
                               [](const auto& a) { return a.Key == "Type" && a.Value == "Vessel"; });
        });
    ASSERT_NE(vessel, Plant.Objects.end());
    // Exactly one vessel is selected, so the scope Selected must narrow the report to it later. It
    // has to be a vessel to pass the definition's filter.
    ViewSelection->SetSelection(Element(*vessel), interaction::SelectOperation::Exclusive);
    auto* dialog = OpenDialog();
    QTest::mouseClick(Entry(dialog, "Vessels")->findChild<QPushButton*>("CustomiseButton"), Qt::LeftButton);
    auto* editor =
        qobject_cast<ReportAttributesHandler*>(ReportDefinitionSelectionHandler::LastEditor().data());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->Editor()));
    // The definition's scope is on, marked as the definition's.
    EXPECT_TRUE(editor->TargetModeAll()->isChecked());
    EXPECT_TRUE(editor->TargetModeAll()->text().endsWith("*"));
    EXPECT_EQ(editor->ReportInfo()->text(), "Vessels");
    EXPECT_TRUE(editor->IncludeSketchData()->isChecked());
    EXPECT_EQ(editor->Editor()->SelectedKeys()->GetKeys(), (std::vector<std::string>{"Tag", "Service"}));

    // Reset empties the chosen keys; it does not bring back the definition's "Tag" and "Service".
    QTest::mouseClick(editor->Editor()->ResetButton(), Qt::LeftButton);
    EXPECT_TRUE(editor->Editor()->SelectedKeys()->GetKeys().empty());
    // "NoSuchKey" is not among the offered keys, so OK has to drop it, leaving "Type" and "Count"
    // in this order.
    editor->Editor()->SelectedKeys()->Initialise({"Type", "Count", "NoSuchKey"});
    // On the toggle's indicator: the wide button takes clicks on its indicator and label only.
    QTest::mouseClick(editor->TargetModeSelection(), Qt::LeftButton, {},
                      QPoint(8, editor->TargetModeSelection()->height() / 2));
    ASSERT_TRUE(editor->TargetModeSelection()->isChecked());
    QTest::mouseClick(editor->Editor()->OkButton(), Qt::LeftButton);
    ASSERT_TRUE(Package.Env.RunUntil([this] { return Opened != nullptr; }));
    EXPECT_EQ(Opened->Config()->ActiveKeys(), (std::vector<std::string>{"Type", "Count"}));
    EXPECT_EQ(Opened->Config()->Scope(), ReportTarget::Type::Selected);
    ASSERT_EQ(Opened->RowCount(), 1);
    // Grouped by type, all vessels together would also make a single row, so the identifiers are
    // what prove that just the selected one was counted.
    EXPECT_EQ((*Opened->Rows())[0]->Uids(),
              std::vector<model::elements::ElementIdentifier>{Element(*vessel)});
}

}  // namespace
}  // namespace qzr::output
