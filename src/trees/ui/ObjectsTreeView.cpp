/*
 * Shows the user object tree and turns mouse, touch and keyboard input into requests to the
 * TreePanelController. Adding, removing and moving objects changes the rows through
 * ObjectsTreeModel, whereas a rename or drop by the user invokes the controller's events with the
 * object. A drag runs from BeginDrag through OnDrag to EndDrag, with one placeholder row marking
 * the landing place. Hover, first click and drag are held as plain node pointers, so they must be
 * cleared before their rows are destroyed. The objects remember whether their rows are expanded,
 * which lets moved or re-added rows open as before.
 */
#include "trees/ui/ObjectsTreeView.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

#include "core/services/DeviceSpecificSettingsController.h"
#include "shell/localization/ScriptLocalization.h"
#include "trees/BaseQZRObject.h"
#include "trees/DependencyTable.h"
#include "trees/ModelObject.h"
#include "trees/ui/ObjectsTreeViewComponent.h"
#include "trees/ui/QuickActionsPanel.h"
#include "trees/ui/TreePanelController.h"

namespace qzr::trees {

namespace {

// How long the first click on the selected row stays counted for a rename.
constexpr qint64 kRenameTimeoutMs = 2500;
// How long a touch is held before a drag begins.
constexpr int kHoldDelayMs = 750;

bool TouchUse() {
    return core::DeviceSpecificSettingsController::TouchInputMode();
}

}  // namespace

ObjectsTreeView::ObjectsTreeView(TreePanelController& controller, QWidget* parent)
    : QTreeView(parent), _controller(controller), _model(new ObjectsTreeModel(this)) {
    setObjectName("ObjectsTreeView");
    setModel(_model);
    setItemDelegate(new ObjectsTreeViewComponent(this));
    setHeaderHidden(true);
    // Equal row heights let Qt measure one row and reuse the result for the others, so the
    // delegate must not give rows different heights.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Renaming starts by the second click (below) or F2; moving is this view's own drag.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setDragEnabled(false);
    // Without tracking, Qt sends move events just while a button is held, and Hover would not be
    // reached.
    setMouseTracking(true);
    _model->Icon = [this](ObjectTypes type) { return _controller.IconOf(type); };
    _model->OnEndRenaming = [this](ObjectsTreeNode& node, const QString& text) { EndRenaming(node, text); };
    _model->OnCheckChanged = [this](ObjectsTreeNode& node, bool selected) {
        if (!TouchUse() || _touchDragMode) {
            CheckChangedRecursive(selected, node, true, true);
        }
    };
    // One placeholder node serves all drags. It is owned either by _placeholderOwned or, while
    // shown, by the model, in which case _placeholderNode points to it.
    auto placeholder = Make<PlaceholderObject>();
    placeholder->SetName("<---");
    placeholder->SetIsPlaceholder(true);
    _placeholderObject = placeholder;
    _placeholderOwned = std::make_unique<ObjectsTreeNode>();
    _placeholderOwned->Item = _placeholderObject;
    _holdTimer.setSingleShot(true);
    _holdTimer.setInterval(kHoldDelayMs);
    connect(&_holdTimer, &QTimer::timeout, this, &ObjectsTreeView::OnTouchHold);
    connect(this, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double click runs the row's default action, so the click it began with must not count
        // towards a rename.
        _firstClickNode = nullptr;
        if (ObjectsTreeNode* node = _model->NodeOf(index); node != nullptr && node->Item) {
            ObjectsTreeViewComponent::DefaultAction(*node->Item);
        }
    });
}

ObjectsTreeView::~ObjectsTreeView() {
    _holdTimer.stop();
}

QuickActionsPanel* ObjectsTreeView::QuickActions() const {
    return _quickActions;
}

void ObjectsTreeView::SetQuickActions(QuickActionsPanel* panel) {
    _quickActions = panel;
}

void ObjectsTreeView::SetSaveMode(bool value) {
    if (value) {
        _saveNode = _rootModelNode;
    }
    SetSelectionMode(value);
    _saveMode = value;
}

