// The tree bar over the 3D view on the sample plant: a single object selected in 3D shows its path level by
// level and expands the hierarchy panel to it, two selected objects move nothing, a P&ID sheet's tab shows
// the sheet in its list, the 3D tab with nothing selected shows the root, a level chosen by hand adds the
// next one, and the levels hide while the object tree panel shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTreeView>

#include <algorithm>

#include "app/ui/WindowTestSupport.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "shell/ui/ElidedLabel.h"
#include "shell/ui/PagingDropdown.h"
#include "shell/ui/PagingListView.h"
#include "shell/ui/TabButtonController.h"
#include "shell/ui/TriStateToggle.h"
#include "shell/ui/UiControls.h"
#include "trees/hierarchy/AttributeTree.h"
#include "trees/ui/TreeBar.h"

namespace qzr::app {
namespace {

using trees::TreeBar;
using trees::TreeBarItem;

model::elements::ElementIdentifier ElementOf(const core::Guid& uid) {
    model::elements::ElementIdentifier element;
    EXPECT_TRUE(core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()
                    ->GetThreeDElementStorage()
                    .TryGetElementStorageIdentifier(uid, element));
    return element;
}

std::vector<std::string> Captions(const TreeBar& bar) {
    std::vector<std::string> captions;
    for (const auto* level : bar.Levels()) {
        captions.push_back(level->CaptionText().toStdString());
    }
    return captions;
}

// The user opens a level's drop-down with a click on its button and clicks the row of that name in the
// list that opens under it.
void ChooseByHand(test::SampleWindowRun& run, trees::TreeBarNode& level, const QString& name) {
    test::ChooseInDropdown(run, level.Control(), level.DropDown(), name);
}

TEST(TreeBarUiTest, TheBarFollowsTheSelectionAndTheTabsAndExpandsTheHierarchyPanel) {
    test::SampleWindowRun run("qzr_tree_bar_ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    TreeBar* bar = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        bar = run.Window().findChild<TreeBar*>("TreeBar");
        return bar != nullptr && bar->RootNode() != nullptr;
    }));
    // A fresh first level shows "..." until something is chosen.
    EXPECT_EQ(Captions(*bar), std::vector<std::string>{"..."});
    auto* hierarchy = core::InstanceLocator::Resolve<trees::AttributeTree>();
    ASSERT_NE(hierarchy, nullptr);

    std::vector<TreeBarItem> announced;
    bar->OnExpandToNode.Subscribe([&](const TreeBarItem& node) { announced.push_back(node); });
    const testing::SamplePlant plant = testing::SamplePlant::Build();
    const auto& target = plant.Objects.back();
    run.ViewSelection().SetSelection(ElementOf(target.Uid), interaction::SelectOperation::Exclusive);
    ASSERT_TRUE(
        run.RunUntil([&] { return !bar->IsExpandingSelection() && bar->CurrentlyShownTreeElement(); }));
    ASSERT_EQ(announced.size(), 1u);
    const TreeBarItem shown = *bar->CurrentlyShownTreeElement();
    EXPECT_EQ(shown.Type, TreeBarItem::Kind::Model);
    EXPECT_EQ(hierarchy->GetElementIdentifier(shown.Node), ElementOf(target.Uid));
    const auto captions = Captions(*bar);
    ASSERT_GE(captions.size(), 2u);
    EXPECT_EQ(captions.front(), "3D");
    // The path's folders are the levels' choices, from the root down.
    ASSERT_TRUE(bar->Levels()[0]->SelectedNode());
    EXPECT_EQ(bar->Levels()[0]->SelectedNode()->Node, hierarchy->Root());
    // The hierarchy panel followed the bar down to the element's row.
    auto* tree = run.Window().findChild<QTreeView*>("ModelHierarchyTree");
    ASSERT_NE(tree, nullptr);
    const QString expected = QString::fromStdString("Object " + target.Uid.ToString());
    EXPECT_TRUE(run.RunUntil([&] { return tree->currentIndex().data().toString() == expected; }));

    // Two selected objects move neither display.
    const std::size_t levels = bar->Levels().size();
    run.ViewSelection().SetSelection(ElementOf(plant.Objects.front().Uid), interaction::SelectOperation::Add);
    run.Frames(3);
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(bar->Levels().size(), levels);

