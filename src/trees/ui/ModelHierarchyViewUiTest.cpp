// The hierarchy panel on the demo plant's package: with a level whose values look like markup, the rows
// and their tool tips show the text as it is, never as formatting; elements hidden from elsewhere redraw
// exactly the rows whose check state changed.
#include "trees/ui/ModelHierarchyView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <memory>

#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"
#include "core/services/InitializationObserver.h"

namespace qzr::trees {
namespace {

using attributes::AttributeSource;
using attributes::test::GivenValues;

// Each test gets its own package, QApplication and repository. The repository is built on the
// package's executor, so RunUntil on that executor can carry the loading work forward inside a
// test.
class ModelHierarchyViewTest : public attributes::test::DemoPlantPackageTest {
protected:
    void SetUp() override {
        Package.LoadKeys();
        core::InstanceLocator::RegisterInstance(Repository, false);
    }
    void TearDown() override {
        // The locator and the observer are reached through static calls, so an entry left in them
        // would still be there for the next test.
        core::InstanceLocator::UnregisterInstance(Repository.get());
        core::InitializationObserver::Clear();
    }

    // The panel over the tree, shown, with the tree built.
    static std::unique_ptr<ModelHierarchyView> Show(AttributeTree& tree, interaction::Selection& selection) {
        auto view = std::make_unique<ModelHierarchyView>(tree, std::vector<HierarchySideList>{}, selection);
        view->resize(400, 600);
        view->show();
        // One call stands in for the first frame: it builds the tree, so callers find the root row
        // in place when the panel is returned.
        view->Synchronize();
        return view;
    }

