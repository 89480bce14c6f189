#pragma once

#include <QFont>
#include <QStyledItemDelegate>

#include "trees/IBaseQZRObject.h"

namespace qzr::trees {

// The row of the object tree view. QTreeView binds the rows in sight to ObjectsTreeModel's nodes and
// draws them (type icon or busy mark, name, expand toggle, save check box, the name field while renaming)
// through this delegate; how a row looks for its object and what its double click does live here. The
// pointer handling of the rows (rename clicks, dragging, the touch hold) is the view's, which sees every
// row.
class ObjectsTreeViewComponent final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Bold while the object is edited; italic while it is shown, or, when not edited, when it is a
    // reference.
    static QFont ResolveFontStyle(const IBaseQZRObject& obj);
    static bool IsEditModeActive(const IBaseQZRObject& obj);
    static bool IsCurrentlyShown(const IBaseQZRObject& obj);
    // A double click on the row.
    static void DefaultAction(IBaseQZRObject& obj) { obj.DefaultAction(); }
};

}  // namespace qzr::trees
