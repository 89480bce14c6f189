/*
 * Keeps the tree of open sketches, the 3D selection and the panel's buttons in step, and turns
 * clicks, double clicks and drops into changes of a sketch. Events for created and removed
 * sketches add and drop roots, while Sync catches up with what is open, renamed or in front and
 * shows just the front sketch's root. Selection travels two ways, from the rows to the 3D
 * selection and back, and both handlers share _applying so that neither answers the other's
 * change. Edits go to the items and their containers, not to the rows, and are then recorded with
 * the sketch for undo. Init has to run before the rest, since it gives the tree view its model and
 * makes the subscriptions.
 */
#include "sketches/ui/SketchTreeController.h"

#include <QApplication>
#include <QDockWidget>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/logging/IDebugLogger.h"
#include "interaction/selection/ISelectable.h"
#include "math/conversions/CoordinateConversions.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemPicking.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/ui/PropertiesViewController.h"
#include "sketches/ui/SketchTexts.h"
#include "sketches/ui/SketchTreeView.h"
#include "sketches/ui/SketchViewsController.h"
namespace qzr::sketches {

using model::elements::ElementIdentifier;

// The model's callbacks are set before Init, which adds the open sketches and hands the model to
// the view. UpdateButtons runs once more at the end because Sync reaches it only when the sketch
// in front differs from _shown.
SketchTreeController::SketchTreeController(SketchViewsController& views, SketchTreeView& tree,
                                           QPushButton& createContainer, QPushButton& setActiveContainer,
                                           QPushButton& restoreHidden, QPushButton& deleteItems)
    : _views(views),
      _tree(tree),
      _btnCreateContainer(createContainer),
      _btnSetActiveContainer(setActiveContainer),
      _btnRestoreHidden(restoreHidden),
      _btnDelete(deleteItems),
      rootNodes(std::make_unique<SketchTreeModel>()) {
    _btnCreateContainer.setEnabled(false);
    // A double click on an item's row fits the camera to it, on a hidden model object's row it centres the
    // camera on the selection.
    rootNodes->FitCamera = [this](items::SketchItem& item) {
        FitCamera(edit::CalculateTotalBounds(item.sceneObject()));
    };
    rootNodes->FocusSelection = [this] {
        // Without a selection, or with one that has no bounds, the camera stays where it is.
        if (const interaction::Selection* selection = _views.Selection()) {
            if (const auto bounds = selection->GetSelectionWorldBounds()) {
                FitCamera(*bounds);
            }
        }
    };
    rootNodes->Dropped = [this](ISketchTreeNode& target, const std::vector<ISketchTreeNode*>& nodes) {
        Reparent(target, nodes);
    };
    connect(&_btnCreateContainer, &QPushButton::clicked, this, [this] { CreateContainer(); });
    connect(&_btnSetActiveContainer, &QPushButton::clicked, this, [this] { SetActiveContainer(); });
    connect(&_btnRestoreHidden, &QPushButton::clicked, this, [this] { Restore3DObject(); });
    connect(&_btnDelete, &QPushButton::clicked, this, [this] { DeleteSelection(); });
    Init();
    UpdateButtons();
}

void SketchTreeController::Init() {
    // A second call must do nothing: it would subscribe again to the same events and lose the
    // first tokens, which the destructor needs.
    if (_initialised) {
        return;
    }
    _initialised = true;
    // _views is a plain reference, so this token is the means by which Sync and the destructor
    // learn that the views controller has gone.
    _viewsAlive = _views.lifetimeToken();
    _createdToken =
        _views.SketchCreated.Subscribe([this](SketchView& view) { ViewsControllerOnSketchCreated(view); });
    _closingToken =
        _views.SketchRemoved.Subscribe([this](SketchView& view) { ViewsControllerOnSketchRemoved(view); });
    // Sketches opened before the subscription raised no event here, so they are passed through the
    // same handler to get their root and status subscription.
    for (const std::shared_ptr<SketchView>& view : _views.OpenViews()) {
        ViewsControllerOnSketchCreated(*view);
    }
    // Qt gives a view a new selection model when its model is set, so the nodes go in first and
    // the connection is made to the selection model that results.
    _tree.SetNodes(*rootNodes);
    connect(_tree.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { OnSelectionChanged(); });
    // Sync subscribes to the 3D selection once it is there.
    Sync();
}

// The events may outlive this object or go before it. The views controller is touched only while
// its token lives, and each sketch only if its weak pointer still locks; otherwise a later event
// would call into a destroyed controller.
SketchTreeController::~SketchTreeController() {
    if (!_viewsAlive.expired()) {
        _views.SketchCreated.Unsubscribe(_createdToken);
        _views.SketchRemoved.Unsubscribe(_closingToken);
    }
    for (const auto& [watched, token] : _statusTokens) {
        if (const std::shared_ptr<SketchView> view = watched.lock()) {
            view->StatusChanged.Unsubscribe(token);
        }
    }
    _selectionChanges.Reset();
}

// The event brings a bare reference, but the tree needs the shared owner, which is looked up by
// identifier. A sketch the views controller does not know, or knows as a different object under
// that identifier, is ignored.
void SketchTreeController::ViewsControllerOnSketchCreated(SketchView& view) {
    const std::shared_ptr<SketchView> shared = _views.Get(view.Identifier);
    if (!shared || shared.get() != &view) {
        return;
    }
    // Sync adds missing roots too, so the root may already stand here.
    if (rootNodes->Folder(view) == nullptr) {
        rootNodes->AddView(shared);
    }
    _statusTokens.emplace_back(
        shared, view.StatusChanged.Subscribe([this](bool active) { ViewOnStatusChanged(active); }));
}

void SketchTreeController::ViewsControllerOnSketchRemoved(SketchView& view) {
    // One pass does two jobs: the closing sketch is unsubscribed and its entry dropped, and
    // entries whose sketch has already gone are dropped without touching it.
    std::erase_if(_statusTokens, [&view](const auto& watched) {
        const std::shared_ptr<SketchView> known = watched.first.lock();
        if (known.get() == &view) {
            view.StatusChanged.Unsubscribe(watched.second);
        }
        return !known || known.get() == &view;
    });
    rootNodes->RemoveView(view);
    // Sync compares addresses. A pointer left here could match a later sketch allocated at the
    // same place, which would then be taken for the one already shown.
    if (_shown == &view) {
        _shown = nullptr;
    }
}

// The flag is not needed, since Sync asks the views controller which sketch is current.
void SketchTreeController::ViewOnStatusChanged(bool) {
    // The sketch in front shows its root, the others hide theirs.
    Sync();
}

SketchView* SketchTreeController::CurrentView() const {
    return _views.Current();
}

// May be called at any time and as often as wanted, because each step first compares with what was
// applied last. Roots are completed before the front sketch is handled, as the loop over the rows
// and the selection both need them.
void SketchTreeController::Sync() {
    if (_viewsAlive.expired()) {
        return;
    }
    // The selection the sketches select in, once it is there.
    if (interaction::Selection* selection = _views.Selection(); selection != _subscribedSelection) {
        // The old subscription is released before a new one is made, so a selection change is not
        // reported twice. When the selection has become null, nothing is subscribed and the null
        // is remembered.
        _subscribedSelection = selection;
        _selectionChanges.Reset();
        if (selection != nullptr) {
            _selectionChanges =
                selection->SubscribeSelectionChanged([this](const interaction::SelectionChangedEventArgs&) {
                    SelectionControllerOnOnSelectionChanged();
                });
        }
    }
    for (const std::shared_ptr<SketchView>& view : _views.OpenViews()) {
        SketchTreeFolder* folder = rootNodes->Folder(*view);
        if (folder == nullptr) {
            folder = &rootNodes->AddView(view);
        }
        // The root keeps its own copy of the name, so Refresh takes the new one first and
        // NodeChanged then redraws the row with it.
        if (folder->DisplayName() != view->DisplayName) {
            folder->Refresh();
            rootNodes->NodeChanged(*folder);
        }
    }
    SketchView* current = CurrentView();
    if (current != _shown) {
        _shown = current;
        // A sketch comes to the front with its hidden model objects off.
        if (_btnShowHidden != nullptr) {
            // setChecked would emit toggled and so run ShowHiddenModelObjects on the sketch that
            // has just come to the front; the blocker limits this to the button's look.
            const QSignalBlocker quiet(_btnShowHidden.data());
            _btnShowHidden->setChecked(false);
        }
        // Only the sketch in front shows its root.
        for (int row = 0; row < rootNodes->rowCount(); ++row) {
            // The cast holds because the rows without a parent are the model's roots, and those
            // are all SketchTreeFolder.
            const auto* folder = static_cast<SketchTreeFolder*>(rootNodes->Node(rootNodes->index(row, 0)));
            const bool front = folder->View() == current;
            _tree.setRowHidden(row, {}, !front);
            if (front) {
                _tree.expand(rootNodes->index(row, 0));
            }
        }
        // The rows selected so far may belong to the sketch now hidden, so the tree's selection is
        // built anew from the 3D selection for the new root.
        SelectionControllerOnOnSelectionChanged();
    }
}

// Roots, the hidden objects' folder and hidden objects are left out, as are nodes whose item has
// already been destroyed.
std::vector<items::SketchItem*> SketchTreeController::SelectedItems() const {
    std::vector<items::SketchItem*> found;
    for (ISketchTreeNode* node : _tree.SelectedNodes()) {
        if (auto* itemNode = dynamic_cast<SketchItemTreeNode*>(node);
            itemNode != nullptr && itemNode->SketchItem()) {
            found.push_back(itemNode->SketchItem());
        }
    }
    return found;
}

// Carries the selected rows over to the 3D selection. The buttons are updated before the guard, so
// they also follow a row change that came from the 3D side.
void SketchTreeController::OnSelectionChanged() {
    UpdateButtons();
    if (_applying) {
        return;
    }
    interaction::Selection* selection = _views.Selection();
    if (selection != nullptr) {
        // Changing the selection below can raise its change event, and the handler would then
        // rebuild the rows while this method is halfway through. The flag stops it there.
        _applying = true;
        std::vector<interaction::ISelectable*> selectables;
        std::vector<ElementIdentifier> objects;
        for (items::SketchItem* item : SelectedItems()) {
            selectables.push_back(&items::MakePickable(*item));
        }
        // The sketch's own identities (items, roots, the hidden objects' folder) stand for no model object.
        for (const ElementIdentifier& id : GetSelectedItemsId()) {
            if (id.Source != model::elements::ElementSource::Sketch) {
                objects.push_back(id);
            }
        }
        // Clearing first covers the case of no selected rows: both calls below are then skipped
        // and the 3D selection ends up empty.
        selection->ClearSelection();
        if (!selectables.empty()) {
            selection->SetSelection(std::span<interaction::ISelectable* const>(selectables),
                                    interaction::SelectOperation::Exclusive);
        }
        if (!objects.empty()) {
            // Exclusive would throw out the items selected just above. With two items and one
            // hidden object, the items go in as Exclusive and the object as Add, giving three;
            // with the object alone, Exclusive is used.
            selection->SetSelection(std::span<const ElementIdentifier>(objects),
                                    selectables.empty() ? interaction::SelectOperation::Exclusive
                                                        : interaction::SelectOperation::Add);
        }
        _applying = false;
    }
    if (SelectionChanged) {
        SelectionChanged();
    }
}

// The opposite way to OnSelectionChanged: collects the rows that match the 3D selection and
// applies them in one go. With no selection, no sketch in front or no root for it, the collected
// set stays empty and the tree's selection is cleared.
void SketchTreeController::SelectionControllerOnOnSelectionChanged() {
    if (_applying) {
        return;
    }
    _applying = true;
    interaction::Selection* selection = _views.Selection();
    SketchView* view = CurrentView();
    SketchTreeFolder* folder = view != nullptr ? rootNodes->Folder(*view) : nullptr;
    QItemSelection rows;
    QModelIndex last;
    if (selection != nullptr && folder != nullptr) {
        for (interaction::ISelectable* selectable : selection->SelectedElements()) {
            items::SketchItem* item = items::PickedItem(selectable);
            if (item == nullptr) {
                continue;
            }
            // A selection group stands for its items.
            std::vector<items::SketchItem*> members{item};
            if (dynamic_cast<items::SketchSelectionContainer*>(item) != nullptr) {
                members = static_cast<items::SketchItemContainer*>(item)->GetContainedItems();
            }
            for (items::SketchItem* member : members) {
                if (SketchItemTreeNode* node = folder->ItemNode(member->ElementId)) {
                    const QModelIndex index = rootNodes->IndexOf(node);
                    // A node can exist without a row in the tree, and such a node can be neither
                    // expanded nor selected.
                    if (!index.isValid()) {
                        continue;
                    }
                    // A row inside a collapsed parent would be selected but unseen. For an item in
                    // a container that lies in another container, this opens the inner one, the
                    // outer one and the root.
                    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) {
                        _tree.expand(above);
                    }
                    rows.select(index, index);
                    last = index;
                }
            }
        }
        // Hidden objects are matched by identity against the folder's rows. They do not set
        // `last`, so selecting one neither opens the folder nor scrolls to it.
        for (const ElementIdentifier& id : selection->SelectedObjectIds()) {
            for (ISketchTreeNode* node : folder->HiddenObjects().Children()) {
                if (node->ObjectId() == id) {
                    const QModelIndex index = rootNodes->IndexOf(node);
                    rows.select(index, index);
                }
            }
        }
    }
    // ClearAndSelect replaces the whole selection in one step. The view's signal leads to
    // OnSelectionChanged, which stops at _applying after updating the buttons, so SelectionChanged
    // is raised once, at the end of this method.
    _tree.selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (last.isValid()) {
        _tree.scrollTo(last);
    }
    // Released before the callback, so that a listener which changes the selection itself is not
    // ignored.
    _applying = false;
    UpdateButtons();
    if (SelectionChanged) {
        SelectionChanged();
    }
}

