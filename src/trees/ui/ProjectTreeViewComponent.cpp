/*
 * Carries a chosen row of the model hierarchy panel over to the 3D selection, by way of the row's
 * attribute node.
 */
#include "trees/ui/ProjectTreeViewComponent.h"

#include "trees/hierarchy/AttributeNode.h"
#include "trees/ui/ModelHierarchyModel.h"

namespace qzr::trees {

ProjectTreeViewComponent::ProjectTreeViewComponent(ModelHierarchyModel& model,
                                                   interaction::Selection& selection, QObject* parent)
    : QStyledItemDelegate(parent), _model(model), _selection(selection) {}

void ProjectTreeViewComponent::OnSelect(const QModelIndex& row) const {
    // Rows without a node leave the selection untouched.
    if (const auto node = _model.Node(row)) {
        _model.Tree().GetAttributeNode(*node)->Select(_selection);
    }
}

}  // namespace qzr::trees
