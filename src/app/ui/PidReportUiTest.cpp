// Reports of the P&ID sheets in the running window: the sheets' menu offers the package's P&ID report
// definitions, a chosen one reports the elements of the sheet in front, a selected row selects its
// elements on the sheet, and the P&ID attribute editor's scopes take every open sheet.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/ui/WindowTestSupport.h"
#include "attributes/ui/DragConfigManager.h"
#include "core/services/InstanceLocator.h"
#include "output/reports/ReportCreator.h"
#include "output/reports/ReportGeneratorResult.h"
#include "output/reports/SorviPidReportAttributeConfig.h"
#include "output/ui/ReportDefinitionSelection.h"
#include "output/ui/ReportGridView.h"
#include "output/ui/ReportTabController.h"
#include "output/ui/ReportView.h"
#include "platform/settings/MiscDataRepository.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "shell/TabInfo.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/TabButtonController.h"
#include "testing/base/RunCommand.h"
#include "testing/sample/SampleSheets.h"

namespace qzr::app {
namespace {

using model::elements::ElementIdentifier;

// The package's P&ID definitions: the element types of the sheet in front, and every element's tag
// with its sheet.
void WriteDefinitions(const std::filesystem::path& root) {
    shared::ExcelSheet sheet("Reports");
    // The first row holds the column titles and each row below it one definition. Attributes run
    // on to the right, one per cell, from the fifth column: "Type" and "Count" fill columns 4 and
    // 5 (counted from 0) although "Attributes" titles just the first of them. "Sheet tags" leaves
    // its scope blank on purpose of the editor test below, which expects the sheet in front as the
    // default.
    const std::vector<std::vector<std::string>> rows{
        {"Name", "Description", "Filter", "Scope", "Attributes"},
        {"Sheet types", "Elements per type", "", "CurrentDrawing", "Type", "Count"},
        {"Sheet tags", "", "", "", "Tag", "Drawing_NAME"}};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            // An empty string leaves its cell unset instead of storing empty text. For "Sheet
            // tags" this writes columns 0, 4 and 5 and skips 1 to 3.
            if (!rows[r][c].empty()) {
                sheet.SetValue(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), rows[r][c]);
            }
        }
    }
    const auto bytes = shared::XlsxWriter::Write({sheet});
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // workbook is complete when the function returns. Binary mode keeps the bytes as they are. An
    // ofstream creates no folders, so Data has to exist under the root beforehand.
    std::ofstream(root / "Data" / "sorviPidReportDefinition.xlsx", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Returns the value of the first attribute with the key. A missing key gives a marker text instead
// of an empty string, so the expected rows carry that text for such an element and the grid has to
// show the same.
std::string AttributeOf(const testing::SamplePidElement& element, const std::string& key) {
    for (const auto& attribute : element.Attributes) {
        if (attribute.Key == key) {
            return attribute.Value;
        }
    }
    return "<does not exist>";
}

// GoogleTest constructs a new fixture for each test, so neither test sees the tabs, dialogs or
// selection the other one left behind.
class PidReportUiTest : public ::testing::Test {
protected:
    PidReportUiTest()
        : run("qzr-pid-report-ui", [](const std::filesystem::path& root) { WriteDefinitions(root); }) {}

    // Clicks the command and polls until the dialog exists and lists both definitions. ASSERT
    // macros need a void function, so failures are recorded with EXPECT and the pointer is handed
    // back; callers must check it for null before going on.
    output::ReportDefinitionSelectionHandler* OpenDialog() {
        auto* button = run.Window().findChild<QToolButton*>("ConfigureSorviPidReportAttributes");
        EXPECT_NE(button, nullptr);
        // EXPECT_NE records the failure but carries on, so this return is what keeps the lines
        // below from using a null button.
        if (button == nullptr) {
            return nullptr;
        }
        EXPECT_TRUE(button->isVisible()) << "the command belongs to the sheets' menu";
        QTest::mouseClick(button, Qt::LeftButton);
        output::ReportDefinitionSelectionHandler* dialog = nullptr;
        EXPECT_TRUE(run.RunUntil([&] {
            // The lookup is repeated on each poll because the dialog may appear some time after
            // the click, and its list may fill later still. The count of 2 matches the two rows of
            // WriteDefinitions and has to change with them.
            dialog = run.Window().findChild<output::ReportDefinitionSelectionHandler*>(
                "ReportDefinitionSelection");
            return dialog != nullptr && dialog->FileItemsContainer()->count() == 2;
        }));
        return dialog;
    }
    // Waits until the tab in front holds a finished report of this name with its grid built. The
    // name matters because another report may already be in front. On a timeout the view polled
    // last is returned, which may be null or a different report; the failed EXPECT marks the test
    // in both cases.
    output::ReportView* WaitForReport(const std::string& name) {
        auto* tabs = core::InstanceLocator::Resolve<output::ReportTabController>();
        output::ReportView* view = nullptr;
        EXPECT_TRUE(run.RunUntil([&] {
            view = tabs != nullptr ? tabs->Current() : nullptr;
            return view != nullptr && view->Result() && view->Result()->Name() == name &&
                   view->Grid() != nullptr;
        }));
        return view;
    }
    using Rows = std::set<std::pair<std::string, std::string>>;
    // The shown rows' cells of their two columns.
    static Rows Shown(output::ReportView* report) {
        // A set makes the comparison independent of the order in which the grid lists its rows.
        Rows rows;
        const QAbstractItemModel* model = report->Grid()->Table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            rows.emplace(model->data(model->index(row, 0)).toString().toStdString(),
                         model->data(model->index(row, 1)).toString().toStdString());
        }
        // The set would swallow repeated rows, so its size is held against the model's: three rows
        // of which two are equal give a set of 2 and fail here.
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(model->rowCount()));
        return rows;
    }
    // The sample's elements of the named sheets.
    std::vector<testing::SamplePidElement> ElementsOn(const std::set<std::string>& sheets) const {
        std::vector<testing::SamplePidElement> elements;
        for (const auto& element : Sample.PidElements) {
            // An element without a Drawing_NAME yields the marker text of AttributeOf and so
            // matches no sheet that is asked for by its real name.
            if (sheets.contains(AttributeOf(element, "Drawing_NAME"))) {
                elements.push_back(element);
            }
        }
        return elements;
    }

    app::test::SampleWindowRun run;
    // The expected rows are computed from this data and not from the repository or the report
    // code, so the tests compare two separate routes to the same result.
    const testing::SampleSheets Sample = testing::SampleSheets::Build(testing::SamplePlant::Build());
};