// False for null, for nodes that are not items and for a node whose item has gone.
bool SketchTreeController::IsRouting(const ISketchTreeNode* node) {
    const auto* itemNode = dynamic_cast<const SketchItemTreeNode*>(node);
    return itemNode != nullptr && itemNode->SketchItem() != nullptr &&
           IsRoutingType(itemNode->SketchItem()->Type);
}

bool SketchTreeController::IsSketch(const ISketchTreeNode* node) {
    return dynamic_cast<const SketchTreeFolder*>(node) != nullptr;
}

bool SketchTreeController::IsSketchItem(const ISketchTreeNode* node) {
    return dynamic_cast<const SketchItemTreeNode*>(node) != nullptr;
}

// With `ignoreLocked` set, a locked container does not count as a container at all; without it,
// the lock makes no difference.
bool SketchTreeController::IsContainer(const ISketchTreeNode* node, bool ignoreLocked) {
    const auto* container = dynamic_cast<const SketchContainerTreeFolder*>(node);
    return container != nullptr && !(ignoreLocked && container->Locked());
}

std::vector<ElementIdentifier> SketchTreeController::GetSelectedItemsId() const {
    std::vector<ElementIdentifier> ids;
    for (const ISketchTreeNode* node : _tree.SelectedNodes()) {
        // A default identifier means the node names nothing, so it is left out.
        if (const ElementIdentifier id = node->ObjectId(); id != ElementIdentifier()) {
            ids.push_back(id);
        }
    }
    return ids;
}

