// Reports in their tabs, used as a user meets them: a report opens in a tab named after it, a click on a
// column's title sorts it (numerically when every value is a whole number), the cell filter dialog (a right
// click on a cell) and the special phrases dialog show or hide values, the quick-filter line filters as the
// user types (at every keystroke only in small reports), and a reload keeps the moved column order, the
// sorting and the filters. Rows are read back from the window's table.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "output/reports/ReportDefinition.h"
#include "output/reports/ReportGeneratorResult.h"
#include "output/reports/ReportTestSupport.h"
#include "output/ui/AddInput.h"
#include "output/ui/ReportGridCellFilterDialog.h"
#include "output/ui/ReportTabController.h"
#include "output/ui/SpecialPhrasesDialogController.h"
#include "platform/Clipboard.h"
#include "shell/localization/TranslationManager.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::output {
namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;
using Table = std::vector<std::vector<std::string>>;

// A report of `keys` over a table whose first row names its columns: each report row takes the cells of
// the keys' columns, so a report generated again with the keys in another order has its cells in that order.
std::shared_ptr<ReportGeneratorResult> MakeReport(const std::string& name, const Table& table,
                                                  std::vector<std::string> keys) {
    // The same `keys` go into the config and the definition, so the report's attributes and the
    // cells built below agree in number and order.
    auto config = std::make_shared<test::FixedReportAttributeConfig>(keys);
    auto definition = std::make_shared<ReportDefinition>();
    definition->SetName(name);
    definition->Attributes = keys;
    config->SetDefinition(definition);
    config->SetScope(ReportTarget::Type::All);
    auto result = std::make_shared<ReportGeneratorResult>(config);
    ReportRows rows;
    // Row 0 holds the column names, so the data starts at 1 and `r` also serves as the element's
    // number below.
    for (std::size_t r = 1; r < table.size(); ++r) {
        std::vector<std::string> cells;
        for (const std::string& key : keys) {
            // Each key has to be one of the names in row 0. For an unknown key std::find gives the
            // end, and the index would point one past the last cell.
            const auto column = std::find(table[0].begin(), table[0].end(), key) - table[0].begin();
            cells.push_back(table[r][static_cast<std::size_t>(column)]);
        }
        // Every row stands for one element numbered like its place in the table: P-101 is element
        // 1 and P-103 is element 3. The selection test counts on these numbers.
        rows.push_back(std::make_shared<ReportResultRow>(
            cells, std::vector<ElementIdentifier>{
                       ElementIdentifier(static_cast<std::int32_t>(r), ElementSource::ThreeD)}));
    }
    result->SetRows(std::move(rows));
    return result;
}

// The values are chosen for the sorts and filters below. Each Size is a whole number, with a sign
// in "-5" and a separator in "1,000". Kind holds two pairs that differ in letter case alone, and
// one Tag does not start with "P-".
const Table kValves = {
    {"Tag", "Size", "Kind"},  {"P-101", "10", "gate"},  {"P-102", "9", "Ball"},
    {"P-103", "100", "GATE"}, {"X-200", "-5", "check"}, {"P-104", "1,000", "ball"},
};

