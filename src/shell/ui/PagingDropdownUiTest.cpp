/*
 * Drives the drop-down through real mouse and key events on a hosted canvas and checks its value,
 * events and caption. The fixture builds a control, a caption and three checkable rows, and
 * records what the callbacks report. It leaves SetItems to the tests, so that one of them can
 * start without rows. Frames are run by hand through the host, because the open list builds its
 * rows in its frame callbacks.
 */
#include "shell/ui/PagingDropdown.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

#include "engine/scene/SceneObject.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/PagingListView.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/TriStateToggle.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;

// The members are destroyed in reverse order, so the recording vectors and the row list go before
// the host that owns the canvas. The callbacks capture the fixture itself, so it must stay in
// place while the host is in use.
struct Fixture {
    Fixture() {
        control = new QPushButton("Choose", host.canvas);
        control->setGeometry(20, 20, 160, 28);
        control->show();
        caption = new QLabel(control);
        dropdown = engine::SceneObject::Create("Dropdown")->AddComponent<PagingDropdown>(control);
        dropdown->SetTemplate(PagingListTemplate{});
        dropdown->SetCaptionText(caption);
        for (const char* text : {"DN50", "DN80", "DN100"}) {
            // The callback notes the text of each row whose check state is written, which lets a
            // test count the write-backs.
            auto row = std::make_shared<CheckActionListViewItem<std::string>>(
                text, [this](const std::string& v) { checkedRows.push_back(v); }, text);
            list->Add(row);
        }
        dropdown->onValueChanged.Subscribe(
            [this](std::optional<std::int32_t> v) { valueChanges.push_back(v); });
        dropdown->onItemClicked.Subscribe([this](std::optional<std::int32_t> v) { clicks.push_back(v); });
        host.Frame();
    }

    // Clicks the row of that index in the open list.
    void ClickRow(int index) {
        // Rows exist only after the list has rebuilt itself, so a frame has to pass between Show
        // and the search for a row.
        host.Frame();
        for (QPushButton* b : dropdown->GetPagingListView()->scrollArea()->findChildren<QPushButton*>()) {
            // The selector's parent is the row widget, which Rebuild names after its index.
            if (b->parentWidget()->objectName() == QString::number(index)) {
                // The press lands 4 pixels from the right edge, away from the check box at the
                // left, which would take the click for itself.
                QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(b->width() - 4, 4));
                return;
            }
        }
        ADD_FAILURE() << "no row " << index;
    }

    ShellHost host;
    QPushButton* control;
    QLabel* caption;
    PagingDropdown* dropdown;
    std::shared_ptr<BasicPagingList> list = std::make_shared<BasicPagingList>();
    std::vector<std::optional<std::int32_t>> valueChanges;
    std::vector<std::optional<std::int32_t>> clicks;
    std::vector<std::string> checkedRows;
};

// The first SetValue is dropped because there are no rows, so the value is still 0 when the list
// arrives and DN50 shows. After that 7 is clamped to 2, -1 to 0, and nullopt clears the caption,
// which makes three events carrying the clamped values.
TEST(PagingDropdownUiTest, ValuesAreClampedAndNeedRows) {
    Fixture f;
    f.dropdown->SetValue(2);  // no rows yet: nothing
    EXPECT_TRUE(f.valueChanges.empty());
    f.dropdown->SetItems(f.list);
    EXPECT_EQ(f.caption->text(), "DN50");  // value 0 from the start
    f.dropdown->SetValue(7);
    EXPECT_EQ(f.dropdown->value(), 2);
    f.dropdown->SetValue(-1);
    EXPECT_EQ(f.dropdown->value(), 0);
    f.dropdown->SetValue(std::nullopt);
    EXPECT_EQ(f.caption->text(), "");
    EXPECT_EQ(f.dropdown->SelectedItem(), nullptr);
    EXPECT_EQ(f.valueChanges, (std::vector<std::optional<std::int32_t>>{2, 0, std::nullopt}));
}