// Allowed with nothing selected or with one root, where the container goes in empty. Otherwise all
// the nodes must be items directly under the same root or unlocked container. Two items under the
// root pass; one under the root and one inside a container fail. Only the first node is tested for
// routing, and CreateContainer skips routing items among the others.
bool SketchTreeController::CanCreateContainer(const std::vector<ISketchTreeNode*>& nodes) {
    if (nodes.empty()) {
        return true;
    }
    if (nodes.size() == 1 && IsSketch(nodes.front())) {
        return true;
    }
    if (IsRouting(nodes.front())) {
        return false;
    }
    const ISketchTreeNode* base = nodes.front()->Parent();
    // Refuses a selection that starts with one of several roots, which has no parent, or with a
    // hidden object, whose parent is the hidden objects' folder.
    if (base == nullptr ||
        (!IsSketch(base) && dynamic_cast<const SketchContainerTreeFolder*>(base) == nullptr)) {
        return false;
    }
    if (!std::all_of(nodes.begin(), nodes.end(), &IsSketchItem)) {
        return false;
    }
    if (const auto* container = dynamic_cast<const SketchContainerTreeFolder*>(base);
        container != nullptr && container->Locked()) {
        return false;
    }
    return std::all_of(nodes.begin(), nodes.end(),
                       [base](const ISketchTreeNode* node) { return node->Parent() == base; });
}

