// The model hierarchy's panel in the main window on the sample plant, used as a user does: folders
// expanded from the keyboard, check boxes clicked, and the 3D picture read to see the hidden parts go
// and come back; a selection in 3D expands the panel down to the element.
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeView>

#include <map>

#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/controller/SorviPidController.h"
#include "pid/view/SorviPidView.h"
#include "trees/hierarchy/AttributeTree.h"
#include "trees/ui/ModelHierarchyModel.h"

namespace qzr::app {
namespace {

// The pixels of the 3D view that are not its background (the colour most pixels have).
int ModelPixels(MainWindow& window) {
    auto* view = window.view();
    const QImage image = window.grab().toImage();
    const QPoint origin = view->mapTo(&window, QPoint(0, 0));
    const QRect area(origin, view->size());
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            ++counts[image.pixel(x, y)];
        }
    }
    int background = 0;
    int total = 0;
    for (const auto& [colour, count] : counts) {
        background = std::max(background, count);
        total += count;
    }
    return total - background;
}

QString Text(const QModelIndex& index) {
    return index.data(Qt::DisplayRole).toString();
}

// Expands the row from the keyboard and waits until its rows have replaced "Loading ...".
void ExpandByKey(test::SampleWindowRun& run, QTreeView& tree, const QModelIndex& index) {
    tree.setFocus();
    tree.setCurrentIndex(index);
    QTest::keyClick(&tree, Qt::Key_Right);
    EXPECT_TRUE(tree.isExpanded(index)) << Text(index).toStdString();
    EXPECT_TRUE(run.RunUntil([&] {
        auto* model = tree.model();
        return model->rowCount(index) > 0 && Text(model->index(0, 0, index)) != "Loading ...";
    })) << Text(index).toStdString();
}

void ClickCheckBox(QTreeView& tree, const QModelIndex& index) {
    tree.scrollTo(index);
    QStyleOptionViewItem option;
    option.initFrom(&tree);
    option.rect = tree.visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
    const QRect box = tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
}

Qt::CheckState Check(const QModelIndex& index) {
    return static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
}

