#pragma once

// The object tree view: the rows of the user object tree inside the object tree panel. Each row shows an
// object's type icon (or a busy mark while it loads), its name with "*" while it has unsaved changes, a
// font style for its state (bold while edited, italic while shown or a reference) and, in save mode, a
// check box that chooses what to save. A second click on the selected row renames it, a double click runs
// the object's default action, and dragging a row onto another moves it (a right-button drag asks whether
// to move or copy). The view never changes the tree itself: renames, moves and copies go to the panel as
// requests, the tree manager performs them, and its events come back here as row changes.
//
// The rows are view nodes that mirror the tree as its events tell it; Qt paints only the rows in sight,
// so no widget exists per row.

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

#include "trees/IBaseQZRObject.h"
#include "trees/ui/ObjectsTreeModel.h"

#include <QMenu>

namespace qzr::trees {

class TreePanelController;
class QuickActionsPanel;

class ObjectsTreeView final : public QTreeView {
    Q_OBJECT
public:
    explicit ObjectsTreeView(TreePanelController& controller, QWidget* parent = nullptr);
    ~ObjectsTreeView() override;

    TreePanelController& Controller() const { return _controller; }
    ObjectsTreeModel* Model() const { return _model; }
    QuickActionsPanel* QuickActions() const;
    void SetQuickActions(QuickActionsPanel* panel);

    ObjectsTreeNode* DraggedItem() const { return _draggedItem; }
    ObjectsTreeNode* RootModelNode() const { return _rootModelNode; }
    ObjectsTreeNode* SaveNode() const { return _saveNode; }
    bool IsDragging() const { return _isDragging; }
    bool AlternateDrag() const { return _alternateDrag; }
    const ObjectsTreeNode* Placeholder() const { return _placeholderNode; }

    bool SaveMode() const { return _saveMode; }
    void SetSaveMode(bool value);
    bool SelectionMode() const { return _selectionMode; }
    void SetSelectionMode(bool active);

    void AddRootObject(const ObjectPtr& obj);
    void AddObject(const ObjectPtr& parent, const ObjectPtr& obj);
    ObjectsTreeNode* FindNode(const IBaseQZRObject* obj) const { return _model->Find(obj); }
    void RemoveObject(const ObjectPtr& obj);
    void RenameObject(const ObjectPtr& obj, const std::string& name);
    void RefreshNode(const ObjectPtr& obj);
    void MoveObject(const ObjectPtr& obj, const ObjectPtr& newParent, int index);
    void RefreshTree();
    void SaveExpandedStatus();
    void ResetView();
    void CheckChangedRecursive(bool selected, ObjectsTreeNode& node, bool propagateUp, bool propagateDown);

    // A row selected in the list: its object's selection (OnSelectInTree) and, in touch use, the quick
    // actions go to it; the panel's buttons follow through selectionStateChanged. A deselected row gives
    // the quick actions back.
    void OnSelectItem(const QModelIndex& index, ObjectsTreeNode* row);
    void OnDeselectItem(const QModelIndex& index, ObjectsTreeNode* row);

    // The object of the selected row, or null.
    ObjectPtr SelectedObject() const;
    void Select(const ObjectsTreeNode* node);

    // Dragging: `alternate` when the right button drives it. OnDrag and EndDrag take the pointer in the
    // viewport's coordinates.
    void BeginDrag(ObjectsTreeNode& node, bool alternate);
    void OnDrag(const QPoint& pointer);
    bool IsValidDragTarget(const ObjectsTreeNode* target) const;
    void EndDrag(const QPoint& pointer);

    // Opens the name field of the row (a nameless object first gets a free default name).
    void StartRenaming(ObjectsTreeNode& node);
    // "Name", else "Name 1", "Name 2", ... : the first that no sibling of `object` has.
    static std::string UniqueDefaultName(const IBaseQZRObject& object);

    // The move-or-copy menu of a right-button drop while it is open.
    QMenu* DropMenu() const { return _dropMenu; }

signals:
    // A row was selected or the selection went (the panel's buttons follow).
    void selectionStateChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void EndRenaming(ObjectsTreeNode& node, const QString& text);
    void RemovePlaceholder();
    void InsertPlaceholder(ObjectsTreeNode& parent, int index);
    void SetExpanded(const ObjectsTreeNode* node, bool expanded);
    void RenameClick(const QModelIndex& index);
    void Hover(const QPoint& pointer);
    void OnTouchHold();

    TreePanelController& _controller;
    ObjectsTreeModel* _model;
    QPointer<QuickActionsPanel> _quickActions;
    ObjectPtr _placeholderObject;
    // The placeholder row while it is out of the tree; null while it stands in it.
    std::unique_ptr<ObjectsTreeNode> _placeholderOwned;
    ObjectsTreeNode* _placeholderNode = nullptr;
    bool _isDragging = false;
    bool _alternateDrag = false;
    ObjectsTreeNode* _draggedItem = nullptr;
    ObjectsTreeNode* _dragParent = nullptr;
    int _dragIndex = -1;
    ObjectsTreeNode* _saveNode = nullptr;
    ObjectsTreeNode* _rootModelNode = nullptr;
    bool _saveMode = false;
    bool _selectionMode = false;

    // Pointer state of the rows.
    QPoint _pressPosition;
    Qt::MouseButton _pressButton = Qt::NoButton;
    QPersistentModelIndex _pressIndex;
    ObjectsTreeNode* _hoverNode = nullptr;
    // The first click on the selected row, counted for a rename for a while.
    const ObjectsTreeNode* _firstClickNode = nullptr;
    QElapsedTimer _firstClick;
    // The touch hold that starts a drag; stopped by a release before it fires.
    QTimer _holdTimer;
    bool _touchDragMode = false;
    QPointer<QMenu> _dropMenu;
};

}  // namespace qzr::trees