    // QApplication takes argc by reference and both arguments must outlive it, so they are members
    // declared before it: they are built earlier and destroyed later. The name has 18 characters,
    // and the 19th place holds the terminating null.
    int Argc = 1;
    char Name[19] = "qzr_trees_ui_tests";
    char* Argv[2] = {Name, nullptr};
    QApplication Application{Argc, Argv};
    std::shared_ptr<attributes::AttributeTreeRepository> Repository =
        std::make_shared<attributes::AttributeTreeRepository>(Package.Env.Executor);
};

TEST_F(ModelHierarchyViewTest, FolderNamesThatLookLikeMarkupAreShownAsText) {
    {
        AttributeTree tree(Package.Keys.get(), Repository);
        core::InitializationObserver::Notify(Package.Elements.get());
        // The text holds a tag pair, a bare ampersand and an image tag, so both rich-text drawing
        // and missing escaping would change what the checks below read.
        const std::string label = "<b>Bold</b> & <img src=x>";
        auto custom = (*Package.Custom)[AttributeSource::Default];
        // Only the first plant element gets a value for "Label". The others have none and gather
        // under "NULL", which is why the root has two rows below.
        custom->SetCustomAttributes({std::make_shared<GivenValues>(
            "Label", std::unordered_map<std::string, std::vector<ElementIdentifier>>{
                         {label, {PlantElements().front()}}})});
        custom->SetIsAvailable(true);
        (*Package.Keys)[AttributeSource::Default].SetAttributeKeys({"Label"});

        interaction::ScopedSelection selection;
        const auto shown = Show(tree, *selection);
        ModelHierarchyView& view = *shown;
        QTreeView& rows = *view.TreeView();
        auto* model = rows.model();
        // No side lists were passed to the panel, so the 3D root is the single top-level row.
        ASSERT_EQ(model->rowCount(), 1);
        const QModelIndex root = model->index(0, 0);
        const TreeNodeFactory& factory = view.Model()->Factory();
        const AttributeNodeIdentifier element = tree.GetAttributeNodeIdentifier(PlantElements().front());
        EXPECT_EQ(factory.GetTreeNode(tree.Root()), root);
        EXPECT_FALSE(factory.HasTreeNode(element)) << "the root's rows are not made before it is expanded";
        // Asking to scroll to an element without a row must answer false and must not load the
        // folders on the way, which is what ExpandTo is for.
        EXPECT_FALSE(view.ScrollToNode(element));
        rows.setFocus();
        rows.setCurrentIndex(root);
        // The right arrow key expands the current row of a tree view, so the row has to be current
        // and the view focused first. The load thus starts as it would for a user at the keyboard.
        QTest::keyClick(&rows, Qt::Key_Right);
        ASSERT_TRUE(Package.Env.RunUntil([&] {
            QApplication::processEvents();
            return !view.IsBusy() && model->index(0, 0, root).data().toString() != "Loading ...";
        }));
        ASSERT_EQ(model->rowCount(root), 2);
        const QModelIndex marked = model->index(0, 0, root);
        EXPECT_EQ(marked.data().toString().toStdString(), label);
        // The tool tip arrives escaped, because Qt draws a tool tip that looks like markup as rich
        // text. The display text above stays as it was given.
        EXPECT_EQ(marked.data(Qt::ToolTipRole).toString().toStdString(),
                  "&lt;b&gt;Bold&lt;/b&gt; &amp; &lt;img src=x&gt;");
        EXPECT_EQ(model->index(1, 0, root).data().toString(), "NULL");
        // The folder of the labelled element has its row now; the element waits for that folder's rows.
        const auto folder = tree.GetChildFolder(tree.GetFolder(tree.Root()).GetChildFoldersStartIndex());
        EXPECT_EQ(factory.GetTreeNode(folder), marked);
        EXPECT_FALSE(factory.GetTreeNode(element).isValid());
        EXPECT_TRUE(view.ScrollToNode(folder));
        EXPECT_EQ(rows.currentIndex(), marked);
    }
}

// Elements hidden from elsewhere (the 3D view's commands): the rows of the nodes whose check state
// changed are drawn again, parents first, and only the rows the panel has; the panel asks for the batch
// by itself when no frame follows.
TEST_F(ModelHierarchyViewTest, HiddenElementsRedrawTheRowsAboveThemParentsFirst) {
    {
        AttributeTree tree(Package.Keys.get(), Repository);
        core::InitializationObserver::Notify(Package.Elements.get());
        (*Package.Keys)[AttributeSource::Default].SetAttributeKeys({"Type"});
        interaction::ScopedSelection selection;
        const auto shown = Show(tree, *selection);
        ModelHierarchyView& view = *shown;
        QTreeView& rows = *view.TreeView();
        auto* model = rows.model();
        // Expands a row and waits until its first child is a real row. Later steps read children
        // by position and would otherwise meet the "Loading ..." row.
        const auto expand = [&](const QModelIndex& row) {
            rows.expand(row);
            ASSERT_TRUE(Package.Env.RunUntil([&] {
                QApplication::processEvents();
                return !view.IsBusy() && model->index(0, 0, row).data().toString() != "Loading ...";
            }));
        };
        const QModelIndex root = model->index(0, 0);
        expand(root);
        ASSERT_GE(model->rowCount(root), 2);
        const QModelIndex folder = model->index(0, 0, root);
        const auto below = tree.GetSubElements(*view.Model()->Node(folder));
        // Three elements are the least that work: two get hidden by the cases, and the third keeps
        // the folder partially checked at the end.
        ASSERT_GE(below.size(), 3U);
        const QString folderName = folder.data().toString();
        // Whatever the first expansion told the rows is past.
        view.Synchronize();
        // Changes still waiting would reach the recorder connected below and be taken for the
        // first case's redraws, so they are drained first.
        ASSERT_TRUE(Package.Env.RunUntil([&] {
            QApplication::processEvents();
            return !tree.HasChangesWaiting();
        }));

        QStringList redrawn;
        QObject::connect(model, &QAbstractItemModel::dataChanged, &view,
                         [&](const QModelIndex& first, const QModelIndex& last) {
                             // One signal may span several rows, so it is unrolled into one name
                             // per row, in the order the signals came. That order is what shows
                             // parents first.
                             for (int row = first.row(); row <= last.row(); ++row) {
                                 redrawn.push_back(first.siblingAtRow(row).data().toString());
                             }
                         });
        struct Case {
            const char* What;
            std::function<void()> Change;
            std::function<QStringList()> Redrawn;
        };
        // The cases build on each other: the second expands the folder the first left closed, and
        // the first element stays hidden. Their order therefore matters.
        const std::vector<Case> cases{
            {"an element of a folder not expanded", [&] { Package.Elements->SetEnabled(below[0], false); },
             [&] {
                 // The hidden element has no row while its folder is closed, so just the two rows
                 // above it are expected.
                 return QStringList{"3D", folderName};
             }},
            {"an element of an expanded folder",
             [&] {
                 expand(folder);
                 view.Synchronize();
                 ASSERT_TRUE(Package.Env.RunUntil([&] {
                     QApplication::processEvents();
                     return !tree.HasChangesWaiting();
                 }));
                 // Expanding the folder may redraw rows itself. Those are waited out and dropped
                 // here, so the list holds what hiding the element causes.
                 redrawn.clear();
                 Package.Elements->SetEnabled(below[1], false);
             },
             [&] {
                 return QStringList{
                     "3D", folderName,
                     QString::fromStdString(tree.DisplayName(tree.GetAttributeNodeIdentifier(below[1])))};
             }},
        };
        for (const Case& c : cases) {
            redrawn.clear();
            c.Change();
            // The frame that shows the change; the batch comes within a tenth of a second without another.
            view.Synchronize();
            const QStringList expected = c.Redrawn();
            // Waiting for at least the expected number ends the wait even when too many rows are
            // redrawn. The comparison after it then reports extra rows and a wrong order.
            ASSERT_TRUE(Package.Env.RunUntil([&] {
                QApplication::processEvents();
                return redrawn.size() >= expected.size();
            })) << c.What;
            EXPECT_EQ(redrawn, expected) << c.What;
        }
        // Both cases count here: the first two elements are hidden and at least one more is still
        // on, so the folder is partial while the row of the second element is unchecked.
        EXPECT_EQ(folder.data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
        EXPECT_EQ(model->index(1, 0, folder).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    }
}

}  // namespace
}  // namespace qzr::trees