TEST(ModelHierarchyUiTest, FoldersExpandHideAndShowTheirPartsAndFollowTheSelection) {
    test::SampleWindowRun run("qzr_hierarchy_ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    auto* dock = run.Window().findChild<QDockWidget*>("ModelHierarchyDock");
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), "Model hierarchy");
    // The panel waits until the user asks for it with Ctrl+H.
    EXPECT_FALSE(dock->isVisible());
    auto* show = run.Window().findChild<QAction*>("ShowModelHierarchy");
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    show->trigger();
    ASSERT_TRUE(run.RunUntil([&] { return dock->isVisible(); }));
    auto* tree = run.Window().findChild<QTreeView*>("ModelHierarchyTree");
    ASSERT_NE(tree, nullptr);
    auto* model = tree->model();
    ASSERT_TRUE(run.RunUntil([&] { return model->rowCount() == 4 && Text(model->index(0, 0)) == "3D"; }));
    EXPECT_EQ(Text(model->index(1, 0)), "Drawings");
    EXPECT_EQ(Text(model->index(2, 0)), "P&ID sheets");
    EXPECT_EQ(Text(model->index(3, 0)), "Documents");

    // Before it is expanded a folder shows its loading row; then the plant's own hierarchy.
    const QModelIndex root = model->index(0, 0);
    EXPECT_EQ(Text(model->index(0, 0, root)), "Loading ...");
    ASSERT_NO_FATAL_FAILURE(ExpandByKey(run, *tree, root));
    const testing::SamplePlant plant = testing::SamplePlant::Build();
    std::string path;
    for (const auto& attribute : plant.Objects.front().Attributes) {
        if (attribute.Key == "Hierarchy path") {
            path = attribute.Value;
        }
    }
    ASSERT_EQ(model->rowCount(root), 1);
    QModelIndex siteRow = model->index(0, 0, root);
    const std::string first = path.substr(path.find_first_not_of('/'));
    EXPECT_EQ(Text(siteRow).toStdString(), first.substr(0, first.find('/')));
    // Down the path's segments to the first level that divides the plant.
    ASSERT_NO_FATAL_FAILURE(ExpandByKey(run, *tree, siteRow));
    while (model->rowCount(siteRow) == 1) {
        siteRow = model->index(0, 0, siteRow);
        ASSERT_NO_FATAL_FAILURE(ExpandByKey(run, *tree, siteRow));
    }
    ASSERT_GT(model->rowCount(siteRow), 1);
    const QModelIndex part = model->index(0, 0, siteRow);
    EXPECT_EQ(Check(part), Qt::Checked);

    // The picture beside the opened panel may take frames to settle: the count is taken once it holds
    // still for a few frames.
    int before = 0;
    int steady = 0;
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        const int now = ModelPixels(run.Window());
        steady = now == before ? steady + 1 : 0;
        before = now;
        return steady >= 3;
    }));
    ASSERT_GT(before, 1000);
    ClickCheckBox(*tree, part);
    EXPECT_EQ(Check(part), Qt::Unchecked);
    EXPECT_EQ(Check(siteRow), Qt::PartiallyChecked);
    EXPECT_EQ(Check(root), Qt::PartiallyChecked);
    int hidden = before;
    EXPECT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        hidden = ModelPixels(run.Window());
        return hidden < before * 95 / 100;
    })) << Text(part).toStdString()
        << " still drawn: " << hidden << " of " << before;
    EXPECT_GT(hidden, 0);

    ClickCheckBox(*tree, part);
    EXPECT_EQ(Check(part), Qt::Checked);
    EXPECT_EQ(Check(root), Qt::Checked);
    int shown = hidden;
    EXPECT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        shown = ModelPixels(run.Window());
        return shown > before * 98 / 100;
    })) << shown
        << " of " << before;

    // A click on a folder's row, beside its check box, selects every element below it in 3D.
    auto* hierarchy = core::InstanceLocator::Resolve<trees::AttributeTree>();
    ASSERT_NE(hierarchy, nullptr);
    const auto partNode = static_cast<trees::ModelHierarchyModel*>(model)->Node(part);
    ASSERT_TRUE(partNode);
    const auto below = hierarchy->GetSubElements(*partNode);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(part).center());
    EXPECT_EQ(Check(part), Qt::Checked);
    EXPECT_EQ(run.ViewSelection().SelectedObjectIds(),
              interaction::SelectedObjectSet(below.begin(), below.end()));

    // A single object selected in 3D: the panel expands down to it and selects its row.
    const auto& target = plant.Objects.back();
    model::elements::ElementIdentifier element;
    ASSERT_TRUE(core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()
                    ->GetThreeDElementStorage()
                    .TryGetElementStorageIdentifier(target.Uid, element));
    run.ViewSelection().SetSelection(element, interaction::SelectOperation::Exclusive);
    const QString expected = QString::fromStdString("Object " + target.Uid.ToString());
    EXPECT_TRUE(run.RunUntil([&] { return Text(tree->currentIndex()) == expected; }))
        << Text(tree->currentIndex()).toStdString();
    for (QModelIndex up = tree->currentIndex().parent(); up.isValid(); up = up.parent()) {
        EXPECT_TRUE(tree->isExpanded(up)) << Text(up).toStdString();
    }

    // The P&ID sheets of the package are listed under their folder.
    const QModelIndex sheets = model->index(2, 0);
    tree->setCurrentIndex(sheets);
    QTest::keyClick(tree, Qt::Key_Right);
    ASSERT_EQ(model->rowCount(sheets), 3);
    EXPECT_EQ(Text(model->index(0, 0, sheets)), "Process unit/");
    EXPECT_EQ(Text(model->index(1, 0, sheets)), "    PID-100 Columns and vessels");
    EXPECT_EQ(Text(model->index(2, 0, sheets)), "    PID-200 Drums");
    // A double click on a sheet's row opens the sheet in its tab.
    const QModelIndex second = model->index(2, 0, sheets);
    tree->scrollTo(second);
    const QPoint at = tree->visualRect(second).center();
    ASSERT_TRUE(tree->viewport()->rect().contains(at));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    auto* controller = core::InstanceLocator::Resolve<pid::SorviPidController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(run.RunUntil([&] {
        const pid::SorviPidView* current = controller->CurrentView();
        return current != nullptr && current->Drawing() && current->Drawing()->FileName == "PID-200";
    }));
}

}  // namespace
}  // namespace qzr::app