// Switching the mode on rewrites the selected state of the objects themselves, and switching it
// off does not bring the former states back.
void ObjectsTreeView::SetSelectionMode(bool active) {
    _selectionMode = active;
    _model->SelectionMode = active;
    if (active) {
        // A box shows what can be saved; what it shows is what is selected: an object that cannot be
        // exported is thereby not selected for saving.
        std::function<void(ObjectsTreeNode&)> apply = [&](ObjectsTreeNode& node) {
            if (node.Item && !node.Item->IsPlaceholder()) {
                bool shown = node.Item->Selected() && node.Item->CanExportFromTree();
                const auto parent = node.Item->Parent();
                // A selected object inside a folder that cannot be exported loses its selection
                // here. Directly below the Model just its own exportability counts.
                if (parent && parent->Type() != ObjectTypes::Model) {
                    shown = shown && parent->CanExportFromTree();
                }
                node.Item->SetSelected(shown);
            }
            for (const auto& child : node.Children) {
                apply(*child);
            }
        };
        apply(_model->Root());
    }
    _model->RefreshAll();
}

void ObjectsTreeView::AddRootObject(const ObjectPtr& obj) {
    if (obj && _model->Find(obj.get()) == nullptr) {
        _model->Add(_model->Root(), obj);
    }
}

// The first object to arrive becomes the model root whatever parent is given, and later objects
// without a parent go below it. An object that already has a row, or whose parent has none, is
// ignored, so repeated events add no second row.
void ObjectsTreeView::AddObject(const ObjectPtr& parent, const ObjectPtr& obj) {
    if (!obj || _model->Find(obj.get()) != nullptr) {
        return;
    }
    if (_rootModelNode == nullptr) {
        _rootModelNode = _model->Add(_model->Root(), obj);
        Select(_rootModelNode);
        return;
    }
    ObjectsTreeNode* parentNode = parent ? _model->Find(parent.get()) : _rootModelNode;
    if (parentNode == nullptr) {
        return;
    }
    ObjectsTreeNode* node = _model->Add(*parentNode, obj);
    // An object that comes with a subtree (a removal undone, a copied folder) brings the rows of all of it.
    std::function<void(ObjectsTreeNode&)> addChildren = [&](ObjectsTreeNode& at) {
        for (const auto& child : at.Item->Children()) {
            if (child && _model->Find(child.get()) == nullptr) {
                addChildren(*_model->Add(at, child));
            }
        }
        if (!at.Children.empty()) {
            SetExpanded(&at, at.Item->Expanded());
        }
    };
    addChildren(*node);
    SetExpanded(parentNode, parentNode->Item && parentNode->Item->Expanded());
    const QModelIndex index = _model->IndexOf(node);
    if (index.isValid() && isVisible()) {
        scrollTo(index);
    }
    // A new object without a name is named at once: the name field opens with a free default name.
    if (obj->Name().empty() && !obj->IsPlaceholder()) {
        // Queued, so the field opens after the current event has been handled. By then the object
        // may be gone, without a row or already named; the weak pointer and the checks inside
        // cover these cases. Qt drops the call if the view is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, weak = std::weak_ptr<IBaseQZRObject>(obj)] {
                auto o = weak.lock();
                ObjectsTreeNode* n = o ? _model->Find(o.get()) : nullptr;
                if (n != nullptr && o->Name().empty()) {
                    Select(n);
                    StartRenaming(*n);
                }
            },
            Qt::QueuedConnection);
    }
}

// Taking the row out destroys its node and all nodes below it, so each pointer the view holds into
// that subtree is cleared first. The model root's row is not removed this way.
void ObjectsTreeView::RemoveObject(const ObjectPtr& obj) {
    ObjectsTreeNode* node = obj ? _model->Find(obj.get()) : nullptr;
    if (node == nullptr || node == _rootModelNode) {
        return;
    }
    if (_quickActions) {
        _quickActions->DeAssign(_quickActions->CurrentRow());
    }
    // Climbs from the given node towards the root, so it is true for the removed node itself and
    // for anything below it. Null answers false.
    auto contains = [node](const ObjectsTreeNode* n) {
        for (; n != nullptr; n = n->Parent) {
            if (n == node) {
                return true;
            }
        }
        return false;
    };
    if (contains(_hoverNode)) {
        _hoverNode = nullptr;
    }
    if (contains(_firstClickNode)) {
        _firstClickNode = nullptr;
    }
    if (_isDragging && (contains(_draggedItem) || contains(_dragParent))) {
        // The placeholder may sit inside the subtree about to go. Taking it out first hands it
        // back to _placeholderOwned, so later drags still have it.
        RemovePlaceholder();
        _isDragging = false;
        _draggedItem = nullptr;
        _dragParent = nullptr;
        _model->DraggedNode = nullptr;
    }
    // Read before the rows go, since Qt drops removed rows from the selection and the question
    // could not be answered afterwards.
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    const bool selectionGoes = !selected.isEmpty() && contains(_model->NodeOf(selected.front()));
    _model->Take(*node);
    // The selection never points into rows that are gone: the model root's row takes it over.
    if (selectionGoes && _rootModelNode != nullptr) {
        Select(_rootModelNode);
    }
}