TEST_F(PidReportUiTest, AChosenDefinitionReportsTheSheetInFrontAndARowSelectsItsElementsThere) {
    // A fatal failure inside a called function ends that function alone; this macro makes it end
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    const auto sheet = run.OpenFirstSheet();
    ASSERT_NE(sheet, nullptr);
    auto* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    QWidget* entry = dialog->findChild<QWidget*>("Definition_Sheet types");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->toolTip(), "Elements per type");

    QListWidget* list = dialog->FileItemsContainer();
    // The key press goes to the list's current row, so focus and row are set first. Row 0 has to
    // be "Sheet types", the first definition in the workbook, or the wait for that report fails.
    list->setFocus();
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    output::ReportView* report = WaitForReport("Sheet types");
    ASSERT_NE(report, nullptr);
    EXPECT_FALSE(report->Result()->HasErrors());
    EXPECT_EQ(report->Result()->Config()->Scope(), output::ReportTarget::Type::CurrentDrawing);
    EXPECT_EQ(report->DefinitionTargetText->text().toStdString(),
              "Target elements: All elements of the current P&ID");

    Rows expected;
    // The definition's "Count" column makes one row per type. Elements of types A, B and A on the
    // sheet give the counts A: 2 and B: 1, hence the expected rows (A, "2") and (B, "1").
    std::map<std::string, int> counts;
    for (const auto& element : ElementsOn({sheet->DisplayName.value_or("")})) {
        ++counts[AttributeOf(element, "Type")];
    }
    for (const auto& [type, count] : counts) {
        expected.emplace(type, std::to_string(count));
    }
    // Without this check an empty report would match an empty expectation.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Shown(report), expected);

    // A row selected in the grid: "Show in model" selects its elements on the sheet.
    output::ReportGridTable* grid = report->Grid()->Table();
    // An item view takes mouse events on its viewport, and visualRect gives its rectangle in
    // viewport coordinates, so both belong together.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    ASSERT_TRUE(run.RunUntil([&] { return report->Grid()->SelectedRows().size() == 1U; }));
    std::vector<ElementIdentifier> uids = report->Grid()->SelectedRows().front()->Uids();
    ASSERT_TRUE(report->ViewInModelButton->isEnabled());
    QTest::mouseClick(report->ViewInModelButton, Qt::LeftButton);
    auto* controller = core::InstanceLocator::Resolve<pid::SorviPidController>();
    // Both lists are sorted before they are compared, since the order of the selection does not
    // matter here. The selection is polled because it may arrive after the click has returned.
    std::sort(uids.begin(), uids.end());
    ASSERT_TRUE(run.RunUntil([&] {
        auto selected = controller->SelectedElements();
        std::sort(selected.begin(), selected.end());
        return selected == uids;
    }));
    EXPECT_EQ(controller->ViewLoadManager()->GetCurrentOpenPid(), sheet) << "the rows' sheet is in front";

    // Back on the report's tab, the select button does the same for the next row.
    shell::TabButtonController::Instance()->SwitchTo(
        shell::TabInfo(shell::TabViewType::Report, "Sheet types"));
    // The sheet came to the front with the previous step, so the button can be clicked only after
    // the switch back to the report has shown it.
    ASSERT_TRUE(run.RunUntil([&] { return report->SelectButton->isVisible(); }));
    // Row 0 is still selected, so a count of one would hold even before the next click takes
    // effect. Comparing with this pointer makes the wait last until the selection has moved to the
    // other row.
    const auto* first = report->Grid()->SelectedRows().front();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, 0)).center());
    ASSERT_TRUE(run.RunUntil([&] {
        return report->Grid()->SelectedRows().size() == 1U && report->Grid()->SelectedRows().front() != first;
    }));
    uids = report->Grid()->SelectedRows().front()->Uids();
    std::sort(uids.begin(), uids.end());
    QTest::mouseClick(report->SelectButton, Qt::LeftButton);
    EXPECT_TRUE(run.RunUntil([&] {
        auto selected = controller->SelectedElements();
        std::sort(selected.begin(), selected.end());
        return selected == uids;
    }));

    // Saved as CSV where the user says, the report reads back with Python's csv module.
    const std::filesystem::path out = run.Root / "out";
    std::filesystem::create_directories(out);
    // The file browser is meant to start in this folder, which is why a bare file name is typed
    // below and the file is expected under it.
    platform::MiscDataRepository::SetLastFileBrowserPath(out.string());
    shell::TabButtonController::Instance()->SwitchTo(
        shell::TabInfo(shell::TabViewType::Report, "Sheet types"));
    ASSERT_TRUE(run.RunUntil([&] { return report->SaveButton->isVisible(); }));
    QTest::mouseClick(report->SaveButton, Qt::LeftButton);
    shell::FileBrowser* browser = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        browser = core::InstanceLocator::Resolve<shell::FileChooserManager>()->CurrentFileBrowser();
        return browser != nullptr;
    }));
    QComboBox* types = browser->TypeSelector().FileTypeDropDown;
    types->setCurrentIndex(types->findText("*.csv"));
    browser->FilenameInput->clear();
    // The name is typed without an extension, yet types.csv is awaited, so the extension has to
    // come from the file type chosen above.
    QTest::keyClicks(browser->FilenameInput, "types");
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    const std::filesystem::path file = out / "types.csv";
    auto* creator = core::InstanceLocator::Resolve<output::ReportCreator>();
    // The file can exist while it is still being written, so the creator must also have finished
    // before Python reads it.
    ASSERT_TRUE(run.RunUntil([&] { return std::filesystem::exists(file) && !creator->IsBusy(); })) << file;
    int status = 0;
    // The header is printed apart from the records, and the records are sorted, so the order of
    // rows in the file does not matter. The path reaches the script as its first argument.
    const std::string records = testing::RunCommand(
        "/usr/bin/python3 -c \"import sys, csv; rows = list(csv.reader(open(sys.argv[1], newline=''), "
        "delimiter=';')); print(rows[0]); print(sorted(tuple(r) for r in rows[1:]))\" '" +
            file.string() + "'",
        status);
    ASSERT_EQ(status, 0) << records;
    // Rebuilds the text Python prints for a list of tuples, such as [('A', '2'), ('B', '1')]. The
    // length is above 1 from the second entry on, which puts the comma between entries. The set's
    // order agrees with Python's sort; type names must hold no quotes or backslashes, which Python
    // would print differently.
    std::string sorted = "[";
    for (const auto& [type, count] : expected) {
        sorted += std::string(sorted.size() > 1 ? ", " : "") + "('" + type + "', '" + count + "')";
    }
    EXPECT_EQ(records, "['Type', 'Count']\n" + sorted + "]\n");
}

