/*
 * Drives the table grid, its resizer, the list selection dialog and the checkbox through mouse
 * events and direct calls, and checks the texts, icon names and flags they then report. A
 * ShellHost supplies the window and canvas of each test. The table test fills its grid from
 * Provider and reads it back with Column. Steps inside a test build on one another: the sort,
 * selection or ticks left by one step are where the next one starts, so they cannot be reordered
 * freely.
 */
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "shell/ui/CheckboxButton.h"
#include "shell/ui/ListSelection.h"
#include "shell/ui/LoadDocumentProxy.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/TableController.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;

// The rows differ in what they lack: Valve has no fourth text and Anchor no typed values. Their
// order (pump, Valve, beam, Anchor) is neither ascending nor descending by name, so a return to it
// can be told from both sorts.
std::shared_ptr<GridDataProvider> Provider() {
    auto provider = std::make_shared<GridDataProvider>();
    provider->ColumnList = {{"Pick", false, ColumnType::Selection},
                            {"Name", true, ColumnType::Unspecified},
                            {"Count", true, ColumnType::Number},
                            {"Note", false, ColumnType::Description}};
    const auto row = [](std::vector<std::string> texts, std::optional<std::vector<ReferenceValue>> refs) {
        return std::make_shared<ReportResultRow>(std::move(texts), std::move(refs));
    };
    // Mixed kinds in the count column: integers, a text and a row without typed values.
    provider->RowList = {
        row({"", "pump", "10", "a"},
            std::vector<ReferenceValue>{{}, std::string("pump"), std::int64_t{10}, {}}),
        row({"", "Valve", "9"}, std::vector<ReferenceValue>{{}, std::string("Valve"), std::int64_t{9}, {}}),
        row({"", "beam", "many", "c"},
            std::vector<ReferenceValue>{{}, std::string("beam"), std::string("many"), {}}),
        row({"", "Anchor", "2", "d"}, std::nullopt),
    };
    return provider;
}

// Reads the cells from top to bottom as the grid holds them, so the result reflects the current
// sort. CellValue gives the icon name for image cells, which is why the selection column reads as
// EMPTY or SELECT.
std::vector<std::string> Column(const TableController& table, int column) {
    std::vector<std::string> values;
    for (int row = 0; row < table.grid()->rowCount(); ++row) {
        values.push_back(table.CellValue(row, column).toStdString());
    }
    return values;
}