// The new name is not needed: the row reads its text from the object when it is drawn again.
void ObjectsTreeView::RenameObject(const ObjectPtr& obj, const std::string&) {
    RefreshNode(obj);
}

void ObjectsTreeView::RefreshNode(const ObjectPtr& obj) {
    if (ObjectsTreeNode* node = obj ? _model->Find(obj.get()) : nullptr) {
        // A row whose name is being typed keeps the typed text: a refresh would put the old name back.
        if (state() != QAbstractItemView::EditingState || currentIndex() != _model->IndexOf(node)) {
            _model->Refresh(*node);
        }
        // The "*" of unsaved changes climbs: the ancestors' rows show it too.
        for (ObjectsTreeNode* up = node->Parent; up != nullptr && up->Item; up = up->Parent) {
            _model->Refresh(*up);
        }
    }
}

// The index counts the target's children without the moved object, because the row is taken out
// before it is put in. A new parent without a row falls back to the model root.
void ObjectsTreeView::MoveObject(const ObjectPtr& obj, const ObjectPtr& newParent, int index) {
    ObjectsTreeNode* node = obj ? _model->Find(obj.get()) : nullptr;
    if (node == nullptr) {
        return;
    }
    ObjectsTreeNode* target = newParent ? _model->Find(newParent.get()) : nullptr;
    if (target == nullptr) {
        target = _rootModelNode;
    }
    if (target == nullptr || node == target) {
        return;
    }
    // Climbing from the target and meeting the moved row means the target lies below it. Taking
    // the row out would then take the target along.
    for (const ObjectsTreeNode* up = target; up != nullptr; up = up->Parent) {
        if (up == node) {
            return;
        }
    }
    // Asked before the move, because a row taken out of the model leaves the selection even when
    // the same node is inserted again.
    const bool wasSelected = selectionModel()->isSelected(_model->IndexOf(node));
    auto taken = _model->Take(*node);
    ObjectsTreeNode* raw = taken.get();
    _model->Insert(*target, std::move(taken), index);
    // The moved rows keep the expansion their objects remember.
    std::function<void(ObjectsTreeNode&)> restore = [&](ObjectsTreeNode& n) {
        if (!n.Children.empty()) {
            SetExpanded(&n, n.Item && n.Item->Expanded());
        }
        for (const auto& child : n.Children) {
            restore(*child);
        }
    };
    restore(*raw);
    SetExpanded(target, target->Item && target->Item->Expanded());
    if (wasSelected) {
        Select(raw);
    }
    RefreshNode(obj);
}

void ObjectsTreeView::RefreshTree() {
    _model->RefreshAll();
    if (_quickActions && _quickActions->CurrentRow() != nullptr) {
        // The row is read before DeAssign, so the same one is assigned again whatever the panel
        // reports as its current row in between.
        const ObjectsTreeNode* row = _quickActions->CurrentRow();
        _quickActions->DeAssign(row);
        _quickActions->Assign(*row);
    }
}

void ObjectsTreeView::SaveExpandedStatus() {
    std::function<void(ObjectsTreeNode&)> save = [&](ObjectsTreeNode& node) {
        // Rows without children are skipped, so an object keeps its remembered state while it has
        // nothing to expand.
        if (node.Item && !node.Children.empty()) {
            node.Item->SetExpanded(isExpanded(_model->IndexOf(&node)));
        }
        for (const auto& child : node.Children) {
            save(*child);
        }
    };
    if (_rootModelNode != nullptr) {
        save(*_rootModelNode);
    }
}

// Opens the model root and closes the rows directly below it; the expansion of deeper rows is left
// alone.
void ObjectsTreeView::ResetView() {
    if (_rootModelNode == nullptr) {
        return;
    }
    SetExpanded(_rootModelNode, true);
    for (const auto& child : _rootModelNode->Children) {
        SetExpanded(child.get(), false);
    }
}