// Goes through the ways to open and close in one run: a click, a direct Show and Return to open; a
// choice, a press on the blocker and Escape to close.
TEST(PagingDropdownUiTest, OpensOverABlockerAndClosesOnAChoice) {
    Fixture f;
    f.dropdown->SetItems(f.list);
    int opened = 0;
    int hidden = 0;
    f.dropdown->onDropdownOpen.Subscribe([&](auto) { ++opened; });
    f.dropdown->onDropdownHide.Subscribe([&](auto) { ++hidden; });
    QTest::mouseClick(f.control, Qt::LeftButton);
    EXPECT_TRUE(f.dropdown->IsDropdownShown());
    f.dropdown->Show();  // already open: nothing
    EXPECT_EQ(opened, 1);
    f.host.Frame();
    EXPECT_TRUE(testing::ShowsText(f.host.window.get(), "DN100"));
    const QRect listArea = f.dropdown->GetPagingListView()->scrollArea()->geometry();
    // The control's top of 20 plus its height of 28.
    EXPECT_EQ(listArea.top(), 48);  // below the control
    EXPECT_TRUE(testing::DrawsSomething(f.host.Grab(), listArea));

    // The value is 0 from the start, so SetValue returns early and only the click event is
    // recorded.
    f.ClickRow(0);  // the selected row: clicked, not changed, closed
    EXPECT_TRUE(f.valueChanges.empty());
    EXPECT_EQ(f.clicks, (std::vector<std::optional<std::int32_t>>{0}));
    EXPECT_FALSE(f.dropdown->IsDropdownShown());
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(f.control->hasFocus());

    // A press beside the list closes it; Return opens it again, Escape closes it.
    f.dropdown->Show();
    f.host.Frame();
    auto* blocker = f.host.canvas->findChild<DialogBackground*>("Blocker");
    ASSERT_NE(blocker, nullptr);
    // The point is clear of the list, which starts at x 20 and has a row width limit of 480, so
    // the blocker gets the press.
    QTest::mouseClick(blocker, Qt::LeftButton, Qt::NoModifier, QPoint(600, 400));
    EXPECT_FALSE(f.dropdown->IsDropdownShown());
    QTest::keyClick(f.control, Qt::Key_Return);
    EXPECT_TRUE(f.dropdown->IsDropdownShown());
    QTest::keyClick(f.control, Qt::Key_Escape);
    EXPECT_FALSE(f.dropdown->IsDropdownShown());
    // One for the choice, one for the press on the blocker and one for Escape.
    EXPECT_EQ(hidden, 3);
}

TEST(PagingDropdownUiTest, StaysOpenWithoutCloseOnSelectAndTheCaptionBoxWritesOnce) {
    Fixture f;
    f.dropdown->SetItems(f.list);
    f.dropdown->CloseOnSelect = false;
    auto* toggle = new TriStateToggle(f.host.canvas);
    f.dropdown->SetCaptionToggle(toggle);
    // Attaching the toggle made it take over row 0's state; an entry here would mean that this had
    // been written back to the row.
    EXPECT_TRUE(f.checkedRows.empty()) << "showing the state writes nothing back";
    EXPECT_EQ(toggle->State(), CheckState::Checked);

    f.dropdown->Show();
    f.ClickRow(1);
    EXPECT_TRUE(f.dropdown->IsDropdownShown());
    EXPECT_EQ(f.valueChanges, (std::vector<std::optional<std::int32_t>>{1}));
    EXPECT_EQ(f.caption->text(), "DN80");

    // The change goes through OnCaptionToggleChanged to row 1, selected by the click above, so its
    // callback runs once with DN80.
    toggle->SetState(CheckState::Unchecked);
    EXPECT_EQ(f.checkedRows, std::vector<std::string>{"DN80"});
    EXPECT_EQ(f.list->Item(1).Checked(), CheckState::Unchecked);
    // The row click asked the open list for an update, so this frame rebuilds it and refreshes
    // placed rows whose model is dirty.
    f.host.Frame();
    for (auto* box : f.dropdown->GetPagingListView()->scrollArea()->findChildren<TriStateToggle*>()) {
        if (box->parentWidget()->objectName() == "1") {
            EXPECT_EQ(box->State(), CheckState::Unchecked) << "the open list shows the changed row";
        }
    }
}

TEST(PagingDropdownUiTest, AMissingTemplateIsReportedAndOpensNothing) {
    Fixture f;
    f.dropdown->SetItems(f.list);
    f.dropdown->SetTemplate(std::nullopt);
    ::qzr::testing::ScopedLogCapture log;
    // Show checks the template before it makes the blocker or the list, so the error is logged
    // once and nothing is left on the canvas.
    f.dropdown->Show();
    EXPECT_EQ(log->Count(core::LogLevel::Error, "The dropdown template is not assigned."), 1);
    EXPECT_FALSE(f.dropdown->IsDropdownShown());
}

}  // namespace
}  // namespace qzr::shell
