// The hierarchy panel on the demo plant's package with a level whose values look like markup: the rows
// and their tool tips show the text as it is, never as formatting.
#include "trees/ui/ModelHierarchyView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeView>

#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"
#include "core/services/InitializationObserver.h"

namespace qzr::trees {
namespace {

using attributes::AttributeSource;
using attributes::test::GivenValues;

class ModelHierarchyViewTest : public attributes::test::DemoPlantPackageTest {};

TEST_F(ModelHierarchyViewTest, FolderNamesThatLookLikeMarkupAreShownAsText) {
    int argc = 1;
    char name[] = "qzr_trees_ui_tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    Package.LoadKeys();
    auto repository = std::make_shared<attributes::AttributeTreeRepository>();
    core::InstanceLocator::RegisterInstance(repository, false);
    {
        AttributeTree tree;
        core::InitializationObserver::Notify(Package.Elements.get());
        const std::string label = "<b>Bold</b> & <img src=x>";
        auto custom = (*Package.Custom)[AttributeSource::Default];
        custom->SetCustomAttributes({std::make_shared<GivenValues>(
            "Label", std::unordered_map<std::string, std::vector<ElementIdentifier>>{
                         {label, {PlantElements().front()}}})});
        custom->SetIsAvailable(true);
        (*Package.Keys)[AttributeSource::Default].SetAttributeKeys({"Label"});

        interaction::ScopedSelection selection;
        ModelHierarchyView view(tree, {}, *selection);
        view.resize(400, 600);
        view.show();
        view.Synchronize();
        QTreeView& rows = *view.TreeView();
        auto* model = rows.model();
        ASSERT_EQ(model->rowCount(), 1);
        const QModelIndex root = model->index(0, 0);
        const TreeNodeFactory& factory = view.Model()->Factory();
        const AttributeNodeIdentifier element = tree.GetAttributeNodeIdentifier(PlantElements().front());
        EXPECT_EQ(factory.GetTreeNode(tree.Root()), root);
        EXPECT_FALSE(factory.HasTreeNode(element)) << "the root's rows are not made before it is expanded";
        EXPECT_FALSE(view.ScrollToNode(element));
        rows.setFocus();
        rows.setCurrentIndex(root);
        QTest::keyClick(&rows, Qt::Key_Right);
        ASSERT_TRUE(Package.Env.RunUntil([&] {
            QApplication::processEvents();
            return !view.IsBusy() && model->index(0, 0, root).data().toString() != "Loading ...";
        }));
        ASSERT_EQ(model->rowCount(root), 2);
        const QModelIndex marked = model->index(0, 0, root);
        EXPECT_EQ(marked.data().toString().toStdString(), label);
        EXPECT_EQ(marked.data(Qt::ToolTipRole).toString().toStdString(),
                  "&lt;b&gt;Bold&lt;/b&gt; &amp; &lt;img src=x&gt;");
        EXPECT_EQ(model->index(1, 0, root).data().toString(), "NULL");
        // The folder of the labelled element has its row now; the element waits for that folder's rows.
        const auto folder = tree.GetChildFolder(tree.GetFolder(tree.Root()).ChildFoldersStartIndex);
        EXPECT_EQ(factory.GetTreeNode(folder), marked);
        EXPECT_FALSE(factory.GetTreeNode(element).isValid());
        EXPECT_TRUE(view.ScrollToNode(folder));
        EXPECT_EQ(rows.currentIndex(), marked);
    }
    core::InstanceLocator::UnregisterInstance(repository.get());
    core::InitializationObserver::Clear();
}

}  // namespace
}  // namespace qzr::trees
