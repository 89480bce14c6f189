/*
 * Mirrors the open sketches as a Qt item model: one root folder per view, holding the sketch items
 * nested by container and a folder of hidden model objects. Each SketchTreeFolder owns its item
 * nodes and listens to its view, items controller and items. What it hears leads to
 * SketchTreeModel::SetParent or NodeChanged, which change the child lists and announce the change
 * to Qt. A node needs a row from SketchTreeNodeFactory before it can be placed, and siblings stay
 * sorted by Comparison. On a drop the strategy classes decide what is allowed, the Dropped
 * callback gets the nodes, and the tree waits for the items to change.
 */
#include "sketches/ui/SketchTree.h"

#include <QCollator>
#include <QMimeData>

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "core/ids/Guid.h"
#include "model/elements/MasterElementStorage.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"
#include "sketches/ui/SketchViewsController.h"

namespace qzr::sketches {

using model::elements::ElementIdentifier;

namespace {
// Marks a drag as coming from this tree; canDropMimeData refuses data without this format.
constexpr const char* kMimeType = "application/x-qzr-sketch-tree-nodes";

bool IsSelectionGroup(const items::SketchItem& item) {
    return dynamic_cast<const items::SketchSelectionContainer*>(&item) != nullptr;
}

// A hash set has no dependable order. Sorting by identity makes the nodes, and so their
// InternalId, come in a repeatable order, which Comparison uses to settle equal names.
std::vector<items::SketchItem*> InCreationOrder(const std::unordered_set<items::SketchItem*>& items) {
    std::vector<items::SketchItem*> ordered(items.begin(), items.end());
    std::sort(ordered.begin(), ordered.end(), [](const items::SketchItem* a, const items::SketchItem* b) {
        return a->ElementId.CompareTo(b->ElementId) < 0;
    });
    return ordered;
}

// Gives the root folder and the hidden-objects folder ids of their own, as neither stands for a
// sketch item. Without element storage the result is a default id.
ElementIdentifier FreshIdentifier(SketchView& view) {
    if (auto* storage = view.ElementStorage()) {
        return storage->RegisterNew(nullptr, view.CurrentViewElement());
    }
    return {};
}
}  // namespace

bool IsRoutingType(items::SketchItemType type) {
    return sketchrouting::SketchRoutingSystemFacade::IsRoutingType(type);
}

// Placing works through the rows: if either side has no row yet, nothing happens and nothing is
// reported. Callers therefore make both rows first, as SketchTreeFolder::AddNode does.
void ISketchTreeNode::AddChild(ISketchTreeNode& node) {
    if (SketchElementTreeNode* row = node.TreeNode(); row != nullptr && TreeNode() != nullptr) {
        row->SetParent(TreeNode());
    }
}

// The parent check keeps a late call from detaching a node that has since moved under another
// parent.
void ISketchTreeNode::RemoveChild(ISketchTreeNode& node) {
    if (SketchElementTreeNode* row = node.TreeNode(); row != nullptr && node.Parent() == this) {
        row->SetParent(nullptr);
    }
}

// Hidden model objects are leaves, so a call here is a programming error and throws, where the
// base class would place the node.
void Object3DTreeNode::AddChild(ISketchTreeNode& /*node*/) {
    throw std::logic_error("A hidden model object takes no children");
}

void Object3DTreeNode::RemoveChild(ISketchTreeNode& /*node*/) {
    throw std::logic_error("A hidden model object has no children");
}

// Null for a node that is detached, or that stands below a detached one: the walk then ends at a
// node that is not a SketchTreeFolder.
SketchTreeFolder* ISketchTreeNode::Root() {
    ISketchTreeNode* node = this;
    while (node->_parent != nullptr) {
        node = node->_parent;
    }
    return dynamic_cast<SketchTreeFolder*>(node);
}

// --- Rows -------------------------------------------------------------------------------------------

SketchElementTreeNode* SketchElementTreeNode::Parent() const {
    return _item.Parent() != nullptr ? _item.Parent()->TreeNode() : nullptr;
}

// The row stores no parent itself. The link lives in the nodes and is changed by the model, so
// that Qt is told; Parent() reads the same link back.
void SketchElementTreeNode::SetParent(SketchElementTreeNode* parent) {
    _model.SetParent(_item, parent != nullptr ? &parent->Item() : nullptr);
}

QModelIndex SketchElementTreeNode::Index() const {
    return _model.IndexOf(&_item);
}

// Strict: the walk starts at the other row's parent, so a row is not its own ancestor.
bool SketchElementTreeNode::IsAncestorOf(const SketchElementTreeNode& other) const {
    for (const SketchElementTreeNode* above = other.Parent(); above != nullptr; above = above->Parent()) {
        if (above == this) {
            return true;
        }
    }
    return false;
}

std::string SketchElementTreeNode::ToString() const {
    return "SketchElementTreeNode: " + _item.DisplayName();
}

// Safe to repeat: a node that has its row gets the same one back. A new row takes up the links the
// node already has, to its children and to its parent if that has a row.
SketchElementTreeNode* SketchTreeNodeFactory::GetOrCreateNode(ISketchTreeNode* node) {
    if (node == nullptr) {
        return nullptr;
    }
    if (node->_treeNode != nullptr) {
        return node->_treeNode.get();
    }
    node->_treeNode = std::make_unique<SketchElementTreeNode>(_model, *node);
    SketchElementTreeNode* made = node->_treeNode.get();
    for (ISketchTreeNode* child : std::vector<ISketchTreeNode*>(node->Children())) {
        if (SketchElementTreeNode* row = child->TreeNode()) {
            row->SetParent(made);
        }
    }
    if (node->Parent() != nullptr && node->Parent()->TreeNode() != nullptr) {
        made->SetParent(node->Parent()->TreeNode());
    }
    // The node owns its row, while this map holds a bare pointer to the node. RemoveNode must
    // therefore run before the node is destroyed, or GetNode by id would reach freed memory.
    _nodes[node->ObjectId()] = node;
    return made;
}

SketchElementTreeNode* SketchTreeNodeFactory::GetNode(const ISketchTreeNode* node) const {
    return node != nullptr ? node->TreeNode() : nullptr;
}

SketchElementTreeNode* SketchTreeNodeFactory::GetNode(const ElementIdentifier& objectId) const {
    const auto found = _nodes.find(objectId);
    return found != _nodes.end() ? found->second->TreeNode() : nullptr;
}

// Withdraws a node that is about to be destroyed: from the id map, from a drag under way, and from
// its parent's children. The node itself must still be alive here, since detaching goes through
// it; its owner destroys it afterwards.
void SketchTreeNodeFactory::RemoveNode(const ElementIdentifier& objectId) {
    const auto found = _nodes.find(objectId);
    if (found == _nodes.end()) {
        return;
    }
    ISketchTreeNode* node = found->second;
    _nodes.erase(found);
    std::erase(_model.DraggedNodes, node);
    if (node->_treeNode != nullptr) {
        // Detaching comes before the reset because it runs through the row, and because Qt must
        // hear of the removal.
        node->_treeNode->SetParent(nullptr);
        node->_treeNode.reset();
    }
}

// --- Item nodes -------------------------------------------------------------------------------------

SketchItemTreeNode::SketchItemTreeNode(items::SketchItem& item)
    : _itemPointer(&item),
      _item(item.LifetimeToken()),
      _id(item.ElementId),
      _name(item.Name()),
      _internalId(ItemsCount++),
      _multiSelectable(item.MultiSelectable()) {
    // The item is held as a pointer together with its lifetime token, so the item may go before
    // its node does. Code that uses SketchItem() has to expect null.
    UpdateDragStatus();
}

void SketchItemTreeNode::Refresh() {
    if (items::SketchItem* item = SketchItem()) {
        _name = item->Name();
    }
    UpdateDragStatus();
}

void SketchItemTreeNode::OnDoubleClick() {
    if (items::SketchItem* item = SketchItem(); item != nullptr && FitCamera) {
        FitCamera(*item);
    }
}

// Points the node at another object with the same identity, so the row keeps its id and
// InternalId. The property subscription is not moved here: CreateSketchNode drops the old one
// before this call and makes the new one after it.
bool SketchItemTreeNode::UpdateSketchItem(items::SketchItem& newItem) {
    if (SketchItem() == &newItem) {
        return false;
    }
    _itemPointer = &newItem;
    _item = newItem.LifetimeToken();
    _multiSelectable = newItem.MultiSelectable();
    Refresh();
    return true;
}

// A stored answer, worked out on construction and on each Refresh. SetParent ends with a Refresh,
// so a node that has moved gets a new answer.
void SketchItemTreeNode::UpdateDragStatus() {
    const items::SketchItem* item = SketchItem();
    _canDrag = item != nullptr && SketchTreeDNDStrategy::NotLocked(item) && !item->RoutingElement() &&
               item->Type != items::SketchItemType::PipingSystemContainer;
}

items::SketchItemContainer* SketchContainerTreeFolder::SketchContainer() const {
    return dynamic_cast<items::SketchItemContainer*>(SketchItem());
}

// A container that is gone counts as locked.
bool SketchContainerTreeFolder::Locked() const {
    const items::SketchItemContainer* container = SketchContainer();
    return container == nullptr || container->ItemsLocked;
}

// --- Root folder ------------------------------------------------------------------------------------

SketchTreeFolder::SketchTreeFolder(SketchTreeModel& model, const std::shared_ptr<SketchView>& view)
    : _model(model),
      _view(view),
      _name(view->DisplayName),
      _id(FreshIdentifier(*view)),
      _internalId(ItemsCount++),
      _nodeFactory(model) {
    // FocusSelection is looked up when the callback runs, not now, so it may be set on the model
    // after the folder is made.
    _hiddenObjectsNode = std::make_unique<HiddenObjectsFolder>(FreshIdentifier(*view), _nodeFactory, [this] {
        if (_model.FocusSelection) {
            _model.FocusSelection();
        }
    });
    // The root needs its own row before LoadChildren, because AddChild ignores a parent that has
    // none.
    _nodeFactory.GetOrCreateNode(this);
}

// Makes the rows first and then places the node. With a null parent the node is taken out of the
// tree but keeps its row and its entry in the factory, so a later call can place it again.
void SketchTreeFolder::AddNode(ISketchTreeNode& node, ISketchTreeNode* parent) {
    _nodeFactory.GetOrCreateNode(&node);
    if (parent != nullptr) {
        _nodeFactory.GetOrCreateNode(parent);
        parent->AddChild(node);
    } else if (node.Parent() != nullptr) {
        node.Parent()->RemoveChild(node);
    }
}

SketchTreeFolder::~SketchTreeFolder() {
    Unsubscribe();
}

void SketchTreeFolder::Refresh() {
    if (SketchView* view = View()) {
        _name = view->DisplayName;
    }
}

SketchItemTreeNode* SketchTreeFolder::ItemNode(const ElementIdentifier& id) const {
    const auto found = _allSketchItems.find(id);
    return found == _allSketchItems.end() ? nullptr : found->second.get();
}

// With no active container the sketch itself is the active one, so the root answers true and all
// other nodes false. Otherwise the container with the matching id answers, and the root is ruled
// out explicitly.
bool SketchTreeFolder::IsActiveContainer(const ISketchTreeNode& node) const {
    const SketchView* view = View();
    const items::SketchItemsController* controller = view != nullptr ? view->ItemsController() : nullptr;
    const items::SketchItemContainer* active =
        controller != nullptr ? controller->ActiveContainer() : nullptr;
    if (active == nullptr) {
        return &node == this;
    }
    return node.ObjectId() == active->ElementId && &node != this;
}

// Brings the node of one item up to date and returns it: makes it, moves it, or hands it a new
// item object. It is called for first loading, for added items and for container changes, so it
// must cope with a node that already exists. Null means the item gets no row: selection groups,
// deleted items and routing previews.
SketchItemTreeNode* SketchTreeFolder::CreateSketchNode(items::SketchItem& item) {
    if (IsSelectionGroup(item) || item.Deleted()) {
        return nullptr;
    }
    // The stand-ins that show a routing edit while it is dragged have no row.
    if (const auto* routing = dynamic_cast<const sketchrouting::SketchRoutingElementBase*>(&item);
        routing != nullptr && routing->IsPreviewItem()) {
        return nullptr;
    }
    ISketchTreeNode* parent = this;
    // The container's node is made first by recursion, so a whole chain of nested containers
    // appears from one inner item. If the container gets no node, the parent is null and AddNode
    // leaves this node detached.
    if (items::SketchItemContainer* container = item.Container()) {
        // A selection group is only a temporary holder: the item stands where it belongs.
        parent =
            IsSelectionGroup(*container) ? static_cast<ISketchTreeNode*>(this) : CreateSketchNode(*container);
    }
    SketchItemTreeNode* node = ItemNode(item.ElementId);
    if (node != nullptr) {
        items::SketchItem* noted = node->SketchItem();
        // Same object as before: at most the place has changed. Returning here keeps the existing
        // subscription, where going on would add a second one.
        if (noted == &item) {
            if (node->Parent() != parent) {
                AddNode(*node, parent);
            }
            return node;
        }
        // The old object may still be alive and would go on reporting changes for a node that now
        // stands for another item.
        if (noted != nullptr) {
            noted->PropertyChanged.Unsubscribe(node->PropertyToken);
        }
        node->UpdateSketchItem(item);
        AddNode(*node, parent);
        // The new object can carry another name while the parent stays the same. AddNode then does
        // nothing, and this call moves the row to its sorted place.
        _model.NodeChanged(*node);
    } else {
        std::unique_ptr<SketchItemTreeNode> made;
        if (dynamic_cast<items::SketchItemContainer*>(&item) != nullptr) {
            made = std::make_unique<SketchContainerTreeFolder>(item);
        } else {
            made = std::make_unique<SketchItemTreeNode>(item);
        }
        made->FitCamera = [this](items::SketchItem& fitted) {
            if (_model.FitCamera) {
                _model.FitCamera(fitted);
            }
        };
        node = made.get();
        // The map owns the node; the child lists hold bare pointers to it. Moving the unique_ptr
        // in leaves the node's address unchanged, so `node` stays valid.
        _allSketchItems.emplace(item.ElementId, std::move(made));
        AddNode(*node, parent);
    }
    // The callback keeps the item it was made for, so ItemOnPropertyChanged can tell whether the
    // node still stands for that item. It also holds the bare node pointer, so ForgetNode and
    // Unsubscribe have to end the subscription before the node goes.
    items::SketchItem* listened = &item;
    node->PropertyToken = item.PropertyChanged.Subscribe(
        [this, listened, node](const std::string& name) { ItemOnPropertyChanged(*node, *listened, name); });
    return node;
}

// Fills the folder and starts listening. The folder must already be in the model's roots, since
// the child rows are announced under its index.
void SketchTreeFolder::LoadChildren() {
    // The hidden-objects folder gets its row here, which UpdateHiddenObjects needs later to add
    // children to it. A view without an items controller shows this folder alone and is not
    // listened to.
    AddNode(*_hiddenObjectsNode, this);
    _itemsController = View() != nullptr ? View()->ItemsController() : nullptr;
    if (_itemsController == nullptr) {
        return;
    }
    _itemsAlive = _itemsController->lifetimeToken();
    // In the order the items were made (their identities), so that of two equal names the older comes
    // first; the top items first, then those inside containers.
    const std::vector<items::SketchItem*> all = InCreationOrder(_itemsController->Items());
    for (items::SketchItem* item : all) {
        if (item->Container() == nullptr) {
            CreateSketchNode(*item);
        }
    }
    for (items::SketchItem* item : all) {
        if (item->Container() != nullptr) {
            CreateSketchNode(*item);
        }
    }
    _itemsToken = _itemsController->ItemsChanged.Subscribe(
        [this](const items::ItemsUpdate& update) { ItemsControllerOnItemsChanged(update); });
    _viewToken = View()->PropertyChanged.Subscribe(
        [this](const std::string& name) { SketchView_PropertyChanged(name); });
    UpdateHiddenObjects();
}

void SketchTreeFolder::SketchView_PropertyChanged(const std::string& name) {
    if (name == "DisplayName") {
        Refresh();
        _model.NodeChanged(*this);
    }
}

// Runs more than once for a folder, as RemoveView, Clear and the model's destructor call it and
// the folder's destructor calls it again. Clearing the controller pointer and the view token makes
// those two parts harmless to repeat.
void SketchTreeFolder::Unsubscribe() {
    // The controller is held as a bare pointer, so its lifetime token is asked before it is
    // touched.
    if (_itemsController != nullptr && !_itemsAlive.expired()) {
        _itemsController->ItemsChanged.Unsubscribe(_itemsToken);
    }
    _itemsController = nullptr;
    if (const std::shared_ptr<SketchView> view = _view.lock(); view != nullptr && _viewToken != 0) {
        view->PropertyChanged.Unsubscribe(_viewToken);
    }
    _viewToken = 0;
    for (auto& [id, node] : _allSketchItems) {
        if (items::SketchItem* item = node->SketchItem()) {
            item->PropertyChanged.Unsubscribe(node->PropertyToken);
        }
    }
}

// Does nothing for an id without a node, such as that of a selection group, which never got one.
void SketchTreeFolder::ForgetNode(const ElementIdentifier& id) {
    const auto found = _allSketchItems.find(id);
    if (found == _allSketchItems.end()) {
        return;
    }
    SketchItemTreeNode& node = *found->second;
    // Its children that are still in the sketch go to the root until their own change places them.
    const std::vector<ISketchTreeNode*> children = node.Children();
    for (ISketchTreeNode* child : children) {
        AddNode(*child, this);
    }
    // Rows first, ownership last: the factory detaches the row and drops its pointers while the
    // node lives, then the subscription ends, and the erase below destroys the node. Any use of
    // `node` after the erase would be invalid.
    _nodeFactory.RemoveNode(id);
    if (items::SketchItem* item = node.SketchItem()) {
        item->PropertyChanged.Unsubscribe(node.PropertyToken);
    }
    _allSketchItems.erase(found);
}

// Removals come before additions, so an id found in both lists loses its old node and gets a new
// one. The other way round, the new node would be thrown away again.
void SketchTreeFolder::ItemsControllerOnItemsChanged(const items::ItemsUpdate& update) {
    for (const ElementIdentifier& id : update.RemovedItems) {
        ForgetNode(id);
    }
    // Containers first, so that their contents find them.
    std::vector<items::SketchItem*> added = InCreationOrder(update.AddedItems);
    // The stable partition keeps the creation order within the containers and within the other
    // items.
    std::stable_partition(added.begin(), added.end(), [](const items::SketchItem* item) {
        return dynamic_cast<const items::SketchItemContainer*>(item) != nullptr;
    });
    for (items::SketchItem* item : added) {
        if (_itemsController != nullptr && _itemsController->Holds(*item)) {
            CreateSketchNode(*item);
        }
    }
    UpdateHiddenObjects();
}

void SketchTreeFolder::ItemOnPropertyChanged(SketchItemTreeNode& node, items::SketchItem& item,
                                             const std::string& name) {
    // A call meant for an object the node no longer stands for is ignored.
    if (node.SketchItem() != &item) {
        return;
    }
    if (name == "Container") {
        OnNodeParentChanged(item);
    } else if (name == "Name" || name.empty()) {
        // An empty property name is treated like a name change, so the row is read again.
        OnNodeNameChanged(node);
    }
}

void SketchTreeFolder::OnNodeParentChanged(items::SketchItem& item) {
    // The node goes under its container's node (made with the chain above it), or under the root.
    CreateSketchNode(item);
}

// Refresh must come first, as NodeChanged sorts the row by the name the node holds at that moment.
void SketchTreeFolder::OnNodeNameChanged(SketchItemTreeNode& node) {
    node.Refresh();
    _model.NodeChanged(node);
}

// The hidden list is read afresh after loading and after each change of the items.
void SketchTreeFolder::UpdateHiddenObjects() {
    if (SketchView* view = View()) {
        _hiddenObjectsNode->Update(view->HiddenObjects().HiddenList(), view->ModelElements());
    }
}

// Brings the rows in line with the list instead of rebuilding them, so rows that stay are left
// alone. With rows for 1 and 2 and the list {2, 3}, the first loop adds 3 and skips 2, and the
// second removes 1. An id listed twice gets one row.
void HiddenObjectsFolder::Update(const std::vector<ElementIdentifier>& hiddenObjects,
                                 const model::elements::MasterElementStorage* master) {
    for (const ElementIdentifier& id : hiddenObjects) {
        if (_objects.contains(id)) {
            continue;
        }
        // Without the model's storage the bare id number serves as the name.
        const std::string name = master != nullptr ? master->GetUid(id).ToString() : std::to_string(id.Id());
        auto node = std::make_unique<Object3DTreeNode>(id, name, _focus);
        // The row must exist before AddChild, which would otherwise do nothing.
        _nodeFactory.GetOrCreateNode(node.get());
        AddChild(*node);
        _objects.emplace(id, std::move(node));
    }
    const std::unordered_set<ElementIdentifier> kept(hiddenObjects.begin(), hiddenObjects.end());
    for (auto it = _objects.begin(); it != _objects.end();) {
        if (kept.contains(it->first)) {
            ++it;
            continue;
        }
        // The factory lets go of the node before the erase destroys it.
        _nodeFactory.RemoveNode(it->first);
        it = _objects.erase(it);
    }
}

// --- Drag and drop rules ----------------------------------------------------------------------------

bool SketchTreeDNDStrategy::NotRouting(const items::SketchItem* item) {
    return item == nullptr || !IsRoutingType(item->Type);
}

// Looks at the direct container alone: a lock further up the chain does not count here. An item
// without a container is not locked.
bool SketchTreeDNDStrategy::NotLocked(const items::SketchItem* item) {
    return item == nullptr || item->Container() == nullptr || !item->Container()->ItemsLocked;
}

bool SketchTreeDNDStrategy::RoutingSectionOrNode(const items::SketchItem* item) {
    return item != nullptr && item->RoutingElement();
}

bool SketchTreeDNDStrategy::CanDrag(const ISketchTreeNode& node) {
    const auto* itemNode = dynamic_cast<const SketchItemTreeNode*>(&node);
    return itemNode != nullptr && itemNode->SketchItem() != nullptr && CanDrag(*itemNode->SketchItem());
}

// An item of a routing type can be dragged only when it is itself a routing element; other items
// need only an unlocked container.
bool SketchTreeDNDStrategy::CanDrag(const items::SketchItem& item) {
    return NotLocked(&item) && (NotRouting(&item) || RoutingSectionOrNode(&item));
}

bool SketchTreeDNDStrategy::IsHiddenElement(const ISketchTreeNode& node) {
    return dynamic_cast<const HiddenObjectsFolder*>(&node) != nullptr ||
           dynamic_cast<const Object3DTreeNode*>(&node) != nullptr;
}

// Sorts the target by kind: hidden objects and their folder take nothing, an item goes on to the
// container rules, and what is left is the root folder. Only sketch items that are still alive can
// be dropped.
bool SketchTreeDNDStrategy::CanDrop(const ISketchTreeNode& target, const ISketchTreeNode& node) {
    const auto* dragged = dynamic_cast<const SketchItemTreeNode*>(&node);
    if (dragged == nullptr || dragged->SketchItem() == nullptr) {
        return false;
    }
    if (IsHiddenElement(target)) {
        return false;
    }
    if (const auto* targetItem = dynamic_cast<const SketchItemTreeNode*>(&target)) {
        return targetItem->SketchItem() != nullptr &&
               CanDrop(*targetItem->SketchItem(), *dragged->SketchItem());
    }
    // Dropping on the root takes an item out of its container, so a locked container holds it
    // back, and routing items are refused.
    return NotRouting(dragged->SketchItem()) && NotLocked(dragged->SketchItem());
}

// The target must be an unlocked, real container that does not hold the item already. Plain items
// go into plain containers; an item of a routing type is accepted by a PipingGroup alone, and only
// if it is a routing element.
bool SketchTreeDNDStrategy::CanDrop(const items::SketchItem& targetItem, const items::SketchItem& item) {
    const auto* container = dynamic_cast<const items::SketchItemContainer*>(&targetItem);
    if (container == nullptr || IsSelectionGroup(*container) || container->ItemsLocked ||
        item.Container() == container) {
        return false;
    }
    if (NotRouting(&targetItem) && NotRouting(&item)) {
        return true;
    }
    return targetItem.Type == items::SketchItemType::PipingGroup && RoutingSectionOrNode(&item);
}

// --- The model --------------------------------------------------------------------------------------

SketchTreeModel::SketchTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// The folders' callbacks reach back into this model, so they are all disconnected before its
// members are destroyed.
SketchTreeModel::~SketchTreeModel() {
    for (auto& root : _roots) {
        root->Unsubscribe();
    }
}

// The order of siblings: lower Priority first, then name, then the older InternalId. Two different
// nodes never compare as equal while their InternalIds differ, which gives SortedRow one definite
// place even among equal names.
int SketchTreeModel::Comparison(const ISketchTreeNode& x, const ISketchTreeNode& y) {
    if (&x == &y) {
        return 0;
    }
    if (x.Priority() != y.Priority()) {
        return x.Priority() > y.Priority() ? 1 : -1;
    }
    // Built once, on first use, so it keeps the collation locale in force then. Numbers in names
    // are compared digit by digit: "Pipe 10" comes before "Pipe 2".
    static const QCollator collator = [] {
        QCollator made;
        made.setCaseSensitivity(Qt::CaseSensitive);
        return made;
    }();
    const int byName =
        collator.compare(QString::fromStdString(x.DisplayName()), QString::fromStdString(y.DisplayName()));
    if (byName != 0) {
        return byName;
    }
    return x.InternalId() > y.InternalId() ? 1 : -1;
}

// New views go to the end; roots stay in the order they were added and are not sorted.
SketchTreeFolder& SketchTreeModel::AddView(const std::shared_ptr<SketchView>& view) {
    const int row = static_cast<int>(_roots.size());
    beginInsertRows({}, row, row);
    _roots.push_back(std::make_unique<SketchTreeFolder>(*this, view));
    endInsertRows();
    SketchTreeFolder& folder = *_roots.back();
    // Loaded only after endInsertRows: each child announces its own insertion, which must not fall
    // inside the root's, and needs the root to be found by IndexOf.
    folder.LoadChildren();
    return folder;
}

void SketchTreeModel::RemoveView(const SketchView& view) {
    for (std::size_t i = 0; i < _roots.size(); ++i) {
        if (_roots[i]->View() == &view) {
            DraggedNodes.clear();
            beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
            // The folder is moved out and kept alive until endRemoveRows, so the nodes behind the
            // removed indexes still exist while Qt reacts to the removal. It is destroyed on
            // return.
            std::unique_ptr<SketchTreeFolder> gone = std::move(_roots[i]);
            _roots.erase(_roots.begin() + static_cast<std::ptrdiff_t>(i));
            endRemoveRows();
            gone->Unsubscribe();
            return;
        }
    }
}

void SketchTreeModel::Clear() {
    beginResetModel();
    DraggedNodes.clear();
    for (auto& root : _roots) {
        root->Unsubscribe();
    }
    _roots.clear();
    endResetModel();
}

SketchTreeFolder* SketchTreeModel::Folder(const SketchView& view) const {
    for (const auto& root : _roots) {
        if (root->View() == &view) {
            return root.get();
        }
    }
    return nullptr;
}

ISketchTreeNode* SketchTreeModel::Node(const QModelIndex& index) const {
    return index.isValid() ? static_cast<ISketchTreeNode*>(index.internalPointer()) : nullptr;
}

// The row is the position in the roots or in the parent's child list, found by a linear search. A
// detached node gives an invalid index.
QModelIndex SketchTreeModel::IndexOf(const ISketchTreeNode* node) const {
    if (node == nullptr) {
        return {};
    }
    if (node->_parent == nullptr) {
        for (std::size_t i = 0; i < _roots.size(); ++i) {
            if (_roots[i].get() == node) {
                return createIndex(static_cast<int>(i), 0, const_cast<ISketchTreeNode*>(node));
            }
        }
        return {};
    }
    const auto& siblings = node->_parent->_children;
    const auto found = std::find(siblings.begin(), siblings.end(), node);
    if (found == siblings.end()) {
        return {};
    }
    return createIndex(static_cast<int>(found - siblings.begin()), 0, const_cast<ISketchTreeNode*>(node));
}

int SketchTreeModel::SortedRow(const ISketchTreeNode& parent, const ISketchTreeNode& node) const {
    // The node is not among the children while its place is looked for.
    const auto& siblings = parent._children;
    // A binary search, which relies on the siblings being sorted. That is why the node itself has
    // to be out of the list: after a rename it could stand in the wrong place and mislead the
    // search.
    const auto at = std::lower_bound(siblings.begin(), siblings.end(), &node,
                                     [](const ISketchTreeNode* sibling, const ISketchTreeNode* n) {
                                         return Comparison(*sibling, *n) < 0;
                                     });
    return static_cast<int>(at - siblings.begin());
}

// The one place where a node changes its parent. Each case announces the change to Qt before
// touching the lists and closes it afterwards, so indexes and lists agree whenever Qt asks.
// Setting the present parent again does nothing.
void SketchTreeModel::SetParent(ISketchTreeNode& node, ISketchTreeNode* parent) {
    ISketchTreeNode* old = node._parent;
    if (old == parent) {
        return;
    }
    // A node never goes below itself.
    for (const ISketchTreeNode* above = parent; above != nullptr; above = above->_parent) {
        if (above == &node) {
            return;
        }
    }
    if (old != nullptr && parent != nullptr) {
        const QModelIndex from = IndexOf(old);
        const int row = IndexOf(&node).row();
        // The parents differ here, so the row in the new parent is counted in a list that does not
        // hold the node yet, which is what beginMoveRows expects.
        const int to = SortedRow(*parent, node);
        beginMoveRows(from, row, row, IndexOf(parent), to);
        std::erase(old->_children, &node);
        node._parent = parent;
        // The new parent's list has not changed since `to` was worked out, so this gives the same
        // row that was announced.
        parent->_children.insert(parent->_children.begin() + SortedRow(*parent, node), &node);
        endMoveRows();
    } else if (old != nullptr) {
        const int row = IndexOf(&node).row();
        beginRemoveRows(IndexOf(old), row, row);
        std::erase(old->_children, &node);
        node._parent = nullptr;
        endRemoveRows();
    } else {
        // Here `old` is null and `parent` is not, as two equal pointers returned at the top.
        const int to = SortedRow(*parent, node);
        beginInsertRows(IndexOf(parent), to, to);
        node._parent = parent;
        parent->_children.insert(parent->_children.begin() + to, &node);
        endInsertRows();
    }
    node.Refresh();
}

// Call this after the node's name has changed: it moves the row to its sorted place if needed,
// then has it redrawn.
void SketchTreeModel::NodeChanged(ISketchTreeNode& node) {
    ISketchTreeNode* parent = node._parent;
    // A root keeps its place whatever its name, so it is only redrawn; a detached node has no
    // valid index and is skipped.
    if (parent == nullptr) {
        const QModelIndex at = IndexOf(&node);
        if (at.isValid()) {
            emit dataChanged(at, at);
        }
        return;
    }
    const int row = IndexOf(&node).row();
    auto& siblings = parent->_children;
    // The node is taken out only to find its new place and is put back at once, because
    // beginMoveRows must see the old order.
    siblings.erase(siblings.begin() + row);
    const int to = SortedRow(*parent, node);
    siblings.insert(siblings.begin() + row, &node);
    if (to != row) {
        const QModelIndex parentIndex = IndexOf(parent);
        // `to` counts without the node, while Qt wants the row in the old list before which it
        // lands. With A, B, C, D and A renamed to "C2", `to` is 2 and Qt is given 3; the result is
        // B, C, C2, D. When moving up, both numbers are the same.
        beginMoveRows(parentIndex, row, row, parentIndex, to > row ? to + 1 : to);
        siblings.erase(siblings.begin() + row);
        siblings.insert(siblings.begin() + to, &node);
        endMoveRows();
    }
    const QModelIndex at = IndexOf(&node);
    emit dataChanged(at, at);
}

QModelIndex SketchTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) {
        return {};
    }
    if (!parent.isValid()) {
        return row < static_cast<int>(_roots.size()) ? createIndex(row, 0, _roots[row].get()) : QModelIndex();
    }
    const ISketchTreeNode* node = Node(parent);
    if (row >= static_cast<int>(node->_children.size())) {
        return {};
    }
    return createIndex(row, 0, node->_children[row]);
}