void SketchTreeController::UpdateButtons() {
    const std::vector<ISketchTreeNode*> selected = _tree.SelectedNodes();
    const bool inFront = CurrentView() != nullptr;
    _btnCreateContainer.setEnabled(inFront && CanCreateContainer(selected));
    // The size test comes first because front() on an empty vector is undefined. A locked
    // container cannot be made active from here.
    _btnSetActiveContainer.setEnabled(selected.size() == 1 && !IsRouting(selected.front()) &&
                                      (IsSketch(selected.front()) || IsContainer(selected.front(), true)));
    _btnRestoreHidden.setVisible(std::any_of(
        selected.begin(), selected.end(),
        [](const ISketchTreeNode* node) { return dynamic_cast<const Object3DTreeNode*>(node) != nullptr; }));
    // These buttons arrive later through SetModelObjectButtons, so they are null during
    // construction. One 3D object in the selection is enough to enable hiding, whatever else is
    // selected.
    if (_btnHideSelected != nullptr) {
        const interaction::Selection* selection = _views.Selection();
        bool modelObjects = false;
        if (selection != nullptr && inFront) {
            for (const ElementIdentifier& id : selection->SelectedObjects()) {
                modelObjects = modelObjects || id.Source == model::elements::ElementSource::ThreeD;
            }
        }
        _btnHideSelected->setEnabled(modelObjects);
    }
    // all_of is true for an empty list, hence the separate test; otherwise Delete would be enabled
    // with nothing selected.
    _btnDelete.setEnabled(!selected.empty() && std::all_of(selected.begin(), selected.end(), &IsSketchItem));
}