TEST(TableGridUiTest, HeaderClicksSortUpDownAndBackAndMixedKindsSortByKindThenValue) {
    ShellHost host(800, 480);
    auto* grid = new QTableWidget(host.canvas);
    grid->setGeometry(10, 10, 600, 300);
    grid->show();
    auto provider = Provider();
    auto* object = engine::SceneObject::Create("Table", nullptr);
    auto* table = object->AddComponent<TableController>(grid, provider);
    table->Init();
    table->RefreshGrid();
    host.Frame();
    EXPECT_EQ(Column(*table, 3), (std::vector<std::string>{"a", "", "c", "d"}))
        << "short rows show empty cells";
    EXPECT_EQ(Column(*table, 0), (std::vector<std::string>(4, "EMPTY")));

    // The event goes to the header's viewport, which is what receives the mouse in a scrolling
    // view. The point is the middle of the section, clear of the edges where a press would start a
    // resize: a section at 100 that is 80 wide is clicked at 140.
    const auto clickHeader = [&](int column) {
        QHeaderView* header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
    };
    clickHeader(1);
    EXPECT_EQ(table->SortOrder, TableController::SortOrders::Ascending);
    // The order ignores case: by character codes Valve would come before beam.
    EXPECT_EQ(Column(*table, 1), (std::vector<std::string>{"Anchor", "beam", "pump", "Valve"}));
    EXPECT_EQ(table->HeaderIcon(1), "ASC");
    clickHeader(1);
    EXPECT_EQ(Column(*table, 1), (std::vector<std::string>{"Valve", "pump", "beam", "Anchor"}));
    EXPECT_EQ(table->HeaderIcon(1), "DESC");
    clickHeader(1);
    EXPECT_EQ(table->SortOrder, TableController::SortOrders::None);
    // The third click brings back the provider's own order, not one derived from the sorts before
    // it.
    EXPECT_EQ(Column(*table, 1), (std::vector<std::string>{"pump", "Valve", "beam", "Anchor"}));
    EXPECT_EQ(table->HeaderIcon(1), "");
    // Another header starts again at ascending: integers first (9 before 10), then the texts.
    clickHeader(2);
    EXPECT_EQ(table->SortOrder, TableController::SortOrders::Ascending);
    // The "2" belongs to the row without typed values, so it counts as a text and follows the
    // integer 10.
    EXPECT_EQ(Column(*table, 2), (std::vector<std::string>{"9", "10", "2", "many"}));
    EXPECT_EQ(table->HeaderIcon(1), "");
    EXPECT_EQ(table->HeaderIcon(2), "ASC");
    // A header that does not sort changes nothing.
    clickHeader(3);
    EXPECT_EQ(table->HeaderIcon(2), "ASC");

    // A selection cell switches its row's flag; twice is back to not selected.
    const QRect cell = grid->visualItemRect(grid->item(1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(table->CellValue(1, 0), "SELECT");
    // The grid is still sorted by count, so row 1 shows pump, which stands at 0 in RowList. The
    // index 1 is therefore that of the shown row, not of the provider's.
    EXPECT_EQ(table->GetSelectedIndexes(), std::vector<int>{1});
    // The rectangle was taken before the first click, so this hits the same cell only as long as a
    // switched flag leaves the rows in place.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(table->CellValue(1, 0), "EMPTY");
    EXPECT_TRUE(table->GetSelectedIndexes().empty());
    EXPECT_TRUE(testing::DrawsSomething(host.Grab(), grid->geometry()));

    // A second selection column is refused.
    provider->ColumnList.push_back({"Again", false, ColumnType::Selection});
    // Both tables share the provider, so the first one's column list has grown too; it is not
    // refreshed after this. The refusal comes from Init, not from the constructor, so the
    // component is added without an error.
    auto* second = object->AddComponent<TableController>(new QTableWidget(host.canvas), provider);
    EXPECT_THROW(second->Init(), base::InvalidOperationError);
}

TEST(TableGridUiTest, TheResizerFitsHeaderAndRowsUpToTheReferenceLessItsOffset) {
    ShellHost host(800, 900);
    auto* grid = new QTableWidget(9, 1, host.canvas);
    // NeededHeight gives no value while the table shows no header, and the comparisons below would
    // then fail.
    grid->show();
    auto* reference = new QWidget(host.canvas);
    reference->resize(100, 800);
    // Fixed heights make the sum known whatever the font or style: 9 rows of 100 are 900.
    for (int row = 0; row < 9; ++row) {
        grid->setRowHeight(row, 100);
    }
    host.Frame();
    TableResizer& resizer = *engine::SceneObject::Create("Layout", nullptr)->AddComponent<TableResizer>(grid);
    resizer.FullScreenReference = reference;
    const int header = grid->horizontalHeader()->height();
    // With MaxSizeOffset at its default of -1 the reference sets no limit, although 900 and the
    // header exceed its 800.
    EXPECT_EQ(resizer.NeededHeight(), header + 900);
    resizer.MaxSizeOffset = 100;
    // The limit is now the reference's height less the offset: 800 - 100 = 700.
    EXPECT_EQ(resizer.NeededHeight(), 700);
    resizer.Resize();
    EXPECT_EQ(grid->height(), 700);
}

TEST(ListSelectionUiTest, ChoicesComeSortedUnavailableOnesStayOffAndTheCallersMapChanges) {
    ShellHost host;
    std::map<std::string, bool> areas{{"Steel", true}, {"piping", true}, {"Cables", false}, {"Air", true}};
    std::vector<bool> answers;
    // The callback gets the caller's own map, not a copy, as the address check shows. The map and
    // the answers are captured by reference, so both have to outlive the dialog.
    ListSelection* dialog = ListSelection::Show(areas, [&](std::map<std::string, bool>& settings, bool ok) {
        EXPECT_EQ(&settings, &areas);
        answers.push_back(ok);
    });
    host.Frame();
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "Select display style groups"));
    EXPECT_TRUE(testing::DrawsSomething(host.Grab(), dialog->Panel->geometry()));
    std::vector<std::string> shown;
    for (QCheckBox* box : dialog->Panel->findChildren<QCheckBox*>()) {
        shown.push_back(box->text().toStdString());
    }
    // Case is ignored here as well: piping stands between Cables and Steel.
    EXPECT_EQ(shown, (std::vector<std::string>{"Air", "Cables", "piping", "Steel"}));
    EXPECT_FALSE(dialog->SettingButtons["Cables"]->Interactable());

    QCheckBox* air = dialog->SettingButtons["Air"]->button();
    // A checkbox reacts to its mark and label, not to empty space beside them, so the click is
    // aimed near the left edge instead of the centre.
    QTest::mouseClick(air, Qt::LeftButton, Qt::NoModifier, QPoint(8, air->height() / 2));
    // The map follows a box at once, while the dialog is still open and before any answer.
    EXPECT_FALSE(areas["Air"]);
    dialog->SelectAll();
    EXPECT_TRUE(areas["Air"]);
    EXPECT_FALSE(areas["Cables"]) << "an unavailable choice is not checked";
    dialog->DeselectAll();
    EXPECT_FALSE(areas["Steel"]);
    QTest::mouseClick(dialog->ButtonClose, Qt::LeftButton);
    host.Frame();
    // Comparing the whole list also shows that closing answers exactly once.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(testing::ShowsText(host.window.get(), "Select display style groups"));
}