// Ticking a row ticks its subtree and climbs through the unticked ancestors, without touching
// their other children. Clearing goes down but not up, so a parent stays ticked when its child is
// cleared. The climb ends at the first ancestor already ticked, and a child already in the wanted
// state is passed over.
void ObjectsTreeView::CheckChangedRecursive(bool selected, ObjectsTreeNode& node, bool propagateUp,
                                            bool propagateDown) {
    if (!node.Item) {
        return;
    }
    node.Item->SetSelected(selected);
    _model->Refresh(node);
    if (propagateDown) {
        for (const auto& child : node.Children) {
            if (child->Item && child->Item->Selected() != selected) {
                CheckChangedRecursive(selected, *child, false, true);
            }
        }
    }
    if (selected && propagateUp && node.Parent != nullptr && node.Parent->Item &&
        !node.Parent->Item->Selected()) {
        // Down is switched off while climbing; otherwise ticking one child would tick all its
        // siblings through the parent.
        CheckChangedRecursive(true, *node.Parent, true, false);
    }
}

ObjectPtr ObjectsTreeView::SelectedObject() const {
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (rows.isEmpty()) {
        return nullptr;
    }
    const ObjectsTreeNode* node = _model->NodeOf(rows.front());
    return node != nullptr && node->Item && !node->Item->IsPlaceholder() ? node->Item : nullptr;
}

// A null node, the invisible root and a node outside the tree have no valid index, and the present
// selection then stays.
void ObjectsTreeView::Select(const ObjectsTreeNode* node) {
    const QModelIndex index = _model->IndexOf(node);
    if (index.isValid()) {
        setCurrentIndex(index);
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    }
}

void ObjectsTreeView::SetExpanded(const ObjectsTreeNode* node, bool expanded) {
    const QModelIndex index = _model->IndexOf(node);
    if (index.isValid()) {
        setExpanded(index, expanded);
    }
}

// --- Renaming --------------------------------------------------------------------------------------------

std::string ObjectsTreeView::UniqueDefaultName(const IBaseQZRObject& object) {
    // Tries the default name first, then numbers from 1. With siblings "Folder" and "Folder 1" the
    // result is "Folder 2". The object itself and unnamed siblings do not block a name, and an
    // object without a parent gets the default name as it is.
    const std::string base = object.DefaultName();
    const auto parent = object.Parent();
    auto taken = [&](const std::string& candidate) {
        if (!parent) {
            return false;
        }
        for (const auto& sibling : parent->Children()) {
            if (sibling.get() != &object && !sibling->Name().empty() && sibling->Name() == candidate) {
                return true;
            }
        }
        return false;
    };
    std::string candidate = base;
    for (int n = 1; taken(candidate); ++n) {
        candidate = base + " " + std::to_string(n);
    }
    return candidate;
}

// Refuses the rows whose edit flag the model withholds as well: locked ones, placeholders and all
// rows in selection mode. A running edit is not interrupted.
void ObjectsTreeView::StartRenaming(ObjectsTreeNode& node) {
    if (_selectionMode || state() == QAbstractItemView::EditingState || !node.Item || node.Item->IsLocked() ||
        node.Item->IsPlaceholder()) {
        return;
    }
    if (node.Item->Name().empty()) {
        // The default name is requested before the editor opens, so the field has a usable name to
        // start from and leaving it unchanged is enough.
        _controller.OnRenameObject.Invoke(node.Item, UniqueDefaultName(*node.Item));
    }
    const QModelIndex index = _model->IndexOf(&node);
    if (index.isValid()) {
        setCurrentIndex(index);
        edit(index);
    }
}

void ObjectsTreeView::EndRenaming(ObjectsTreeNode& node, const QString& text) {
    if (_selectionMode || !node.Item) {
        return;
    }
    std::string name = text.trimmed().toStdString();
    if (name.empty()) {
        name = UniqueDefaultName(*node.Item);
    }
    // Copied before the rename is announced, because the object's own hook gets the old and the
    // new name together and runs ahead of the controller's event.
    const std::string oldName = node.Item->Name();
    node.Item->OnEndRenaming(oldName, name);
    _controller.OnRenameObject.Invoke(node.Item, name);
    _model->Refresh(node);
}

