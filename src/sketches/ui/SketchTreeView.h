#pragma once

// The sketch panel's tree: the view with its drag and drop of rows into containers, and the controller
// that keeps the tree and the 3D selection in step and acts on the four buttons below the tree (create a
// container, make a container the active one, show hidden model objects again, delete).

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
    // is not used: every frame moves the same distance.
    core::Routine ScrollToAnimatedCoroutine(std::function<int()> targetPosition, bool unscaledTime);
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
};

class SketchTreeController final : public QObject {
    Q_OBJECT
public:
    SketchTreeController(SketchViewsController& views, SketchTreeView& tree, QPushButton& createContainer,
                         QPushButton& setActiveContainer, QPushButton& restoreHidden,
                         QPushButton& deleteItems);
    ~SketchTreeController() override;

    // Once: follows the sketches (a root for each, made now for those already open), shows the roots in
    // the tree and keeps the tree's and the 3D selection in step.
    void Init();
    SketchTreeModel& Model() { return *rootNodes; }
    // The rules of what may be dragged and where it may be dropped.
    const SketchTreeDNDStrategy& DndStrategy() const { return _dndStrategy; }
    // Follows the open sketches: a root per view, shown while its sketch is in front, named as it is.
    void Sync();

    // The sketch panel's buttons for model objects: hide the selected ones in this sketch, and show the
    // hidden ones (half transparent) while the toggle is on.
    void SetModelObjectButtons(QPushButton& hideSelected, QPushButton& showHidden);
    void HideSelectedModelObjects();
    void ShowHiddenModelObjects(bool show);

    // The camera looks at the bounds (scene axes) from where it looks now, near enough to see them whole.
    void FitCamera(const math::types::Bounds& bounds);

    void CreateContainer();
    void SetActiveContainer();
    void Restore3DObject();
    void DeleteSelection();
    void UpdateButtons();
    // The effect of a drop: the items go into the container, into the piping group or out of every
    // container; one undo step.
    void Reparent(ISketchTreeNode& newParent, const std::vector<ISketchTreeNode*>& nodes);
    // The parts of a drop, each giving the items whose change the undo step keeps: out of every container;
    // into a container (out of its old one); into a piping run through its routing model (the run alone).
    static std::vector<items::SketchItem*> ClearContainer(const std::vector<items::SketchItem*>& dragged);
    static std::vector<items::SketchItem*> MoveElementsToContainer(items::SketchItemContainer& target,
                                                                   const std::vector<items::SketchItem*>& dragged);
    static std::vector<items::SketchItem*> MovePipingElements(items::SketchItemContainer& container,
                                                              const std::vector<items::SketchItem*>& dragged);
    static bool CanCreateContainer(const std::vector<ISketchTreeNode*>& nodes);
    // A container's node, with `ignoreLocked` only an unlocked one's.
    static bool IsContainer(const ISketchTreeNode* node, bool ignoreLocked);
    // A sketch's root.
    static bool IsSketch(const ISketchTreeNode* node);
    // A sketch item's node, containers' included.
    static bool IsSketchItem(const ISketchTreeNode* node);
    // An item of a routing system (pipes, ducts, trays and their containers).
    static bool IsRouting(const ISketchTreeNode* node);
    // The identities of the selected nodes, without empty ones.
    std::vector<model::elements::ElementIdentifier> GetSelectedItemsId() const;

    // The items selected in the tree, for the property view.
    std::vector<items::SketchItem*> SelectedItems() const;
    // Raised after the tree's selection changed (from either side).
    std::function<void()> SelectionChanged;

private:
    // A new sketch gets its root at once and is followed as it comes to the front or goes behind; a
    // closed one loses its root.
    void ViewsControllerOnSketchCreated(SketchView& view);
    void ViewsControllerOnSketchRemoved(SketchView& view);
    void ViewOnStatusChanged(bool active);
    // The tree's selection goes to the 3D selection, and the 3D selection to the tree; while one is
    // applied the other side's echo is ignored.
    void OnSelectionChanged();
    void SelectionControllerOnOnSelectionChanged();
    SketchView* CurrentView() const;

    SketchViewsController& _views;
    SketchTreeView& _tree;
    QPushButton& _btnCreateContainer;
    QPushButton& _btnSetActiveContainer;
    QPushButton& _btnRestoreHidden;
    QPushButton& _btnDelete;
    QPointer<QPushButton> _btnHideSelected;
    QPointer<QPushButton> _btnShowHidden;
    // The roots, one per sketch in the order the sketches were made, and the rows below them.
    std::unique_ptr<SketchTreeModel> rootNodes;
    SketchTreeDNDStrategy _dndStrategy;
    interaction::SelectionSubscription _selectionChanges;
    interaction::Selection* _subscribedSelection = nullptr;
    std::vector<std::weak_ptr<SketchView>> _known;
    std::uint64_t _createdToken = 0;
    std::uint64_t _closingToken = 0;
    // The sketches whose StatusChanged the tree hears, with its tokens there.
    std::vector<std::pair<std::weak_ptr<SketchView>, std::uint64_t>> _statusTokens;
    core::OwnerToken _viewsAlive;
    bool _applying = false;
    bool _initialised = false;
    SketchView* _shown = nullptr;
};

// Which of two panels the sketch panel shows for the selection: the item's property view when a sketch
// item is selected (with properties of its own), the program's attributes panel when model objects are;
// an empty selection leaves both as they are. It acts only while `owner` shows, that is in sketch tabs.
class PropertyAttributeToggle final : public QObject {
public:
    PropertyAttributeToggle(QWidget& owner, interaction::Selection* selection, QWidget* properties,
                            std::function<QWidget*()> attributes);
    QPointer<QWidget> Properties;
    // Found when needed: the attributes panel may come after the sketch panel.
    std::function<QWidget*()> Attributes;
    void SelectionChanged();

private:
    QWidget& _owner;
    interaction::SelectionHandle _selection;
    interaction::SelectionSubscription _elements;
    interaction::SelectionSubscription _objects;
};

// The sketch panel: the tree, its buttons and the property view of the selected item.
class SketchPanel final : public QWidget {
    Q_OBJECT
public:
    SketchPanel(SketchViewsController& views, QWidget* parent = nullptr);
    ~SketchPanel() override;
    SketchTreeController& Tree() { return *_controller; }
    PropertiesViewController& Properties() { return *_properties; }
    void Sync();

private:
    std::unique_ptr<SketchTreeController> _controller;
    core::OwnerToken _viewsAlive;
    PropertiesViewController* _properties = nullptr;
    std::unique_ptr<PropertyAttributeToggle> _toggle;
};

}  // namespace qzr::sketches