TEST(ListSelectionUiTest, TheColourFileGroupQuestionIsTheListSelectionDialog) {
    ShellHost host;
    ColorGroupSelection question;
    std::vector<std::optional<std::vector<std::string>>> answers;
    // Asks through the same question object each time and returns the dialog now on screen. An
    // earlier dialog may still be among the window's children, so hidden ones are passed over; the
    // result is null when none is visible.
    const auto ask = [&] {
        question.SelectGroups(
            {"Status", "Area", "Insulation"},
            [&](std::optional<std::vector<std::string>> groups) { answers.push_back(groups); });
        host.Frame();
        const auto dialogs = host.window->findChildren<QWidget*>("ListSelection");
        QWidget* shown = nullptr;
        for (QWidget* dialog : dialogs) {
            shown = dialog->isVisible() ? dialog : shown;
        }
        return shown;
    };
    QWidget* dialog = ask();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "Select display style groups"));
    std::vector<std::string> shown;
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
        EXPECT_TRUE(box->isChecked()) << "every group is offered ticked";
        shown.push_back(box->text().toStdString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Area", "Insulation", "Status"}));
    QCheckBox* area = dialog->findChild<QCheckBox*>("Area");
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(8, area->height() / 2));
    QTest::mouseClick(dialog->findChild<QPushButton*>("Continue"), Qt::LeftButton);
    host.Frame();
    ASSERT_EQ(answers.size(), 1U);
    // The boxes are sorted for display, but the answer keeps the order in which the groups were
    // passed in, here without the unticked Area.
    EXPECT_EQ(answers[0], (std::vector<std::string>{"Status", "Insulation"})) << "in the file's order";

    dialog = ask();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton*>("Close"), Qt::LeftButton);
    host.Frame();
    ASSERT_EQ(answers.size(), 2U);
    EXPECT_FALSE(answers[1].has_value()) << "closing loads nothing";
    EXPECT_FALSE(testing::ShowsText(host.window.get(), "Select display style groups"));
}

TEST(CheckboxButtonUiTest, OnlyRealChangesAreAnnouncedAndAnUnusableBoxShowsNoMark) {
    ShellHost host;
    CheckboxButton* box = CheckboxButton::Create(host.canvas, "Box");
    std::vector<bool> changes;
    box->OnCheckedChanged.Subscribe([&](bool value) { changes.push_back(value); });
    box->SetChecked(false);
    // A new box is already unchecked, so setting it to false is no change.
    EXPECT_TRUE(changes.empty());
    box->ToggleState();
    box->ToggleState();
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    // Checked and usable, then unusable, then unchecked and usable: mark, nothing, empty box.
    box->SetChecked(true);
    EXPECT_TRUE(box->CheckedImage() && !box->UncheckedImage());
    box->SetInteractable(false);
    // Being unusable hides the tick without forgetting it: the box shows it again once it is
    // usable, with no further SetChecked.
    EXPECT_FALSE(box->button()->isChecked());
    EXPECT_FALSE(box->CheckedImage() || box->UncheckedImage());
    box->SetInteractable(true);
    EXPECT_TRUE(box->button()->isChecked());
    box->SetChecked(false);
    EXPECT_TRUE(!box->CheckedImage() && box->UncheckedImage());
    EXPECT_FALSE(box->button()->isChecked());
}

}  // namespace
}  // namespace qzr::shell