// Two clicks on a selected row within 2500 ms start a rename. A second click after 1000 ms opens
// the editor; one after 3000 ms, or on another row, counts as a new first click.
void ObjectsTreeView::RenameClick(const QModelIndex& index) {
    ObjectsTreeNode* node = _model->NodeOf(index);
    if (node == nullptr || !selectionModel()->isSelected(index) || _selectionMode) {
        return;
    }
    if (_firstClickNode != node || !_firstClick.isValid() || _firstClick.elapsed() > kRenameTimeoutMs) {
        _firstClickNode = node;
        _firstClick.start();
        return;
    }
    _firstClickNode = nullptr;
    if (!node->Item->IsLocked()) {
        StartRenaming(*node);
    }
}

// --- Dragging --------------------------------------------------------------------------------------------

void ObjectsTreeView::BeginDrag(ObjectsTreeNode& node, bool alternate) {
    if (!node.Item || node.Item->IsPlaceholder()) {
        return;
    }
    _isDragging = true;
    _draggedItem = &node;
    _alternateDrag = alternate;
    _dragParent = nullptr;
    _dragIndex = -1;
    _model->DraggedNode = &node;
    // OnDrag may open folders to show a landing place. Storing the expansion now gives it the
    // state to put back when the pointer moves on.
    SaveExpandedStatus();
    _model->Refresh(node);
}

bool ObjectsTreeView::IsValidDragTarget(const ObjectsTreeNode* target) const {
    // The invisible root has no object and is refused here, so nothing can be dropped beside a
    // top-level row.
    if (target == nullptr || !target->Item || _draggedItem == nullptr || !_draggedItem->Item) {
        return false;
    }
    // Never into itself or below itself: the tree would hold a loop.
    for (const ObjectsTreeNode* up = target; up != nullptr; up = up->Parent) {
        if (up == _draggedItem) {
            return false;
        }
    }
    // The table decides by type whether the target may hold the dragged object; an object that is
    // IDragable then has the last word on this particular target.
    const auto& allowed = DependencyTable::GetChildren(target->Item->Type());
    if (std::find(allowed.begin(), allowed.end(), _draggedItem->Item->Type()) == allowed.end()) {
        return false;
    }
    if (const auto* dragable = dynamic_cast<const IDragable*>(_draggedItem->Item.get())) {
        return dragable->IsDragTargetValid(*target->Item);
    }
    return true;
}

void ObjectsTreeView::RemovePlaceholder() {
    if (_placeholderNode != nullptr) {
        // The node comes back from the model instead of being destroyed, ready for the next
        // insertion.
        _placeholderOwned = _model->Take(*_placeholderNode);
        _placeholderNode = nullptr;
    }
}

void ObjectsTreeView::InsertPlaceholder(ObjectsTreeNode& parent, int index) {
    // Does nothing while the placeholder is already in the tree, so RemovePlaceholder has to come
    // first when it changes place.
    if (_placeholderOwned) {
        _placeholderNode = _placeholderOwned.get();
        _model->Insert(parent, std::move(_placeholderOwned), index);
    }
}

void ObjectsTreeView::OnDrag(const QPoint& pointer) {
    if (!_isDragging || _draggedItem == nullptr || _draggedItem->Item->IsLocked()) {
        return;
    }
    ObjectsTreeNode* hover = _model->NodeOf(indexAt(pointer));
    // Over the placeholder or the dragged row the last landing place stands. Without this, the
    // placeholder sliding under a still pointer would set off a new change at once.
    if (hover == nullptr || hover == _placeholderNode || hover == _draggedItem) {
        return;
    }
    const QRect rect = visualRect(_model->IndexOf(hover));
    // The height within the row picks the place: upper third before it, middle third inside it,
    // lower third after it. In a row 24 pixels high, 0 to 7 is before, 9 to 15 inside and 17 to 23
    // after; exactly 8 or 16 changes nothing.
    const double a = pointer.y() - rect.top();
    const double h = rect.height();
    ObjectsTreeNode* previous = _dragParent;
    ObjectsTreeNode* target = nullptr;
    int index = -1;
    if (a < h / 3) {
        target = hover->Parent;
        if (!IsValidDragTarget(target)) {
            RemovePlaceholder();
            return;
        }
        RemovePlaceholder();
        // Asked after the placeholder has left, so it is not counted. With the placeholder in row
        // 2 and the pointer on row 3, that row is 2 by now and the placeholder returns to row 2.
        index = hover->Row();
        InsertPlaceholder(*target, index);
    } else if (a > h / 3 && a < 2 * h / 3) {
        if (!IsValidDragTarget(hover)) {
            return;
        }
        RemovePlaceholder();
        // An index of -1 appends, so a drop onto a row makes the object its last child.
        InsertPlaceholder(*hover, -1);
        SetExpanded(hover, true);
        target = hover;
        index = -1;
    } else if (a > 2 * h / 3 && a < h) {
        target = hover->Parent;
        if (!IsValidDragTarget(target)) {
            RemovePlaceholder();
            return;
        }
        RemovePlaceholder();
        index = hover->Row() + 1;
        InsertPlaceholder(*target, index);
    } else {
        return;
    }
    // A folder opened only for the drag closes again once the pointer leaves it.
    if (previous != nullptr && previous != target && previous != hover && previous->Item) {
        SetExpanded(previous, previous->Item->Expanded());
    }
    _dragParent = target;
    _dragIndex = index;
}