// Runs a real report controller in a host window. The services around it are lambdas that write to
// the fixture's members, so a test can read afterwards what the report asked for.
class ReportViewUiTest : public ::testing::Test {
protected:
    // The tab controller is made before the report controller, whose `Tabs` service hands it out.
    // The view lies below the strip, so clicks on the one do not land on the other.
    void SetUp() override {
        // The shell's tab strip across the top of the window.
        auto* strip = new QWidget(host.window.get());
        new QHBoxLayout(strip);
        strip->setGeometry(0, 0, host.window->width(), 36);
        tabs = engine::SceneObject::Create("TabBar")->AddComponent<shell::TabButtonController>(
            strip, shell::testing::MessageBoxes());
        host.Frame();
        view = new QWidget(host.window.get());
        view->setGeometry(0, 40, 640, 440);
        view->show();
        ReportViewServices services;
        // Answers at once, before the call returns, with a report built from the fixture's current
        // `table`. Taking the config's active keys gives the new report its cells in the column
        // order the user left.
        services.Regenerate = [this](std::shared_ptr<IReportAttributeConfig> config,
                                     ReportViewServices::ResultAction done) {
            ++regenerated;
            auto result = MakeReport(config->Definition()->Name(), table, config->ActiveKeys());
            done(result);
        };
        services.ShowInModel = [this](const ReportViewServices::Uids& uids) { shown = uids; };
        services.ShowInformation = [this](const std::string& text) { information = text; };
        services.Tabs = [this] { return tabs; };
        reports = std::make_unique<ReportTabController>(view, services);
    }
    // The dialogs are windows of their own, so they are found among the application's top-level
    // widgets and not below `view`. A dialog that deletes itself on closing does so later, which
    // keeps the pointers of this loop valid.
    void TearDown() override {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(top) != nullptr) {
                top->close();
            }
        }
        // The controller goes while the host window, which owns `view`, still stands.
        reports.reset();
        host.Frame();
    }

    // The report is built from `table` as it is now, so a test that wants other values has to
    // change `table` before this call.
    ReportView* Open(const std::string& name, std::vector<std::string> keys = {"Tag", "Size", "Kind"}) {
        reports->CreateNewTab(MakeReport(name, table, std::move(keys)));
        host.Frame();
        return reports->Current();
    }
    // The texts of one column of the rows the window shows, top to bottom.
    static std::vector<std::string> Shown(ReportView* report, int column) {
        // Reads the model behind the table after sorting and filtering, so row 0 is the topmost
        // row shown. `column` is the logical index: dragging a title elsewhere does not change
        // which values are read.
        std::vector<std::string> texts;
        const QAbstractItemModel* model = report->Grid()->Table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            texts.push_back(model->data(model->index(row, column)).toString().toStdString());
        }
        return texts;
    }
    // Takes the logical column and gives the middle of its title wherever it now stands: a title
    // that starts at x = 100 and is 80 wide is clicked at x = 140.
    static QPoint TitlePoint(ReportGridHeader* header, int column) {
        return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2, 6};
    }
    void ClickTitle(ReportView* report, int column) {
        ReportGridHeader* header = report->Grid()->Header;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, TitlePoint(header, column));
        host.Frame();
    }
    void ClickCell(ReportView* report, int row, int column, Qt::MouseButton button = Qt::LeftButton,
                   Qt::KeyboardModifiers modifiers = {}) {
        // `row` counts the rows as they are shown now, so after a sort the same number can mean
        // another element. The cell has to be scrolled into view, since the click goes to the
        // centre of its rectangle in the viewport.
        ReportGridTable* grid = report->Grid()->Table();
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), button, modifiers, cell.center());
        host.Frame();
    }
    template <typename T>
    static T* OpenDialog() {
        // A closed dialog can stay among the top-level widgets until it is deleted, so it has to
        // be visible to count. The null result also lets a test check that a dialog has gone.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = dynamic_cast<T*>(top); dialog != nullptr && dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }
    void Click(QWidget* widget) {
        // A failed assertion here leaves this helper and not the calling test. It reports a button
        // that was not found instead of clicking on null.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        host.Frame();
    }

    // Declared first and so destroyed last: the window is the parent of the strip and of `view`,
    // which the members below point to.
    shell::testing::ShellHost host{800, 520};
    shell::TabButtonController* tabs = nullptr;
    QWidget* view = nullptr;
    std::unique_ptr<ReportTabController> reports;
    // Each test has its own copy to change. `Open` and the Regenerate service both read it, so a
    // change made after opening shows up at the next reload.
    Table table = kValves;
    int regenerated = 0;
    ReportViewServices::Uids shown;
    std::string information;
};

