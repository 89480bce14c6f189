#pragma once

#include <QStyledItemDelegate>

namespace qzr::interaction {
class Selection;
}

namespace qzr::trees {

class ModelHierarchyModel;

// The row of the model hierarchy panel. QTreeView binds the rows in sight to ModelHierarchyModel's
// indexes and draws them (icon, text, expand toggle, check box) through this delegate; what a row does
// for the node behind it lives here: selecting the node's objects when the row is chosen. The check box
// writes the node's check state through the model.
class ProjectTreeViewComponent final : public QStyledItemDelegate {
    Q_OBJECT
public:
    ProjectTreeViewComponent(ModelHierarchyModel& model, interaction::Selection& selection,
                             QObject* parent = nullptr);

    // Selects the element of the row, or every element below its folder, in 3D; nothing for the rows
    // that show no node of the model.
    void OnSelect(const QModelIndex& row) const;

private:
    ModelHierarchyModel& _model;
    interaction::Selection& _selection;
};

}  // namespace qzr::trees