void ObjectsTreeView::EndDrag(const QPoint& pointer) {
    _isDragging = false;
    ObjectsTreeNode* dragged = _draggedItem;
    ObjectsTreeNode* target = _dragParent;
    int index = _dragIndex;
    // Has to happen before dragged->Row() is asked below, since the stored index was counted
    // without the placeholder too.
    RemovePlaceholder();
    _model->DraggedNode = nullptr;
    _draggedItem = nullptr;
    _dragParent = nullptr;
    if (dragged == nullptr) {
        return;
    }
    _model->Refresh(*dragged);
    if (target == nullptr || !target->Item) {
        return;
    }
    // The index counts the rows as they stood during the drag, the dragged row still in its old place; the
    // tree takes the object out before it puts it in again.
    if (target == dragged->Parent && index > dragged->Row()) {
        // Dragging row 1 to just after row 3 of the same parent gives index 4. Once the object is
        // out, the old row 3 is row 2, so the place after it is 3.
        --index;
    }
    // The menu's actions run after this method has returned, when the nodes may be gone. They
    // therefore keep shared pointers to the objects and not to the rows.
    const ObjectPtr object = dragged->Item;
    const ObjectPtr parent = target->Item;
    if (!_alternateDrag) {
        _controller.OnMoveObject.Invoke(object, parent, index);
        return;
    }
    // The popup does not block, so the menu deletes itself on closing. Closing it without a choice
    // invokes neither event and leaves the tree as it was.
    auto* menu = new QMenu(this);
    menu->setObjectName("DropMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* move =
        menu->addAction(QString::fromStdString(shell::ScriptLocalization::Tree_Labels::TXT_Move()));
    QAction* copy =
        menu->addAction(QString::fromStdString(shell::ScriptLocalization::Tree_Labels::TXT_Copy()));
    connect(move, &QAction::triggered, this,
            [this, object, parent, index] { _controller.OnMoveObject.Invoke(object, parent, index); });
    // A copy keeps the original where it is: the position counts the rows as they stood.
    connect(copy, &QAction::triggered, this, [this, object, parent, index = _dragIndex] {
        _controller.OnCopyObject.Invoke(object, parent, index);
    });
    _dropMenu = menu;
    menu->popup(viewport()->mapToGlobal(pointer));
}

// --- Pointer ---------------------------------------------------------------------------------------------

void ObjectsTreeView::mousePressEvent(QMouseEvent* event) {
    _pressPosition = event->position().toPoint();
    _pressButton = event->button();
    // Noted before the base class handles the press, since a drag and the click test on release
    // both start from the row that was pressed, not the one under the pointer later.
    _pressIndex = indexAt(_pressPosition);
    QTreeView::mousePressEvent(event);
    if (TouchUse() && !_selectionMode && _pressIndex.isValid()) {
        _holdTimer.start();
    }
}

void ObjectsTreeView::OnTouchHold() {
    ObjectsTreeNode* node = _model->NodeOf(_pressIndex);
    if (node == nullptr || _selectionMode) {
        return;
    }
    _touchDragMode = true;
    // A touch drag is a plain one: EndDrag moves the object at once, without the menu that follows
    // a drag with the right button.
    BeginDrag(*node, false);
}

void ObjectsTreeView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pointer = event->position().toPoint();
    // While a drag runs the base class gets no moves, which keeps it from changing the selection
    // along the way.
    if (_isDragging) {
        OnDrag(pointer);
        return;
    }
    if (event->buttons() != Qt::NoButton) {
        // A mouse drag begins once the pointer has gone Qt's start distance from the press, so a
        // slightly shaky click stays a click. Touch begins its drag by the hold timer instead.
        if (!TouchUse() && !_selectionMode && _pressIndex.isValid() &&
            (event->buttons() & (Qt::LeftButton | Qt::RightButton)) &&
            (pointer - _pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            if (ObjectsTreeNode* node = _model->NodeOf(_pressIndex)) {
                if (_quickActions) {
                    _quickActions->SetActive(false);
                }
                BeginDrag(*node, (event->buttons() & Qt::RightButton) != 0);
                // The move that starts the drag is also its first step, so a placeholder can show
                // without waiting for another move.
                OnDrag(pointer);
                return;
            }
        }
        if (TouchUse()) {
            return;
        }
        QTreeView::mouseMoveEvent(event);
        return;
    }
    QTreeView::mouseMoveEvent(event);
    Hover(pointer);
}

void ObjectsTreeView::mouseReleaseEvent(QMouseEvent* event) {
    // A release before the hold delay cancels the pending drag.
    _holdTimer.stop();
    // The release that ends a drag goes neither to the base class nor to RenameClick, so a drop
    // cannot count as a click on the row.
    if (_isDragging) {
        EndDrag(event->position().toPoint());
        _touchDragMode = false;
        if (_quickActions) {
            _quickActions->SetActive(!_saveMode);
        }
        _pressIndex = QPersistentModelIndex();
        return;
    }
    _touchDragMode = false;
    const QModelIndex pressed = _pressIndex;
    _pressIndex = QPersistentModelIndex();
    QTreeView::mouseReleaseEvent(event);
    const QModelIndex released = indexAt(event->position().toPoint());
    // A click counts when press and release meet on the same valid row and the pointer is inside
    // the row's own rectangle.
    if (event->button() == Qt::LeftButton && released.isValid() && released == pressed &&
        visualRect(released).contains(event->position().toPoint())) {
        RenameClick(released);
    }
}

void ObjectsTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    _firstClickNode = nullptr;
    _holdTimer.stop();
    QTreeView::mouseDoubleClickEvent(event);
}