TEST_F(ReportViewUiTest, AReportOpensInItsTabAndSortsByAClickOnAColumnTitle) {
    ReportView* report = Open("Valves");
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(tabs->IsTabOpen(shell::TabInfo(shell::TabViewType::Report, "Valves")));
    EXPECT_TRUE(tabs->IsActiveTab(shell::TabViewType::Report));
    EXPECT_TRUE(report->isVisible());
    // The row of column names is not counted: six rows in the table make five in the report.
    EXPECT_EQ(report->Title->text().toStdString(), "Valves (5 Rows)");
    EXPECT_EQ(report->DefinitionTargetText->text().toStdString(), "Target elements: All");
    EXPECT_EQ(Shown(report, 0), (std::vector<std::string>{"P-101", "P-102", "P-103", "X-200", "P-104"}));

    // Whole numbers sort by value, signs and thousands separators included.
    ClickTitle(report, 1);
    // By value "1,000" comes last, after "100". Sorted as text it would stand before "10", as the
    // test with "n/a" shows.
    EXPECT_EQ(Shown(report, 1), (std::vector<std::string>{"-5", "9", "10", "100", "1,000"}));
    ClickTitle(report, 1);
    EXPECT_EQ(Shown(report, 1), (std::vector<std::string>{"1,000", "100", "10", "9", "-5"}));
    // A third click sorts ascending again; sorting another column clears the first one's indicator.
    ClickTitle(report, 1);
    EXPECT_EQ(Shown(report, 1).front(), "-5");
    ClickTitle(report, 2);
    // Culture-aware: letters before their case, lower case first.
    EXPECT_EQ(Shown(report, 2), (std::vector<std::string>{"ball", "Ball", "check", "gate", "GATE"}));
    // The optional has three states: empty for a column that is not sorted, true for ascending and
    // false for descending.
    EXPECT_FALSE(report->Grid()->Header->At(1)->SortAscending().has_value());
    EXPECT_EQ(report->Grid()->Header->sortIndicatorSection(), 2);
}

// An open report follows the user's language: its tool bar, its title with the row count, its elements and
// the name of a new report. However narrow its tab, no label of the tool bar is cut: what does not fit goes
// into the bar's extension menu.
TEST_F(ReportViewUiTest, AnOpenReportSpeaksTheUsersLanguageAndItsToolBarCutsNoLabel) {
    ReportView* report = Open("Valves");
    ASSERT_NE(report, nullptr);
    // The destructor sets English again even when an ASSERT leaves the test early. The language is
    // shared by the whole program, and the other tests compare English texts.
    struct InGerman {
        InGerman() { shell::TranslationManager::SetLanguage("de"); }
        ~InGerman() { shell::TranslationManager::SetLanguage("en"); }
    } german;
    host.Frame();
    EXPECT_EQ(report->Title->text().toStdString(), "Valves (5 Zeilen)");
    EXPECT_EQ(report->DefinitionTargetText->text().toStdString(), "Zielelemente: Alle");
    EXPECT_EQ(report->ViewInModelButton->text().toStdString(), "Im Modell anzeigen");
    EXPECT_EQ(report->CustomiseButton->text().toStdString(), "Spalten…");
    EXPECT_EQ(report->QuickFilterToggle->text().toStdString(), "Schnellfilter");
    // rfind with position 0 matches at the very start and nowhere else, so this checks the prefix
    // and leaves the rest of the name open.
    EXPECT_EQ(ReportDefinition().Name().rfind("Neuer Bericht ", 0), 0u);

    auto* bar = report->findChild<QToolBar*>("ReportToolBar");
    ASSERT_NE(bar, nullptr);
    // From ample to far too narrow, so that the bar has to move buttons into its extension menu on
    // the way.
    for (const int width : {900, 420, 200}) {
        SCOPED_TRACE(width);
        report->resize(width, 400);
        // The bar lays out its buttons while events are handled, so their sizes are read after
        // that.
        QApplication::processEvents();
        int shown = 0;
        for (QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            // The arrow that opens the extension menu is the bar's own button and carries no
            // label. Buttons moved into that menu are hidden in the bar, so their geometry says
            // nothing.
            if (button->objectName() == "qt_toolbar_ext_button" || !button->isVisible()) {
                continue;
            }
            ++shown;
            // A button at least as wide as its size hint has room for its whole label, and the
            // next check keeps its right edge inside the bar.
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            EXPECT_LE(button->geometry().right(), bar->width()) << button->text().toStdString();
        }
        // Without this the loop would also pass when every button was hidden.
        EXPECT_GT(shown, 0);
    }
}