// Uses `toggled` rather than `clicked` for the hidden objects' button, so a change made by code
// also takes effect unless its signals are blocked, as Sync does. The final update gives the hide
// button its first state.
void SketchTreeController::SetModelObjectButtons(QPushButton& hideSelected, QPushButton& showHidden) {
    _btnHideSelected = &hideSelected;
    _btnShowHidden = &showHidden;
    showHidden.setCheckable(true);
    connect(&hideSelected, &QPushButton::clicked, this, [this] { HideSelectedModelObjects(); });
    connect(&showHidden, &QPushButton::toggled, this, [this](bool on) { ShowHiddenModelObjects(on); });
    UpdateButtons();
}

void SketchTreeController::HideSelectedModelObjects() {
    if (SketchView* view = CurrentView()) {
        view->HideSelectedItems();
        UpdateButtons();
    }
}

void SketchTreeController::ShowHiddenModelObjects(bool show) {
    if (SketchView* view = CurrentView()) {
        view->ChangeHiddenItemVisibility(show, false);
        _views.RequestResponsiveUpdate();
    }
}

// Moves the camera along its present line of sight, so the view direction is kept while target and
// distance change.
void SketchTreeController::FitCamera(const math::types::Bounds& bounds) {
    files::SketchCamera camera = _views.Camera();
    math::Vector3D forward = camera.Target - camera.Position;
    const double length = std::sqrt(forward.X * forward.X + forward.Y * forward.Y + forward.Z * forward.Z);
    // Position and target coincide, so there is no direction to keep and the division below would
    // be by zero.
    if (length <= 0.0) {
        return;
    }
    forward = forward * (1.0 / length);
    const math::types::Vector3 size = bounds.size();
    // Half the diagonal of the bounds. A size of 3, 4, 12 has the diagonal 13, so the radius is
    // 6.5 and the distance 16.25. For very small or empty bounds the lower limit of 1.0 keeps the
    // camera from landing on its target.
    const double radius = 0.5 * std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z);
    const double distance = std::max(2.5 * radius, 1.0);
    camera.Target = math::Extensions::ToLargeEngineeringCoordinates(bounds.center);
    camera.Position = camera.Target - forward * distance;
    _views.SetCamera(camera, false);
    _views.RequestResponsiveUpdate();
}