    // A P&ID sheet's tab shows the sheet in its list.
    const auto sheet = run.OpenFirstSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(run.RunUntil([&] {
        const auto now = bar->CurrentlyShownTreeElement();
        return !bar->IsExpandingSelection() && now && now->Type == TreeBarItem::Kind::SideEntry;
    }));
    EXPECT_EQ(Captions(*bar).front(), "P&ID sheets");
    EXPECT_EQ(Captions(*bar).size(), 2u);
    // With room to spare the sheet's long name shows whole, and whole in the level's tooltip.
    trees::TreeBarNode& sheetLevel = *bar->Levels()[1];
    const auto* caption = sheetLevel.Control()->findChild<shell::ElidedLabel*>("TreeBarLevelCaption");
    ASSERT_NE(caption, nullptr);
    const QString name = caption->text();
    EXPECT_EQ(name.trimmed(), "PID-100 Columns and vessels");
    EXPECT_TRUE(sheetLevel.Control()->toolTip().contains(name.trimmed()))
        << sheetLevel.Control()->toolTip().toStdString();
    const int nameWidth = caption->fontMetrics().horizontalAdvance(name);
    EXPECT_TRUE(run.RunUntil([&] { return caption->ShownText() == name; }))
        << caption->ShownText().toStdString() << " in " << caption->contentsRect().width() << " px of "
        << bar->width();
    EXPECT_GE(caption->contentsRect().width(), nameWidth);
    // Both levels whole take less than the bar; in a window too narrow for them the name is cut with an
    // ellipsis and the level stays in sight.
    auto* scroll = bar->findChild<QScrollArea*>("TreeBarScroll");
    ASSERT_NE(scroll, nullptr);
    const auto levelsWidth = [&] { return scroll->widget()->sizeHint().width(); };
    EXPECT_LT(levelsWidth(), scroll->viewport()->width());
    const QSize wide = run.Window().size();
    run.Window().resize(std::max(run.Window().minimumSizeHint().width(), 240), wide.height());
    ASSERT_TRUE(run.RunUntil([&] { return caption->contentsRect().width() < nameWidth; }))
        << "cut in a bar of " << bar->width() << " px";
    EXPECT_GT(levelsWidth(), scroll->viewport()->width()) << "the bar lacks room for the whole names";
    EXPECT_TRUE(sheetLevel.Control()->isVisible());
    EXPECT_TRUE(caption->ShownText().endsWith(QChar(0x2026))) << caption->ShownText().toStdString();
    EXPECT_TRUE(name.startsWith(caption->ShownText().chopped(1))) << caption->ShownText().toStdString();
    EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->ShownText()),
              caption->contentsRect().width());
    // Wide again, the name is whole again.
    run.Window().resize(wide);
    EXPECT_TRUE(run.RunUntil([&] { return caption->ShownText() == name; }))
        << caption->ShownText().toStdString();

    // The 3D tab with nothing selected shows the root.
    run.ViewSelection().ClearSelection();
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return !bar->IsExpandingSelection() && Captions(*bar).front() == "3D"; }));

    // Choices by hand: the list of sheets makes the next level of the sheets, whose caption shows "..."
    // until a sheet is chosen there.
    ASSERT_NO_FATAL_FAILURE(ChooseByHand(run, *bar->Levels().front(), "P&ID sheets"));
    ASSERT_TRUE(run.RunUntil([&] { return bar->Levels().size() == 2; }));
    EXPECT_EQ(Captions(*bar), (std::vector<std::string>{"P&ID sheets", "..."}));
    EXPECT_FALSE(bar->Levels()[1]->HasSelectedValue());
    const QString sheetName = QString::fromStdString(bar->DisplayName(bar->Levels()[1]->NodeSource->Item(0)));
    ASSERT_NO_FATAL_FAILURE(ChooseByHand(run, *bar->Levels()[1], sheetName));
    EXPECT_EQ(Captions(*bar), (std::vector<std::string>{"P&ID sheets", sheetName.toStdString()}));
    EXPECT_TRUE(bar->Levels()[1]->HasSelectedValue());
    // The root's folder makes the next level, whose first entry shows "...".
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    run.Frames(3);
    ASSERT_NO_FATAL_FAILURE(ChooseByHand(run, *bar->Levels().front(), "3D"));
    ASSERT_TRUE(run.RunUntil([&] { return bar->Levels().size() >= 2 && Captions(*bar).front() == "3D"; }));
    EXPECT_EQ(bar->Levels()[1]->CaptionText(), "...");
    EXPECT_FALSE(bar->Levels()[1]->HasSelectedValue());

    // While the object tree panel shows, the levels are hidden.
    EXPECT_TRUE(scroll->isVisible());
    run.Window().findChild<QAction*>("ShowObjectTree")->trigger();
    ASSERT_TRUE(run.RunUntil([&] { return !scroll->isVisible(); }));
    run.Window().findChild<QAction*>("ShowObjectTree")->trigger();
    ASSERT_TRUE(run.RunUntil([&] { return scroll->isVisible(); }));
}