TEST_F(ReportViewUiTest, AValueThatIsNotAWholeNumberSortsTheColumnAsText) {
    // Replaces the Size "9" of P-102. One such value is enough to have the whole column compared
    // as text, where "1,000" comes before "10" and "100" follows it.
    table[2][1] = "n/a";
    ReportView* report = Open("Valves");
    ClickTitle(report, 1);
    EXPECT_EQ(Shown(report, 1), (std::vector<std::string>{"-5", "1,000", "10", "100", "n/a"}));
}

TEST_F(ReportViewUiTest, TheCellFilterDialogHidesOrShowsOnlyTheValueOfTheClickedCell) {
    // Both cases click the "gate" of P-101. Hiding it takes away P-101 and P-103 (GATE) and leaves
    // three rows, while showing it exclusively leaves just those two.
    const struct {
        const char* button;
        std::vector<std::string> tags;
    } cases[] = {
        {"HideButton", {"P-102", "X-200", "P-104"}},
        {"ShowOnlyButton", {"P-101", "P-103"}},
    };
    for (const auto& c : cases) {
        // The button's name is part of the report's name, so each case opens a tab of its own and
        // starts without the filter of the case before.
        ReportView* report = Open(std::string("Valves ") + c.button);
        ClickCell(report, 0, 2, Qt::RightButton);
        auto* dialog = OpenDialog<ReportGridCellFilterDialog>();
        ASSERT_NE(dialog, nullptr) << c.button;
        EXPECT_EQ(dialog->Header()->text().toStdString(), "Filter for value: gate");
        EXPECT_TRUE(report->Grid()->Header->QuickFilterLineVisible());
        Click(dialog->findChild<QPushButton*>(c.button));
        // Whole values, any letter case.
        EXPECT_EQ(Shown(report, 0), c.tags) << c.button;
        // While a filter is active the title gives shown and total rows, such as "Valves
        // HideButton (3/5 Rows)".
        EXPECT_EQ(report->Title->text().toStdString(),
                  "Valves " + std::string(c.button) + " (" + std::to_string(c.tags.size()) + "/5 Rows)");
        // One phrase is counted whichever of the two sets it went into, so both cases expect "1".
        ReportGridHeaderColumn* kind = report->Grid()->Header->At(2);
        EXPECT_EQ(kind->SpecialPhrasesCountText(), "1");
        EXPECT_EQ(report->Grid()
                      ->Model()
                      ->headerData(2, Qt::Horizontal, Qt::BackgroundRole)
                      .value<QBrush>()
                      .color(),
                  ReportGridModel::FilterActiveColor);
        EXPECT_EQ(OpenDialog<ReportGridCellFilterDialog>(), nullptr) << c.button;
    }
}

