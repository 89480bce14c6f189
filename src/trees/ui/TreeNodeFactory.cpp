/*
 * Tells whether a node has a row in the hierarchy view by climbing from it to the root and
 * checking that each folder on the way has its child rows.
 */
#include "trees/ui/TreeNodeFactory.h"

#include "trees/ui/ModelHierarchyModel.h"

namespace qzr::trees {

bool TreeNodeFactory::HasTreeNode(AttributeNodeIdentifier node) const {
    if (!_model.ShowsTree()) {
        return false;
    }
    // One step up per level: as deep as the active keys are many.
    std::optional<AttributeNodeIdentifier> parent =
        node.NodeType == AttributeNodeType::Folder ? _tree.GetFolder(node).Parent()
                                                   : std::optional(_tree.GetElement(node).GetParent());
    // A folder without a parent skips the loop and has a row whenever the tree is shown.
    while (parent) {
        if (!HasChildNodes(*parent)) {
            return false;
        }
        parent = _tree.GetFolder(*parent).Parent();
    }
    return true;
}

QModelIndex TreeNodeFactory::GetTreeNode(AttributeNodeIdentifier node) const {
    return HasTreeNode(node) ? _model.IndexOf(node) : QModelIndex();
}

}  // namespace qzr::trees