void SketchTreeController::CreateContainer() {
    SketchView* view = CurrentView();
    if (view == nullptr) {
        return;
    }
    // The nodes are read before the 3D selection is cleared, because its change event clears the
    // rows as well and the list would then come back empty.
    std::vector<ISketchTreeNode*> nodes = _tree.SelectedNodes();
    if (interaction::Selection* selection = _views.Selection()) {
        selection->ClearSelection();
    }
    if (!CanCreateContainer(nodes)) {
        return;
    }
    items::SketchItemContainer* parent = nullptr;
    // One unlocked container selected means the new one goes inside it, so the list is emptied to
    // keep the selected container from being moved. Otherwise the new container goes where the
    // selected items are: into their container, or at the top when their parent is the root and
    // `parent` stays null.
    if (nodes.size() == 1 && IsContainer(nodes.front(), true)) {
        parent = static_cast<SketchContainerTreeFolder*>(nodes.front())->SketchContainer();
        nodes.clear();
    } else if (!nodes.empty()) {
        if (auto* folder = dynamic_cast<SketchContainerTreeFolder*>(nodes.front()->Parent())) {
            parent = folder->SketchContainer();
        }
    }
    descriptors::ContainerDescriptor descriptor;
    descriptor.Type = items::SketchItemType::Container;
    descriptor.Name = "Container";
    if (view->ItemsController() == nullptr) {
        return;
    }
    items::SketchItem* made = nullptr;
    {
        // The batch object lives just for this block, so it is gone before the container is placed
        // and recorded.
        const auto batch = view->ItemsController()->BeginItemsUpdate();
        made = view->CreateSketchItem(descriptor);
    }
    auto* container = dynamic_cast<items::SketchItemContainer*>(made);
    if (container == nullptr) {
        return;
    }
    // Placed before RecordChange, so that the recorded state already has the container in its
    // parent.
    if (parent != nullptr) {
        parent->Add(*container);
    }
    view->RecordChange(*container);
    bool moved = false;
    for (ISketchTreeNode* node : nodes) {
        auto* itemNode = dynamic_cast<SketchItemTreeNode*>(node);
        items::SketchItem* item = itemNode != nullptr ? itemNode->SketchItem() : nullptr;
        // CanCreateContainer lets a selected root through, and routing items after the first, so
        // each node is tested again. Nodes without an item, routing items, locked items and piping
        // systems stay where they are.
        if (item == nullptr || item->RoutingElement() || !_dndStrategy.NotLocked(item) ||
            item->Type == items::SketchItemType::PipingSystemContainer || item == container) {
            continue;
        }
        container->Add(*item);
        moved = true;
    }
    // The moved items are recorded together after the loop, and not at all when none was moved.
    if (moved) {
        view->RecordChanges(container->ContainedItems());
    }
    _views.SelectExclusively(*container);
    _views.RequestResponsiveUpdate();
}

// Selecting the root stands for having no active container, which is passed on as null. The
// button's conditions are tested again here, and the casts below depend on them.
void SketchTreeController::SetActiveContainer() {
    SketchView* view = CurrentView();
    const std::vector<ISketchTreeNode*> selected = _tree.SelectedNodes();
    if (view == nullptr || view->ItemsController() == nullptr || selected.size() != 1) {
        return;
    }
    ISketchTreeNode* node = selected.front();
    if (IsRouting(node) || !(IsSketch(node) || IsContainer(node, true))) {
        return;
    }
    items::SketchItemContainer* active =
        IsSketch(node) ? nullptr : static_cast<SketchContainerTreeFolder*>(node)->SketchContainer();
    // Read before the change, since its row has to be redrawn afterwards.
    items::SketchItemContainer* old = view->ItemsController()->ActiveContainer();
    if (active == old) {
        return;
    }
    view->ItemsController()->SetActiveContainer(active);
    rootNodes->NodeChanged(*node);
    // The mark of the active container leaves one row and appears on another, so both are redrawn.
    // When no container was active before, the row that loses it is the root's. An old container
    // without a node is passed over.
    if (SketchTreeFolder* folder = rootNodes->Folder(*view)) {
        ISketchTreeNode* before = old != nullptr
                                      ? static_cast<ISketchTreeNode*>(folder->ItemNode(old->ElementId))
                                      : static_cast<ISketchTreeNode*>(folder);
        if (before != nullptr) {
            rootNodes->NodeChanged(*before);
        }
    }
}

