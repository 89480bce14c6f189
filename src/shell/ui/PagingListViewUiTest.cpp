#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "shell/PagingList.h"
#include "shell/ui/PagingListView.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/TooltipManager.h"
#include "shell/ui/TriStateToggle.h"

namespace qzr::shell {
namespace {

std::shared_ptr<BasicPagingList> Rows(int count, const std::string& prefix,
                                      std::vector<int>* checked = nullptr) {
    auto list = std::make_shared<BasicPagingList>();
    for (int i = 0; i < count; ++i) {
        if (checked) {
            list->Add(std::make_shared<CheckActionListViewItem<int>>(
                prefix + std::to_string(i), [checked](const int& v) { checked->push_back(v); }, i));
        } else {
            list->Add(std::make_shared<ActionListViewItem<int>>(prefix + std::to_string(i), nullptr, i));
        }
    }
    return list;
}

TEST(PagingListViewTest, MakesRowsOnlyForTheRowsInViewWhateverTheCount) {
    testing::ShellHost host;
    auto* view = engine::SceneObject::Create("List")->AddComponent<PagingListView>(host.canvas, 24);
    view->scrollArea()->setGeometry(10, 10, 300, 240);
    view->SetItems(Rows(100000, "Pipe "));
    host.Frame();
    // The list takes the room down to the bottom of the screen.
    const int viewport = view->scrollArea()->viewport()->height();
    EXPECT_GT(viewport, 400);
    EXPECT_LE(view->scrollArea()->geometry().bottom(), 480);
    const std::size_t inView = view->PlacedRowCount();
    EXPECT_GE(inView, static_cast<std::size_t>(viewport / 24));
    EXPECT_LE(inView, static_cast<std::size_t>(viewport / 24 + 3));
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "Pipe 0"));

    view->scrollArea()->verticalScrollBar()->setValue(24 * 50000);
    host.Frame();
    EXPECT_LE(view->PlacedRowCount(), inView + 1);
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "Pipe 50000"));
    EXPECT_FALSE(testing::ShowsText(host.window.get(), "Pipe 0\n"));
    EXPECT_EQ(view->scrollArea()->findChildren<TriStateToggle*>().size(), view->PlacedRowCount());

    std::vector<std::size_t> selected;
    view->OnItemSelected.Subscribe([&](std::size_t i) { selected.push_back(i); });
    for (QPushButton* b : view->scrollArea()->findChildren<QPushButton*>()) {
        if (b->parentWidget()->geometry().top() == 24 * 50001) {
            QTest::mouseClick(b, Qt::LeftButton);
        }
    }
    EXPECT_EQ(selected, std::vector<std::size_t>{50001});

    // A new list shows its own labels in the rows already in view.
    view->SetItems(Rows(3, "Valve "));
    host.Frame();
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "Valve 0"));
    EXPECT_FALSE(testing::ShowsText(host.window.get(), "Pipe "));
}

TEST(PagingListViewTest, FitsItsWidthToTheWidestRowAndGivesCutLabelsTheirWholeText) {
    testing::ShellHost host;
    auto* view = engine::SceneObject::Create("List")->AddComponent<PagingListView>(host.canvas, 24);
    view->MinTextWidth = 120;
    view->MaxListItemWidth = 200;
    view->scrollArea()->setGeometry(10, 10, 400, 100);
    auto list = std::make_shared<BasicPagingList>();
    const std::string longLabel = "A label far too long to fit into two hundred pixels of list width";
    for (const std::string& text : {std::string("Short"), longLabel}) {
        list->Add(std::make_shared<ActionListViewItem<int>>(text, nullptr, 0));
    }
    view->SetItems(list);
    host.Frame();
    const int frame = 2 * view->scrollArea()->frameWidth();
    EXPECT_EQ(view->scrollArea()->width(), 200 + frame);
    EXPECT_EQ(view->scrollArea()->height(), 2 * 24 + frame);  // fitted to the content
    std::vector<std::string> tooltips;
    for (auto* trigger : view->scrollArea()->findChildren<TooltipTrigger*>()) {
        tooltips.push_back(trigger->text);
    }
    EXPECT_EQ(tooltips, std::vector<std::string>{longLabel});

    view->SetItems(Rows(2, "V"));  // narrow rows: the lower limit
    host.Frame();
    EXPECT_EQ(view->scrollArea()->width(), 120 + frame);
    view->SetItems(std::make_shared<BasicPagingList>());  // empty: no rows, width kept
    host.Frame();
    EXPECT_EQ(view->PlacedRowCount(), 0U);
    EXPECT_EQ(view->scrollArea()->width(), 120 + frame);
}

TEST(PagingListViewTest, ClickingARowsCheckBoxWritesItsModel) {
    testing::ShellHost host;
    std::vector<int> changed;
    auto* view = engine::SceneObject::Create("List")->AddComponent<PagingListView>(host.canvas, 24);
    view->scrollArea()->setGeometry(10, 10, 300, 200);
    auto list = Rows(3, "Layer ", &changed);
    view->SetItems(list);
    std::vector<std::size_t> selected;
    view->OnItemSelected.Subscribe([&](std::size_t i) { selected.push_back(i); });
    host.Frame();
    auto boxes = view->scrollArea()->findChildren<TriStateToggle*>();
    ASSERT_EQ(boxes.size(), 3U);
    TriStateToggle* second = nullptr;
    for (auto* box : boxes) {
        second = box->parentWidget()->objectName() == "1" ? box : second;
    }
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second->checkBox(), Qt::LeftButton);
    EXPECT_EQ(list->Item(1).Checked(), CheckState::Unchecked);
    EXPECT_EQ(changed, std::vector<int>{1});
    EXPECT_TRUE(selected.empty());
}

TEST(PagingListViewTest, CheckRowsRunTheirActionOnChangesAndRefreshWhenDirty) {
    std::vector<int> changed;
    auto list = Rows(2, "Layer ", &changed);
    auto& row = static_cast<CheckActionListViewItem<int>&>(list->Item(1));
    row.SetChecked(CheckState::Checked);
    EXPECT_TRUE(changed.empty()) << "the same state runs nothing";
    row.Select();
    EXPECT_EQ(row.Checked(), CheckState::Unchecked);
    row.SetCheckedWithoutUpdate(CheckState::Mixed);
    EXPECT_EQ(changed, std::vector<int>{1});
    EXPECT_TRUE(row.Dirty());
    CheckActionListViewItem<int> silent("no action", nullptr, 7);
    silent.Select();  // without an action nothing runs and nothing breaks
    EXPECT_THROW(list->Item(2), base::ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace qzr::shell