TEST_F(ReportViewUiTest, TheSpecialPhrasesDialogAddsTypedPhrasesAndRemovesThem) {
    ReportView* report = Open("Valves");
    // The column's phrases button is clicked with the mouse, so the quick-filter line has to be
    // shown first.
    Click(report->QuickFilterToggle);
    ReportGridHeaderColumn* kind = report->Grid()->Header->At(2);
    ASSERT_TRUE(kind->QuickFilterCell()->isVisible());
    Click(kind->SpecialPhrasesButton());
    auto* dialog = OpenDialog<SpecialPhrasesDialogController>();
    ASSERT_NE(dialog, nullptr);

    // Two show-only phrases: rows with either value remain.
    for (const char* phrase : {"check", "BALL"}) {
        // The phrases add up: "check" alone keeps X-200, and "BALL" brings in Ball and ball, as
        // letter case does not count.
        QTest::keyClicks(dialog->InputShown->Input, phrase);
        Click(dialog->InputShown->Add);
    }
    EXPECT_EQ(Shown(report, 0), (std::vector<std::string>{"P-102", "X-200", "P-104"}));
    EXPECT_EQ(kind->SpecialPhrasesCountText(), "2");
    EXPECT_TRUE(dialog->InputShown->Input->text().isEmpty());
    // A hidden phrase on top, listed in its own container.
    QTest::keyClicks(dialog->InputHidden->Input, "check");
    Click(dialog->InputHidden->Add);
    // "check" is now in both sets, and hiding wins over showing: X-200 goes although it is also to
    // be shown exclusively.
    EXPECT_EQ(Shown(report, 0), (std::vector<std::string>{"P-102", "P-104"}));
    ASSERT_EQ(dialog->ListItems().size(), 3U);
    // The three items are check and BALL in the shown list and check in the hidden one. The texts
    // cannot tell the two check items apart, so the parent container does.
    EXPECT_EQ(
        std::count_if(dialog->ListItems().begin(), dialog->ListItems().end(),
                      [&](const auto& item) { return item->parentWidget() == dialog->ContainerHidden; }),
        1);

    // Removing every phrase shows all rows again and the title loses the filter colour.
    while (!dialog->ListItems().empty()) {
        // Each removal builds the list anew, so the first item is looked up again on every pass
        // and no pointer is kept from one click to the next.
        Click(dialog->ListItems().front()->RemoveButton);
    }
    EXPECT_EQ(Shown(report, 0).size(), 5U);
    EXPECT_EQ(report->Title->text().toStdString(), "Valves (5 Rows)");
    EXPECT_FALSE(report->Grid()->Model()->headerData(2, Qt::Horizontal, Qt::BackgroundRole).isValid());
}

TEST_F(ReportViewUiTest, QuickFiltersFollowEveryKeystrokeOnlyBelowThreeHundredRows) {
    // The two counts stand on either side of the limit: 299 rows filter while typing, 300 rows
    // wait for Return.
    for (const int count : {299, 300}) {
        table = {{"Tag", "Size", "Kind"}};
        for (int i = 0; i < count; ++i) {
            table.push_back({"T-" + std::to_string(i), std::to_string(i), i % 2 == 0 ? "even" : "odd"});
        }
        ReportView* report = Open("Rows " + std::to_string(count));
        Click(report->QuickFilterToggle);
        QLineEdit* input = report->Grid()->Header->At(0)->QuickFilterInput();
        input->setFocus();
        QTest::keyClicks(input, "T-1*");
        host.Frame();
        // Taken before Return is pressed, so it shows what the keystrokes alone have done.
        const std::size_t typed = Shown(report, 0).size();
        QTest::keyClick(input, Qt::Key_Return);
        host.Frame();
        // T-1, T-10 to T-19 and T-100 to T-199.
        EXPECT_EQ(Shown(report, 0).size(), 111U) << count;
        EXPECT_EQ(typed, count < 300 ? 111U : static_cast<std::size_t>(count)) << count;
    }
}

TEST_F(ReportViewUiTest, AReloadKeepsTheMovedColumnOrderTheSortingAndTheFilters) {
    ReportView* report = Open("Valves");
    ReportGridHeader* header = report->Grid()->Header;
    // The user drags Kind to the front, sorts it descending and filters Tag.
    header->moveSection(header->visualIndex(2), 0);
    // Kind keeps its logical index 2 after the move, and that is the index ClickTitle takes. The
    // first click sorts ascending, the second descending.
    ClickTitle(report, 2);
    ClickTitle(report, 2);
    // The text is set and then reported as finished, so the filter applies without simulated
    // keystrokes.
    header->At(0)->SetQuickFilterText("P-*");
    header->At(0)->OnFilterEndEdit("P-*");
    // Descending by Kind gives GATE, gate, Ball, ball. X-200, the one "check", is missing because
    // its tag does not match "P-*".
    ASSERT_EQ(Shown(report, 0), (std::vector<std::string>{"P-103", "P-101", "P-102", "P-104"}));
    EXPECT_EQ(report->Grid()->GetColumnsInCurrentSortOrder(),
              (std::vector<std::string>{"Kind", "Tag", "Size"}));

    Click(report->ReloadButton);
    ASSERT_EQ(regenerated, 1);
    ASSERT_EQ(reports->Current(), report);
    // The header is fetched again, as the reload may have put another in its place. Columns are
    // now numbered in the order the user left them: Kind was 2 and is 0.
    header = report->Grid()->Header;
    ASSERT_EQ(header->Count(), 3);
    EXPECT_EQ(header->At(0)->Key(), "Kind");
    EXPECT_EQ(header->At(1)->Key(), "Tag");
    EXPECT_EQ(header->At(0)->SortAscending(), std::optional<bool>(false));
    EXPECT_EQ(header->At(1)->QuickFilterText(), "P-*");
    // Column 0 now holds Kind and column 1 Tag, the same four rows as before the reload read with
    // the new numbers.
    EXPECT_EQ(Shown(report, 0), (std::vector<std::string>{"GATE", "gate", "Ball", "ball"}));
    EXPECT_EQ(Shown(report, 1), (std::vector<std::string>{"P-103", "P-101", "P-102", "P-104"}));
}