void ObjectsTreeView::Hover(const QPoint& pointer) {
    // With touch there is no hovering; the quick actions follow the selection there, through
    // OnSelectItem and OnDeselectItem.
    if (TouchUse() || !_quickActions) {
        return;
    }
    ObjectsTreeNode* node = _model->NodeOf(indexAt(pointer));
    if (node == _hoverNode) {
        return;
    }
    if (_hoverNode != nullptr) {
        _quickActions->DeAssign(_hoverNode);
    }
    _hoverNode = node;
    if (node != nullptr && node->Item && !node->Item->IsPlaceholder()) {
        _quickActions->Assign(*node);
    }
}

void ObjectsTreeView::leaveEvent(QEvent* event) {
    QTreeView::leaveEvent(event);
    // Moving onto the panel also leaves the view. The row stays assigned then, so its actions can
    // still be clicked.
    if (_quickActions && _hoverNode != nullptr && !_quickActions->underMouse()) {
        _quickActions->DeAssign(_hoverNode);
        _hoverNode = nullptr;
    }
}

void ObjectsTreeView::scrollContentsBy(int dx, int dy) {
    QTreeView::scrollContentsBy(dx, dy);
    // The panel belongs to a row, and scrolling moves that row, so the panel is placed anew.
    if (_quickActions) {
        _quickActions->Place();
    }
}

void ObjectsTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    // Deselected rows come first: with touch the panel is released from the old row before it is
    // assigned to the new one. The other order would end with a DeAssign after the new assignment.
    for (const QModelIndex& index : deselected.indexes()) {
        OnDeselectItem(index, _model->NodeOf(index));
    }
    for (const QModelIndex& index : selected.indexes()) {
        OnSelectItem(index, _model->NodeOf(index));
    }
    emit selectionStateChanged();
}

void ObjectsTreeView::OnSelectItem(const QModelIndex&, ObjectsTreeNode* row) {
    if (row == nullptr || !row->Item) {
        return;
    }
    // The object hands out a callback that may be empty, so it is tested before the call.
    if (auto callback = row->Item->OnSelectInTree()) {
        callback();
    }
    if (TouchUse() && _quickActions) {
        _quickActions->Assign(*row);
    }
}

void ObjectsTreeView::OnDeselectItem(const QModelIndex&, ObjectsTreeNode* row) {
    if (row != nullptr && TouchUse() && _quickActions) {
        _quickActions->DeAssign(row);
    }
}

}  // namespace qzr::trees