QModelIndex SketchTreeModel::parent(const QModelIndex& child) const {
    const ISketchTreeNode* node = Node(child);
    return node == nullptr ? QModelIndex() : IndexOf(node->_parent);
}

int SketchTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return static_cast<int>(_roots.size());
    }
    if (parent.column() != 0) {
        return 0;
    }
    return static_cast<int>(Node(parent)->_children.size());
}

QVariant SketchTreeModel::data(const QModelIndex& index, int role) const {
    ISketchTreeNode* node = Node(index);
    if (node == nullptr) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return QString::fromStdString(node->DisplayName());
        case Qt::DecorationRole: {
            QIcon icon = node->Icon();
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        default:
            return {};
    }
}

// Says what a row could do in general; whether a certain drop is allowed is settled in
// canDropMimeData, once the target and the dragged nodes are known.
Qt::ItemFlags SketchTreeModel::flags(const QModelIndex& index) const {
    const ISketchTreeNode* node = Node(index);
    if (node == nullptr) {
        return Qt::ItemIsDropEnabled;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (SketchTreeDNDStrategy::CanDrag(*node)) {
        flags |= Qt::ItemIsDragEnabled;
    }
    if (!SketchTreeDNDStrategy::IsHiddenElement(*node)) {
        flags |= Qt::ItemIsDropEnabled;
    }
    return flags;
}

QStringList SketchTreeModel::mimeTypes() const {
    return {QString::fromLatin1(kMimeType)};
}

QMimeData* SketchTreeModel::mimeData(const QModelIndexList& indexes) const {
    // The nodes themselves travel in DraggedNodes; the data only marks a drag from this tree.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kMimeType), QByteArray::number(indexes.size()));
    return data;
}

// Checks the shape of the tree before the item rules: no drop on the node itself, on its present
// parent, or on anything below it.
bool SketchTreeModel::CanDrop(const ISketchTreeNode& node, const ISketchTreeNode* newParent) {
    if (newParent == nullptr || newParent == &node || node.Parent() == newParent) {
        return false;
    }
    for (const ISketchTreeNode* above = newParent->Parent(); above != nullptr; above = above->Parent()) {
        if (above == &node) {
            return false;
        }
    }
    return SketchTreeDNDStrategy::CanDrop(*newParent, node);
}

// All or nothing: one node that may not go there refuses the whole drop. So does an empty list or
// a drop outside the rows, where the target is null.
bool SketchTreeModel::CanDropAll(const ISketchTreeNode* newParent,
                                 const std::vector<ISketchTreeNode*>& nodes) const {
    return newParent != nullptr && !nodes.empty() &&
           std::all_of(nodes.begin(), nodes.end(),
                       [newParent](const ISketchTreeNode* node) { return CanDrop(*node, newParent); });
}

// The row and column are ignored, as the sorting decides where a node lands inside its new parent.
bool SketchTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction /*action*/, int /*row*/,
                                      int /*column*/, const QModelIndex& parent) const {
    return data != nullptr && data->hasFormat(QString::fromLatin1(kMimeType)) &&
           CanDropAll(Node(parent), DraggedNodes);
}

bool SketchTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                   const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent)) {
        return false;
    }
    ISketchTreeNode* target = Node(parent);
    // Works on a copy, with the shared list already cleared, because the callback may change the
    // tree, and RemoveNode and RemoveView alter DraggedNodes.
    const std::vector<ISketchTreeNode*> nodes = DraggedNodes;
    DraggedNodes.clear();
    if (Dropped) {
        Dropped(*target, nodes);
    }
    // The tree follows the items' own changes; Qt must remove no rows itself.
    return false;
}

}  // namespace qzr::sketches
