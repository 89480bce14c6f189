// The report grid's own rules, clicked and typed as a user does: Control and Shift clicks, an edit in one
// of several selected rows that goes to all of them (the edited row first), placeholders that cannot be
// edited, and a filter that lets no row through.

#include "output/ui/ReportGridView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "attributes/custom/CodeList.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "output/reports/ReportTestSupport.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::output {
namespace {

class NoteAttribute final : public attributes::ICustomAttribute {
public:
    NoteAttribute() { _definition.Name = "Note"; }
    explicit NoteAttribute(std::vector<std::string> codes) : NoteAttribute() {
        auto list = std::make_shared<attributes::CodeList>("States");
        for (const auto& code : codes) {
            auto entry = std::make_shared<attributes::CodeListEntry>();
            entry->Value = code;
            list->Entries.push_back(entry);
        }
        _definition.Mode = attributes::CustomAttributeDataType::CodeList;
        _definition.CodeList = list;
    }
    const attributes::CustomAttributeDefinition& Definition() const override { return _definition; }
    std::optional<std::string> GetCustomValue(const std::optional<std::string>&,
                                              const attributes::ElementIdentifier&) const override {
        return std::nullopt;
    }

private:
    attributes::CustomAttributeDefinition _definition;
};

// Filters whenever asked, and writes edits into the rows as the report view does.
class Controller final : public IGridViewController {
public:
    ReportGridView* Grid = nullptr;
    ReportGeneratorResult* Result = nullptr;
    std::vector<std::string> Edited;
    int Deselected = 0;
    int LastSelected = -1;

    bool ApplyFilter(bool) override {
        Grid->ApplyFilter(*Result);
        return true;
    }
    void ChangeCellValue(IReportResultRow& row, std::int32_t i, const std::string& cellValue) override {
        Edited.push_back(row.Get(0).value_or(""));
        row.Set(i, cellValue);
    }
    void OnSelect(std::int32_t count) override { LastSelected = count; }
    void OnDeselect() override { ++Deselected; }
};

class ReportGridViewUiTest : public ::testing::Test {
protected:
    void SetUp() override { Make(std::make_shared<NoteAttribute>()); }
    void Make(std::shared_ptr<attributes::ICustomAttribute> note) {
        delete grid;
        result = std::make_shared<ReportGeneratorResult>(
            std::make_shared<test::FixedReportAttributeConfig>(std::vector<std::string>{"Tag", "Note"}));
        result->SetCustomAttributeDefinitions({{"Note", std::move(note)}});
        ReportRows rows;
        for (const auto& [tag, note] : std::vector<std::pair<std::string, std::string>>{
                 {"A", "old"}, {"B", "old"}, {"C", "-n.a.-"}, {"D", "old"}, {"E", "old"}}) {
            rows.push_back(std::make_shared<ReportResultRow>(std::vector<std::string>{tag, note},
                                                             std::vector<attributes::ElementIdentifier>{}));
        }
        result->SetRows(std::move(rows));
        grid = new ReportGridView(host.window.get());
        grid->setGeometry(0, 0, 600, 400);
        controller.Grid = grid;
        controller.Result = result.get();
        grid->Init(*result, &controller, true);
        grid->show();
        host.Frame();
    }

    void Click(int row, int column, Qt::KeyboardModifiers modifiers = {}) {
        ReportGridTable* table = grid->Table();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers,
                          table->visualRect(table->model()->index(row, column)).center());
        host.Frame();
    }
    std::vector<std::string> Selected() const {
        std::vector<std::string> tags;
        for (const IReportResultRow* row : grid->SelectedRows()) {
            tags.push_back(row->Get(0).value_or(""));
        }
        return tags;
    }

    shell::testing::ShellHost host;
    std::shared_ptr<ReportGeneratorResult> result;
    Controller controller;
    ReportGridView* grid = nullptr;
};

TEST_F(ReportGridViewUiTest, ControlAndShiftClicksFollowTheRulesOfTheGrid) {
    Click(1, 0);
    Click(3, 0, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"B", "C", "D"}));
    // Control on the editable cell of a selected row keeps it selected, so that an edit goes to every
    // selected row; on a cell that cannot be edited (a placeholder, a text) it deselects the row.
    Click(3, 1, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"B", "C", "D"}));
    Click(2, 1, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"B", "D"}));
    Click(3, 0, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(controller.Deselected, 2);
    // Shift after the last clicked row was deselected changes nothing.
    Click(4, 0, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"B"}));
    // A plain click selects one row; Shift upwards from it adds the range.
    Click(4, 1);
    Click(2, 0, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"E", "C", "D"}));
    EXPECT_EQ(controller.LastSelected, 3);
}

TEST_F(ReportGridViewUiTest, AnEditInOneOfSeveralSelectedRowsGoesToAllOfThem) {
    Click(0, 0);
    Click(1, 0, Qt::ControlModifier);
    Click(3, 0, Qt::ControlModifier);
    ReportGridTable* table = grid->Table();
    // The click on the editable cell of a selected row keeps the selection; F2 edits it.
    Click(1, 1);
    ASSERT_EQ(Selected().size(), 3U);
    ASSERT_TRUE(table->model()->flags(table->model()->index(1, 1)) & Qt::ItemIsEditable);
    ASSERT_EQ(table->currentIndex(), table->model()->index(1, 1));
    QTest::keyClick(table, Qt::Key_F2);
    host.Frame();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "checked");
    QTest::keyClick(editor, Qt::Key_Return);
    host.Frame();
    EXPECT_EQ(controller.Edited, (std::vector<std::string>{"B", "A", "D"}));
    std::vector<std::string> notes;
    for (const auto& row : *result->Rows()) {
        notes.push_back(row->Get(1).value_or(""));
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"checked", "checked", "-n.a.-", "checked", "old"}));
    // A placeholder cannot be edited.
    EXPECT_FALSE(table->model()->flags(table->model()->index(2, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(table->model()->flags(table->model()->index(4, 1)) & Qt::ItemIsEditable);
}

TEST_F(ReportGridViewUiTest, AFilterThatLetsNoRowThroughCountsZeroAndClearingItCountsNone) {
    ReportGridHeaderColumn* tag = grid->Header->At(0);
    tag->SetQuickFilterText("Z*");
    tag->OnFilterEndEdit("Z*");
    EXPECT_EQ(result->QuickFilteredCount(), 0);
    EXPECT_EQ(grid->Table()->model()->rowCount(), 0);
    // With no rows every column counts as numeric, and sorting changes nothing.
    EXPECT_TRUE(grid->IsNumericColumn(0));
    tag->ResetFilter();
    EXPECT_EQ(result->QuickFilteredCount(), -1);
    EXPECT_EQ(grid->Table()->model()->rowCount(), 5);
}

TEST_F(ReportGridViewUiTest, ACodeListCellOffersTheValuesOfItsList) {
    Make(std::make_shared<NoteAttribute>(std::vector<std::string>{"old", "checked", "broken"}));
    Click(4, 1);
    QTest::keyClick(grid->Table(), Qt::Key_F2);
    host.Frame();
    auto* choice = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->count(), 3);
    EXPECT_EQ(choice->currentText().toStdString(), "old");
    QTest::keyClick(choice, Qt::Key_Down);
    QTest::keyClick(choice, Qt::Key_Return);
    host.Frame();
    EXPECT_EQ(controller.Edited, (std::vector<std::string>{"E"}));
    EXPECT_EQ((*result->Rows())[4]->Get(1), "checked");
}

}  // namespace
}  // namespace qzr::output