void SketchTreeController::Restore3DObject() {
    SketchView* view = CurrentView();
    if (view == nullptr) {
        return;
    }
    // The identities are copied out first, because restoring can take away the rows and nodes they
    // come from.
    std::vector<ElementIdentifier> ids;
    for (ISketchTreeNode* node : _tree.SelectedNodes()) {
        if (dynamic_cast<Object3DTreeNode*>(node) != nullptr) {
            ids.push_back(node->ObjectId());
        }
    }
    if (ids.empty()) {
        return;
    }
    view->HiddenObjects().Restore3dObject(ids);
    if (view->ItemsController() != nullptr) {
        view->ItemsController()->RaiseChangedEvent();
    }
    using Entry = undo::ExtendedDescriptor<SketchState>;
    // HiddenList is read after the restore, so the saved step holds the objects that are still
    // hidden. Saving earlier would record the list unchanged.
    view->UnReDoManager.SaveChanges(
        {Entry{std::nullopt, std::make_shared<const SketchViewDescriptor>(view->HiddenObjects().HiddenList()),
               ElementIdentifier()}},
        {}, false);
    _views.RequestResponsiveUpdate();
    UpdateButtons();
}

void SketchTreeController::DeleteSelection() {
    if (SketchView* view = CurrentView()) {
        view->DeleteCurrentSelection();
    }
}

// Takes the items out of their containers, which puts them at the top of the sketch. Items already
// there are left alone but still returned, so Reparent records them too.
std::vector<items::SketchItem*> SketchTreeController::ClearContainer(
    const std::vector<items::SketchItem*>& dragged) {
    for (items::SketchItem* item : dragged) {
        if (items::SketchItemContainer* own = item->Container()) {
            own->Remove(*item);
        }
    }
    return dragged;
}

std::vector<items::SketchItem*> SketchTreeController::MoveElementsToContainer(
    items::SketchItemContainer& target, const std::vector<items::SketchItem*>& dragged) {
    for (items::SketchItem* item : dragged) {
        target.Add(*item);
    }
    return dragged;
}

// Returns what is to be recorded: the run itself, not the dragged items. The list is empty when
// the container is no run or AddItems refuses, and Reparent then records nothing.
std::vector<items::SketchItem*> SketchTreeController::MovePipingElements(
    items::SketchItemContainer& container, const std::vector<items::SketchItem*>& dragged) {
    // A run takes pipes and fittings through its routing model; the step holds the run's system.
    auto* run = dynamic_cast<sketchrouting::SketchPipingGroup*>(&container);
    if (run != nullptr && run->AddItems(dragged)) {
        return {run};
    }
    return {};
}

// Applies a drop. A target that is not a container, such as the root, gives a null `container`,
// and the items then go to the top level. Nodes without a living item are ignored.
void SketchTreeController::Reparent(ISketchTreeNode& newParent, const std::vector<ISketchTreeNode*>& nodes) {
    std::vector<items::SketchItem*> dragged;
    for (ISketchTreeNode* node : nodes) {
        if (auto* itemNode = dynamic_cast<SketchItemTreeNode*>(node);
            itemNode != nullptr && itemNode->SketchItem()) {
            dragged.push_back(itemNode->SketchItem());
        }
    }
    auto* folder = dynamic_cast<SketchContainerTreeFolder*>(&newParent);
    items::SketchItemContainer* container = folder != nullptr ? folder->SketchContainer() : nullptr;
    std::vector<items::SketchItem*> changed;
    if (container != nullptr && container->Type == items::SketchItemType::PipingGroup) {
        // The move goes first, on the items as the drag found them.
        changed = MovePipingElements(*container, dragged);
        // Emptied so that the general move below does not add the same items a second time. Two
        // pipes dropped on a run leave `changed` with just the run; three items dropped on an
        // ordinary container leave it with those three.
        dragged.clear();
    }
    if (interaction::Selection* selection = _views.Selection()) {
        selection->ClearSelection();
    }
    if (container != nullptr) {
        const std::vector<items::SketchItem*> moved = MoveElementsToContainer(*container, dragged);
        changed.insert(changed.end(), moved.begin(), moved.end());
    } else {
        changed = ClearContainer(dragged);
    }
    if (changed.empty()) {
        return;
    }
    // The step is recorded with the sketch that owns the drop target, found through its root, and
    // not with whichever sketch is current.
    SketchTreeFolder* root = newParent.Root();
    if (root != nullptr && root->View() != nullptr) {
        root->View()->RecordChanges(changed);
    }
    _views.RequestResponsiveUpdate();
}

}  // namespace qzr::sketches