// The levels' captions follow the shown state of their nodes as the model changes: hiding the selected
// element unticks its own level and makes the root's partly ticked; showing it again ticks both.
TEST(TreeBarUiTest, TheCaptionsShowWhetherTheirNodesAreShownAsTheModelChanges) {
    test::SampleWindowRun run("qzr_tree_bar_captions_ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    TreeBar* bar = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        bar = run.Window().findChild<TreeBar*>("TreeBar");
        return bar != nullptr && bar->RootNode() != nullptr;
    }));
    auto* hierarchy = core::InstanceLocator::Resolve<trees::AttributeTree>();
    ASSERT_NE(hierarchy, nullptr);
    const testing::SamplePlant plant = testing::SamplePlant::Build();
    run.ViewSelection().SetSelection(ElementOf(plant.Objects.back().Uid),
                                     interaction::SelectOperation::Exclusive);
    ASSERT_TRUE(
        run.RunUntil([&] { return !bar->IsExpandingSelection() && bar->CurrentlyShownTreeElement(); }));
    using shell::CheckState;
    const auto checks = [&] {
        std::vector<CheckState> states;
        for (const auto* level : bar->Levels()) {
            states.push_back(level->CaptionToggle()->State());
        }
        return states;
    };
    const auto levels = bar->Levels();
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(checks().front(), CheckState::Checked);
    EXPECT_EQ(checks().back(), CheckState::Checked);
    EXPECT_TRUE(levels.back()->CaptionToggle()->isVisibleTo(levels.back()->Control()))
        << "a node of the model shows its check box";
    const auto element = *bar->CurrentlyShownTreeElement();
    const std::string name = levels.back()->CaptionText().toStdString();

    hierarchy->SetCheckState(element.Node, CheckState::Unchecked);
    ASSERT_TRUE(run.RunUntil([&] { return checks().back() == CheckState::Unchecked; }));
    EXPECT_EQ(checks().front(), CheckState::Mixed) << "the root holds shown and hidden elements";
    EXPECT_EQ(levels.back()->CaptionText().toStdString(), name);

    hierarchy->SetCheckState(element.Node, CheckState::Checked);
    ASSERT_TRUE(run.RunUntil([&] { return checks().back() == CheckState::Checked; }));
    EXPECT_EQ(checks().front(), CheckState::Checked);

    // The user clicks the caption's check box: the element is hidden, and shown again by the next click.
    shell::TriStateToggle* box = levels.back()->CaptionToggle();
    ASSERT_NE(box->UIToggle, nullptr);
    QTest::mouseClick(box->UIToggle->button(), Qt::LeftButton);
    ASSERT_TRUE(
        run.RunUntil([&] { return hierarchy->GetCheckState(element.Node) == CheckState::Unchecked; }));
    EXPECT_TRUE(run.RunUntil([&] { return checks().front() == CheckState::Mixed; }));
    QTest::mouseClick(box->UIToggle->button(), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return hierarchy->GetCheckState(element.Node) == CheckState::Checked; }));
}

TEST(TreeBarUiTest, SheetNamesOfDocumentViewsAndLabelCuts) {
    EXPECT_EQ(TreeBar::ConvertPdfName("Plan(3).sha"), "Plan-Sheet3");
    EXPECT_EQ(TreeBar::ConvertPdfName("Plan.sha"), "Plan-Sheet1");
    EXPECT_EQ(TreeBar::ConvertPdfName("Plan(x).sha"), "Plan-Sheet0");
    EXPECT_EQ(TreeBar::ConvertPdfName("Plan.igr"), "Plan");
    EXPECT_EQ(TreeBar::ConvertPdfName(std::nullopt), "");
    EXPECT_EQ(TreeBar::ConvertPdfName("Plan.pdf"), "Plan.pdf");
    EXPECT_EQ(TreeBar::TextOverflowEllipsis(300, 200, 20), std::make_pair(180.0F, true));
    EXPECT_EQ(TreeBar::TextOverflowEllipsis(150, 200, 20), std::make_pair(150.0F, false));
    EXPECT_EQ(TreeBar::TextOverflowEllipsis(300, 10, 20), std::make_pair(0.0F, true));
}

}  // namespace
}  // namespace qzr::app