TEST_F(PidReportUiTest, TheAttributeEditorOfTheSheetsReportsEveryOpenSheet) {
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    const auto first = run.OpenFirstSheet();
    ASSERT_NE(first, nullptr);
    auto* repository = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
    ASSERT_GE(repository->GetAllDrawings().size(), 2U);
    const auto second = repository->GetAllDrawings()[1];
    bool opened = false;
    // The callback writes to a local variable by reference, so the test waits for it before using
    // the second sheet.
    core::InstanceLocator::Resolve<pid::SorviPidController>()->ViewLoadManager()->OpenPid(
        second, [&] { opened = true; }, std::nullopt);
    ASSERT_TRUE(run.RunUntil([&] { return opened; }));

    auto* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    QWidget* entry = dialog->findChild<QWidget*>("Definition_Sheet tags");
    ASSERT_NE(entry, nullptr);
    // The button is searched below this entry, so it belongs to "Sheet tags". It opens the
    // attribute editor instead of running the definition as it stands.
    QTest::mouseClick(entry->findChild<QPushButton*>("CustomiseButton"), Qt::LeftButton);
    output::SorviPidReportAttributesHandler* editor = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        // The cast gives null for a null pointer and for an editor of another type alike, so the
        // wait goes on until an editor of this type is there.
        editor = qobject_cast<output::SorviPidReportAttributesHandler*>(
            output::ReportDefinitionSelectionHandler::LastEditor().data());
        return editor != nullptr;
    }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->Editor()));
    // Nothing is selected on the sheet in front, and the definition names no scope: the sheet in front.
    EXPECT_TRUE(editor->TargetModeCurrentPid()->isChecked());
    EXPECT_FALSE(editor->TargetModeCurrentPid()->text().endsWith("*"));
    EXPECT_EQ(editor->ReportInfo()->text(), "Sheet tags");
    // Vectors are compared, so the order counts too: the selected keys must stand as in the
    // definition's row.
    EXPECT_EQ(editor->Editor()->SelectedKeys()->GetKeys(), (std::vector<std::string>{"Tag", "Drawing_NAME"}));
    const auto available = editor->Editor()->AvailableKeys()->GetKeys();
    EXPECT_NE(std::find(available.begin(), available.end(), "Count"), available.end());
    EXPECT_EQ(std::find(available.begin(), available.end(), "Color"), available.end());
    for (QRadioButton* toggle : {editor->TargetModeAll(), editor->TargetModeSelection()}) {
        ASSERT_NE(toggle, nullptr);
    }

    QRadioButton* allOpen = editor->TargetModeAllOpen();
    // A radio button reacts to clicks on its indicator and label, not on the blank rest of a wide
    // widget. A point 8 pixels from the left edge at half height avoids that blank part.
    QTest::mouseClick(allOpen, Qt::LeftButton, {}, QPoint(8, allOpen->height() / 2));
    ASSERT_TRUE(allOpen->isChecked());
    QTest::mouseClick(editor->Editor()->OkButton(), Qt::LeftButton);
    output::ReportView* report = WaitForReport("Sheet tags");
    ASSERT_NE(report, nullptr);
    // The definition has no scope, so this value can come only from the choice made in the editor.
    EXPECT_EQ(report->Result()->Config()->Scope(), output::ReportTarget::Type::AllOpen);
    Rows expected;
    for (const auto& element :
         ElementsOn({first->DisplayName.value_or(""), second->DisplayName.value_or("")})) {
        expected.emplace(AttributeOf(element, "Tag"), AttributeOf(element, "Drawing_NAME"));
    }
    // Counts the sheets among the expected rows. Fewer than two would mean that the comparison
    // below could pass without the second sheet adding anything.
    std::set<std::string> sheets;
    for (const auto& [tag, name] : expected) {
        sheets.insert(name);
    }
    EXPECT_EQ(sheets.size(), 2U);
    EXPECT_EQ(Shown(report), expected);
}

}  // namespace
}  // namespace qzr::app
