#pragma once

// The sketch panel's tree view: its rows drawn by the item delegate, and its drag and drop of rows into
// containers with the drag image. SketchTreeController.h keeps it in step with the sketches.

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "interaction/selection/Selection.h"
#include "sketches/ui/SketchTree.h"

class QDrag;
class QPushButton;

namespace qzr::sketches {

class SketchViewsController;
class PropertiesViewController;

// The image that follows the pointer while rows are dragged, in two looks: accept over a row that takes
// every dragged row, decline elsewhere. Qt's drag shows it as the pointer of each drop action.
class TwoModeDragItem {
public:
    TwoModeDragItem(QPixmap acceptImage, QPixmap declineImage);
    // The drag shows the accept image for a move and the decline image where nothing is dropped.
    void Install(QDrag& drag) const;
    void SetMode(bool accept) { _accept = accept; }
    bool Accepting() const { return _accept; }

private:
    QPixmap _acceptImage;
    QPixmap _declineImage;
    bool _accept = false;
};

class SketchTreeView;

// One row of the sketch tree as it is drawn: the node's name, bold for the active container (for the
// sketch's root when no container is active), and the node's icon or the default icon. Qt's item delegate
// does the painting.
class SketchTreeViewComponent final : public QStyledItemDelegate {
public:
    SketchTreeViewComponent(SketchTreeView& treeView, QIcon defaultIcon);
    // "Component: " and the node's name, "(null)" for none.
    static std::string ToString(const ISketchTreeNode* node);
    // The root folder of the node's sketch: the node itself or its nearest root above.
    static SketchTreeFolder* GetSketchViewNode(ISketchTreeNode* node);
    // A double click on the row: the node reacts when it handles double clicks (fits or centres the camera).
    void OnDblClick(const QModelIndex& index);
    // The look the row is drawn with.
    QStyleOptionViewItem RowOption(const QModelIndex& index) const;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    SketchTreeView& _treeView;
    QIcon _defaultIcon;
};

// The sketch tree as it is shown: Qt's tree view does the drawing, selection, expansion and nearest-row
// lookup; this class adds the sketch's rules of selection and of dragging rows.
class SketchTreeView final : public QTreeView {
    Q_OBJECT
public:
    explicit SketchTreeView(QWidget* parent = nullptr);
    ~SketchTreeView() override;

    // Shows the roots and the rows below them, then lays the rows out again.
    void SetNodes(SketchTreeModel& rootNodes);
    // Lays the rows out again (their count and the shown part).
    void RefreshDisplay();
    // The sketch tree shown, none while the view shows another model.
    SketchTreeModel* TreeModel() const { return qobject_cast<SketchTreeModel*>(model()); }
    // The nodes of the selected rows, in the order of the rows.
    std::vector<ISketchTreeNode*> SelectedNodes() const;
    void DeselectTree();
    // The node a drop at the point goes to: the row's, else the first shown root inside the view.
    ISketchTreeNode* DropTarget(const QPoint& position) const;
    // The row under the pointer: the highlighted one, else the nearest row when the pointer is on it.
    QModelIndex GetDragOverComponent(const QPoint& pointer) const;
    // The row the pointer is over; a row forgets itself only while it is still the highlighted one.
    void RegisterHighlightedItem(const QModelIndex& row);
    void UnregisterHighlightedItem(const QModelIndex& row);
    QModelIndex HighlightedItem() const { return _highlightedItem; }

    // The scrolling while rows are dragged to the view's top or bottom edge: one step per frame at the
    // scroll speed (in the scroll bar's units) towards the target, ending exactly on it. `unscaledTime`
    // is not used: every frame moves the same distance. The routine holds `running` until it is gone
    // (ended, stopped, or never started for want of an executor).
    core::Routine ScrollToAnimatedCoroutine(std::function<int()> targetPosition, bool unscaledTime,
                                            std::shared_ptr<const bool> running);
    void StopScrollCoroutine();
    bool Scrolling() const;
    float ScrollSpeed() const { return _scrollSpeed; }
    void SetScrollSpeed(float speed) { _scrollSpeed = speed; }
    // The drag image while rows are dragged, else none.
    TwoModeDragItem* DraggingObject() const { return _draggingObject.get(); }
    // The drag is over: its image goes and no rows are dragged any more.
    void DestroyDraggingObject();
    SketchTreeViewComponent& Rows() const { return *_rows; }

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void leaveEvent(QEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    // Scrolls towards the first row when the pointer is at the top edge, the last at the bottom edge,
    // and stops elsewhere; Qt hands drag movements to the view only while the pointer is over it, so its
    // edge bands stand for above and below it.
    void AutoScroll(const QPoint& pointer);

    std::unique_ptr<TwoModeDragItem> _draggingObject;
    SketchTreeViewComponent* _rows = nullptr;
    float _scrollSpeed = 1.0F;
    QPersistentModelIndex _highlightedItem;
    core::RoutineHandle _scroll;
    // Alive while the scrolling routine is.
    std::weak_ptr<const bool> _scrolling;
};

}  // namespace qzr::sketches