TEST_F(ReportViewUiTest, SelectedRowsEnableTheirCommandsAndGoToTheModel) {
    ReportView* report = Open("Valves");
    EXPECT_FALSE(report->ViewInModelButton->isEnabled());
    // The click selects row 0, Shift extends the selection to rows 0 to 2, and Ctrl takes row 1
    // out again. Rows 0 and 2 remain, which are elements 1 and 3.
    ClickCell(report, 0, 0);
    ClickCell(report, 2, 0, Qt::LeftButton, Qt::ShiftModifier);
    ClickCell(report, 1, 0, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_TRUE(report->ViewInModelButton->isEnabled());
    Click(report->ViewInModelButton);
    EXPECT_EQ(shown, (ReportViewServices::Uids{ElementIdentifier(1, ElementSource::ThreeD),
                                               ElementIdentifier(3, ElementSource::ThreeD)}));
    // A plain click selects the one row.
    ClickCell(report, 4, 1);
    EXPECT_EQ(report->Grid()->SelectedRows().size(), 1U);
}

TEST_F(ReportViewUiTest, CopyingTheDefinitionOfAnUnsortedGridWritesTheColumnOrderAndNoSortColumn) {
    ReportView* report = Open("Valves");
    ReportGridHeader* header = report->Grid()->Header;
    // Only the title moves: in the model Size is still column 1. The copied text has to follow the
    // order on the screen, which is Size, Tag, Kind.
    header->moveSection(header->visualIndex(1), 0);
    Click(report->CopyDefinitionButton);
    EXPECT_EQ(platform::Clipboard::FromClipboard(),
              "\"Valves\"\t\"\"\t\"\"\t\"\"\t\"undefined\"\t\"All\"\t\"Size\"\t\"Tag\"\t\"Kind\"");
    EXPECT_EQ(information, "The report definition was copied to the clipboard.");
}

TEST_F(ReportViewUiTest, ClosingAReportTabDestroysItsViewAndTheSameReportOpensAgainInANewTab) {
    // The QPointer turns null when the view is destroyed, so it can be compared later without
    // touching a deleted object.
    QPointer<ReportView> first = Open("Valves");
    ASSERT_NE(first, nullptr);
    tabs->CloseTab(shell::TabInfo(shell::TabViewType::Report, "Valves"));
    // The view may be destroyed some frames after its tab closes. The bound of ten makes a view
    // that stays alive fail the test instead of hanging it.
    for (int i = 0; i < 10 && first != nullptr; ++i) {
        host.Frame();
    }
    EXPECT_EQ(first, nullptr);
    ReportView* second = Open("Valves");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(tabs->IsTabOpen(shell::TabInfo(shell::TabViewType::Report, "Valves")));
    // One view and not two: the closed one has left the controller's list as well.
    EXPECT_EQ(reports->ViewsController()->GetOpenViews().size(), 1U);
}

}  // namespace
}  // namespace qzr::output
