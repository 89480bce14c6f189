/*
 * Drives the choice list and the search dropdown inside a shell host, with simulated clicks and
 * keys as well as direct calls, and checks what they report and show. The choice list is opened
 * through its factory and answered once by a pick and once by a dismissal. The search dropdown
 * tests share a fixture that places a button and the dropdown on a host and collects the options
 * the dropdown announces, so announcements, selection and caption can be compared.
 */
#include "shell/ui/DropDownList.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "engine/scene/SceneObject.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/SearchDropdown.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;

// Each round opens a new list, because a list is gone after its one answer. The first round picks
// the entry that starts on, the second clicks the background.
TEST(DropDownListUiTest, ReportsThePickedEntryOrTheDismissalOnceAndGoes) {
    ShellHost host;
    engine::SceneObject::Create("ScreenCanvas");
    auto pdf = std::make_shared<DropDownListItem>("pdf", "PDF document");
    auto png = std::make_shared<DropDownListItem>("png", "PNG picture");
    struct Answer {
        DropDownListItemPtr item;
        bool cancelled;
    };
    for (const bool dismiss : {false, true}) {
        std::vector<Answer> answers;
        DropDownListUIHandler* list = DropDownListFactory::Create(
            DropDownListFactory::DefaultTemplate, {pdf, png},
            [&](const DropDownListItemPtr& item, bool cancelled) {
                answers.push_back({item, cancelled});
            },
            png);
        host.Frame();
        ASSERT_EQ(list->Entries().size(), 2U);
        EXPECT_TRUE(testing::ShowsText(host.window.get(), "PNG picture"));
        EXPECT_FALSE(list->Entries()[0]->Toggle->IsOn());
        EXPECT_TRUE(list->Entries()[1]->Toggle->IsOn());
        QWidget* entry = list->Entries()[0]->Root;
        EXPECT_TRUE(testing::DrawsSomething(
            host.Grab(), QRect(entry->mapTo(host.window.get(), QPoint(0, 0)), entry->size())));
        if (dismiss) {
            QTest::mouseClick(list->Background, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        } else {
            // The pre-selected entry: its toggle goes off, and the entry is still the answer.
            QTest::mouseClick(list->Entries()[1]->Toggle->button(), Qt::LeftButton);
        }
        // The answer has already asked for the window's destruction, so the checks below read only
        // the recorded answers and the host's window, not `list`.
        host.Frame();
        ASSERT_EQ(answers.size(), 1U);
        EXPECT_EQ(answers[0].cancelled, dismiss);
        EXPECT_EQ(answers[0].item, dismiss ? nullptr : png);
        EXPECT_FALSE(testing::ShowsText(host.window.get(), "PNG picture"));
    }
    // The unknown name is refused before anything is instantiated, so the empty items and callback
    // are not used.
    EXPECT_THROW(DropDownListFactory::Create("Prefabs/UI/NoSuchList", {}, {}, nullptr), base::ArgumentError);
}

// Makes a new object on each call, so comparing pointers tells apart options that share a label.
SearchDropdownOption Option(const std::string& label, std::int32_t id) {
    return std::make_shared<SearchDropdownItem>(SearchDropdownItem{label, id});
}

std::vector<std::string> Labels(const std::vector<SearchDropdownOption>& options) {
    std::vector<std::string> labels;
    for (const auto& o : options) {
        labels.push_back(o->Label);
    }
    return labels;
}

// The host is declared first, so it exists before the constructor uses its canvas and is destroyed
// after the other members. The subscription captures `this`, so a fixture must stay where it was
// built.
struct SearchFixture {
    explicit SearchFixture(bool multi) {
        control = new QPushButton(host.canvas);
        control->setGeometry(20, 20, 200, 28);
        control->show();
        dropdown = engine::SceneObject::Create("Search")->AddComponent<SearchDropdown>(control);
        dropdown->MultiSelect = multi;
        dropdown->OnOptionSelected.Subscribe([this](const SearchDropdownOption& o) { picked.push_back(o); });
        host.Frame();
    }
    ShellHost host;
    QPushButton* control;
    SearchDropdown* dropdown;
    std::vector<SearchDropdownOption> picked;
};

TEST(SearchDropdownUiTest, TheNoSelectionEntryBelongsToSingleSelectionOnly) {
    auto a = Option("A", 1);
    auto b = Option("B", 2);
    {
        // The block ends the first fixture, host included, before the second one builds its own.
        SearchFixture single(false);
        single.dropdown->SetOptions({a, b});
        EXPECT_EQ(Labels(single.dropdown->ShownOptions()),
                  (std::vector<std::string>{"No selection", "A", "B"}));
    }
    SearchFixture multi(true);
    multi.dropdown->SetOptions({a, b});
    EXPECT_EQ(Labels(multi.dropdown->ShownOptions()), (std::vector<std::string>{"A", "B"}));
    // An empty option handed in by the caller is dropped under multiple selection, leaving A
    // alone.
    multi.dropdown->SetOptions({SearchDropdown::EmptyOption(), a});
    EXPECT_EQ(Labels(multi.dropdown->Options()), std::vector<std::string>{"A"});
}

// The filter is a substring match that ignores case: "ab" is found in "xAbx" and "AB" but not in
// "a b", where a space parts the letters, nor in the "No selection" entry. Return then takes the
// first row left, "xAbx".
TEST(SearchDropdownUiTest, TypingFiltersAndReturnPicksTheFirstVisibleOption) {
    SearchFixture f(false);
    auto wanted = Option("xAbx", 3);
    f.dropdown->SetOptions({wanted, Option("AB", 4), Option("a b", 5)});
    QTest::mouseClick(f.control, Qt::LeftButton);
    QTest::keyClicks(f.dropdown->InputField, "ab");
    f.host.Frames(5);
    EXPECT_EQ(Labels(f.dropdown->ShownOptions()), (std::vector<std::string>{"xAbx", "AB"}));
    EXPECT_TRUE(f.dropdown->IsExpanded());
    EXPECT_TRUE(f.dropdown->Searching());

    QTest::keyClick(f.dropdown->InputField, Qt::Key_Return);
    ASSERT_EQ(f.picked.size(), 1U);
    EXPECT_EQ(f.picked[0], wanted);
    EXPECT_EQ(f.dropdown->SelectedValue(), wanted);
    EXPECT_FALSE(f.dropdown->IsExpanded());
    EXPECT_EQ(f.dropdown->CaptionText(), "xAbx");

    // Leaving the field without Return only restores the caption.
    f.dropdown->OnInputFieldDeselected("", false);
    EXPECT_EQ(f.picked.size(), 1U);
    EXPECT_EQ(f.dropdown->CaptionText(), "xAbx");
}

// The rows are "No selection" (0), A (1) and B (2). Down in the field goes to row 0, three more in
// the list give 1, 2 and 2 again, and Up returns to row 1, so Return picks A.
TEST(SearchDropdownUiTest, ArrowKeysMoveThroughTheOpenListAndReturnPicks) {
    SearchFixture f(false);
    auto a = Option("A", 1);
    auto b = Option("B", 2);
    f.dropdown->SetOptions({a, b});
    QTest::mouseClick(f.control, Qt::LeftButton);
    QTest::keyClick(f.dropdown->InputField, Qt::Key_Down);
    EXPECT_EQ(f.dropdown->CurrentIndex(), 0);
    QTest::keyClick(f.dropdown->Dropdown, Qt::Key_Down);
    QTest::keyClick(f.dropdown->Dropdown, Qt::Key_Down);
    QTest::keyClick(f.dropdown->Dropdown, Qt::Key_Down);  // clamped at the last option
    EXPECT_EQ(f.dropdown->CurrentIndex(), 2);
    QTest::keyClick(f.dropdown->Dropdown, Qt::Key_Up);
    QTest::keyClick(f.dropdown->Dropdown, Qt::Key_Return);
    ASSERT_EQ(f.picked.size(), 1U);
    EXPECT_EQ(f.picked[0], a);
}

TEST(SearchDropdownUiTest, MultipleSelectionTogglesAndCountsAndUnknownIdsAreRefused) {
    SearchFixture f(true);
    auto a = Option("A", 1);
    auto b = Option("B", 2);
    f.dropdown->SetOptions({a, b});
    f.dropdown->ShowList();
    // The argument is a row. The first call selects A and the second, on the same row, takes it
    // out again, so the caption counts 1 and then 0.
    f.dropdown->OnDropdownValueChanged(0);
    EXPECT_EQ(f.dropdown->CaptionText(), "1...");
    EXPECT_TRUE(f.dropdown->IsExpanded()) << "stays open for the next pick";
    EXPECT_EQ(f.dropdown->Dropdown->item(0)->checkState(), Qt::Checked);
    f.dropdown->OnDropdownValueChanged(0);
    EXPECT_TRUE(f.dropdown->Selected().empty());
    EXPECT_EQ(f.dropdown->CaptionText(), "0...");

    // The argument is an id, not a row: 2 names B, which stands in row 1. The unknown id 99 throws
    // and leaves the selection as it was.
    f.dropdown->SetSelection(2);
    EXPECT_EQ(f.dropdown->Selected(), std::vector<SearchDropdownOption>{b});
    EXPECT_THROW(f.dropdown->SetSelection(99), base::InvalidOperationError);
    EXPECT_EQ(f.dropdown->Selected(), std::vector<SearchDropdownOption>{b});
}

// Two options share the label A but differ in id. Only the clicked one is announced, yet both rows
// carry the mark.
TEST(SearchDropdownUiTest, AClickedRowIsPickedAndRowsOfTheSameLabelShowItsCheckMark) {
    SearchFixture f(true);
    auto a = Option("A", 1);
    auto alsoA = Option("A", 2);
    auto b = Option("B", 3);
    f.dropdown->SetOptions({a, alsoA, b});
    f.dropdown->ShowList();
    QListWidget* list = f.dropdown->Dropdown;
    ASSERT_TRUE(list->isVisible());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    ASSERT_EQ(f.picked, std::vector<SearchDropdownOption>{a});
    // Giving the options again refills the rows while the selection of `a` stays, so the marks
    // read below come from the kept selection.
    f.dropdown->SetOptions({a, alsoA, b});
    const Qt::CheckState marks[] = {Qt::Checked, Qt::Checked, Qt::Unchecked};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list->item(row)->checkState(), marks[row]) << "row " << row;
    }
}

}  // namespace
}  // namespace qzr::shell
