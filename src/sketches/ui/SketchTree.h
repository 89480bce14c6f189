#pragma once

// The sketch tree: each open sketch is a root folder; under it stand the sketch's items, containers with
// their contents, and a folder of the model objects the sketch hides. The tree's own nodes know the items;
// the Qt model shows them as rows, each child list kept sorted (priority, then name, then creation).
// The tree keeps itself current from the events of the views, their items controllers and every item.

#include <QAbstractItemModel>
#include <QIcon>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/messages/Lifetime.h"
#include "model/ids/ElementIdentifier.h"
#include "sketches/items/SketchItem.h"

namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::sketches::items {
class SketchItemContainer;
struct ItemsUpdate;
}  // namespace qzr::sketches::items

namespace qzr::sketches {

class SketchView;
class SketchTreeFolder;
class SketchTreeModel;
class SketchElementTreeNode;

class ISketchTreeNode;

// The row of one node in the tree's Qt model, which the node factory pairs with the node: moving it
// moves the row (with its subtree) to its sorted place under another row.
class SketchElementTreeNode {
public:
    SketchElementTreeNode(SketchTreeModel& model, ISketchTreeNode& item) : _model(model), _item(item) {}
    ISketchTreeNode& Item() const { return _item; }
    // The row above, none for a root or a row out of the tree.
    SketchElementTreeNode* Parent() const;
    // None takes the row out of the tree.
    void SetParent(SketchElementTreeNode* parent);
    QModelIndex Index() const;
    bool IsAncestorOf(const SketchElementTreeNode& other) const;
    std::string ToString() const;

private:
    SketchTreeModel& _model;
    ISketchTreeNode& _item;
};

// One node of the sketch tree.
class ISketchTreeNode {
public:
    virtual ~ISketchTreeNode() = default;
    virtual std::string DisplayName() const = 0;
    virtual model::elements::ElementIdentifier ObjectId() const = 0;
    ISketchTreeNode* Parent() const { return _parent; }
    // The children in the order the tree shows them.
    const std::vector<ISketchTreeNode*>& Children() const { return _children; }
    virtual std::int32_t InternalId() const { return 0; }
    virtual std::int32_t Priority() const = 0;
    // Null: the row's default icon.
    virtual QIcon Icon() const { return {}; }
    virtual bool MultiSelectable() const { return false; }
    virtual bool CanDrag() const { return false; }
    virtual bool CanDrop(const ISketchTreeNode& /*newChild*/) const { return false; }
    // Takes the shown facts from the model again.
    virtual void Refresh() {}
    // The node comes under this one (its row under this row, at its sorted place), or leaves it.
    virtual void AddChild(ISketchTreeNode& node);
    virtual void RemoveChild(ISketchTreeNode& node);

    // The root folder above the node (itself for a root).
    SketchTreeFolder* Root();
    // The node's row while the tree shows it.
    SketchElementTreeNode* TreeNode() const { return _treeNode.get(); }

private:
    friend class SketchTreeModel;
    friend class SketchTreeNodeFactory;
    ISketchTreeNode* _parent = nullptr;
    std::vector<ISketchTreeNode*> _children;
    std::unique_ptr<SketchElementTreeNode> _treeNode;
};

// Pairs the nodes of one sketch's tree with their rows, keyed by the nodes' identities.
class SketchTreeNodeFactory {
public:
    explicit SketchTreeNodeFactory(SketchTreeModel& model) : _model(model) {}
    // The node's row (none for none); a new row takes the node's children that have rows and goes under
    // its parent's row.
    SketchElementTreeNode* GetOrCreateNode(ISketchTreeNode* node);
    SketchElementTreeNode* GetNode(const ISketchTreeNode* node) const;
    SketchElementTreeNode* GetNode(const model::elements::ElementIdentifier& objectId) const;
    // The row leaves the tree and is forgotten (and the node is no longer dragged).
    void RemoveNode(const model::elements::ElementIdentifier& objectId);

private:
    SketchTreeModel& _model;
    std::unordered_map<model::elements::ElementIdentifier, ISketchTreeNode*> _nodes;
};

// Invoked on a double click of the node's row.
class INodeDoubleClickHandler {
public:
    virtual ~INodeDoubleClickHandler() = default;
    virtual void OnDoubleClick() = 0;
};

// One hidden model object, named by its GUID.
class Object3DTreeNode final : public ISketchTreeNode, public INodeDoubleClickHandler {
public:
    Object3DTreeNode(model::elements::ElementIdentifier id, std::string name, std::function<void()> focus)
        : _id(id), _name(std::move(name)), _focus(std::move(focus)) {}
    std::string DisplayName() const override { return _name; }
    model::elements::ElementIdentifier ObjectId() const override { return _id; }
    std::int32_t Priority() const override { return 700; }
    bool MultiSelectable() const override { return true; }
    // A hidden model object holds nothing: both fail as not supported.
    void AddChild(ISketchTreeNode& node) override;
    void RemoveChild(ISketchTreeNode& node) override;
    // Centres the camera on the selection.
    void OnDoubleClick() override {
        if (_focus) {
            _focus();
        }
    }

private:
    model::elements::ElementIdentifier _id;
    std::string _name;
    std::function<void()> _focus;
};

// The folder of the model objects a sketch hides, one row each, named by its GUID.
class HiddenObjectsFolder final : public ISketchTreeNode {
public:
    // `focus` centres the camera on the selection (a double click on an object's row).
    HiddenObjectsFolder(model::elements::ElementIdentifier id, SketchTreeNodeFactory& nodeFactory,
                        std::function<void()> focus)
        : _id(id), _nodeFactory(nodeFactory), _focus(std::move(focus)) {}
    std::string DisplayName() const override { return "Hidden objects"; }
    model::elements::ElementIdentifier ObjectId() const override { return _id; }
    std::int32_t Priority() const override { return 600; }
    // The folder's objects become the given ones: a row for each new one (named by its GUID in `model`, by
    // its number without one), the others' rows go.
    void Update(const std::vector<model::elements::ElementIdentifier>& hiddenObjects,
                const model::elements::MasterElementStorage* model);

private:
    model::elements::ElementIdentifier _id;
    SketchTreeNodeFactory& _nodeFactory;
    std::function<void()> _focus;
    std::unordered_map<model::elements::ElementIdentifier, std::unique_ptr<Object3DTreeNode>> _objects;
};

// One sketch item.
class SketchItemTreeNode : public ISketchTreeNode, public INodeDoubleClickHandler {
public:
    // The creation number of the next item node, which orders equal names by their creation.
    static inline std::int32_t ItemsCount = 0;

    explicit SketchItemTreeNode(items::SketchItem& item);

    items::SketchItem* SketchItem() const { return _item.expired() ? nullptr : _itemPointer; }
    std::string DisplayName() const override { return _name; }
    model::elements::ElementIdentifier ObjectId() const override { return _id; }
    std::int32_t InternalId() const override { return _internalId; }
    std::int32_t Priority() const override { return 100; }
    bool MultiSelectable() const override { return _multiSelectable; }
    bool CanDrag() const override { return _canDrag; }
    void Refresh() override;
    // Fits the camera to the item.
    void OnDoubleClick() override;
    // False when `newItem` is the node's item; else takes it.
    bool UpdateSketchItem(items::SketchItem& newItem);
    void UpdateDragStatus();
    std::string ToString() const { return "SketchItemTreeNode: " + _name; }

    std::uint64_t PropertyToken = 0;
    std::function<void(items::SketchItem&)> FitCamera;

private:
    items::SketchItem* _itemPointer;
    core::OwnerToken _item;
    model::elements::ElementIdentifier _id;
    std::string _name;
    std::int32_t _internalId;
    bool _multiSelectable;
    bool _canDrag = true;
};

// A container item, into which other nodes may be dropped while it is not locked.
class SketchContainerTreeFolder final : public SketchItemTreeNode {
public:
    using SketchItemTreeNode::SketchItemTreeNode;
    items::SketchItemContainer* SketchContainer() const;
    bool Locked() const;
    bool CanDrop(const ISketchTreeNode& /*newChild*/) const override { return !Locked(); }
};

// The root of one sketch view.
class SketchTreeFolder final : public ISketchTreeNode {
public:
    // The creation number of the next root.
    static inline std::int32_t ItemsCount = 0;

    SketchTreeFolder(SketchTreeModel& model, const std::shared_ptr<SketchView>& view);
    ~SketchTreeFolder() override;

    // The sketch, while it is open.
    SketchView* View() const { return _view.lock().get(); }
    std::string DisplayName() const override { return _name; }
    model::elements::ElementIdentifier ObjectId() const override { return _id; }
    std::int32_t InternalId() const override { return _internalId; }
    std::int32_t Priority() const override { return 0; }
    bool CanDrop(const ISketchTreeNode& /*newChild*/) const override { return true; }
    void Refresh() override;

    HiddenObjectsFolder& HiddenObjects() const { return *_hiddenObjectsNode; }
    // The row of a node of this sketch, or none.
    SketchElementTreeNode* GetTreeNode(const model::elements::ElementIdentifier& objectId) const {
        return _nodeFactory.GetNode(objectId);
    }
    // The node of an item of this sketch, or none.
    SketchItemTreeNode* ItemNode(const model::elements::ElementIdentifier& id) const;
    // The active container's node, or this folder when no container is active.
    bool IsActiveContainer(const ISketchTreeNode& node) const;
    // The node of an item (made with its container's chain up to the top); none for kinds the tree leaves
    // out (selection groups).
    SketchItemTreeNode* CreateSketchNode(items::SketchItem& item);
    void LoadChildren();
    void Unsubscribe();
    // The view's hidden model objects again.
    void UpdateHiddenObjects();

    void ItemsControllerOnItemsChanged(const items::ItemsUpdate& update);
    // "Container" moves the item's node under its container's (or the root), "Name" redraws its row.
    void ItemOnPropertyChanged(SketchItemTreeNode& node, items::SketchItem& item, const std::string& name);
    void OnNodeParentChanged(items::SketchItem& item);
    void OnNodeNameChanged(SketchItemTreeNode& node);
    // A renamed sketch renames its root.
    void SketchView_PropertyChanged(const std::string& name);

private:
    void ForgetNode(const model::elements::ElementIdentifier& id);

    // Places the node's row under the parent's.
    void AddNode(ISketchTreeNode& node, ISketchTreeNode* parent);

    SketchTreeModel& _model;
    std::weak_ptr<SketchView> _view;
    std::string _name;
    model::elements::ElementIdentifier _id;
    std::int32_t _internalId;
    SketchTreeNodeFactory _nodeFactory;
    std::unique_ptr<HiddenObjectsFolder> _hiddenObjectsNode;
    std::unordered_map<model::elements::ElementIdentifier, std::unique_ptr<SketchItemTreeNode>>
        _allSketchItems;
    items::SketchItemsController* _itemsController = nullptr;
    core::OwnerToken _itemsAlive;
    std::uint64_t _itemsToken = 0;
    std::uint64_t _viewToken = 0;
};

// What may be dragged and where it may be dropped.
class SketchTreeDNDStrategy {
public:
    static bool CanDrag(const ISketchTreeNode& node);
    static bool CanDrag(const items::SketchItem& item);
    static bool CanDrop(const ISketchTreeNode& target, const ISketchTreeNode& node);
    static bool CanDrop(const items::SketchItem& targetItem, const items::SketchItem& item);
    static bool IsHiddenElement(const ISketchTreeNode& node);
    static bool NotRouting(const items::SketchItem* item);
    static bool NotLocked(const items::SketchItem* item);
    static bool RoutingSectionOrNode(const items::SketchItem* item);
};

// Whether the item's kind belongs to a routing system (pipes, ducts, trays and their containers).
bool IsRoutingType(items::SketchItemType type);

// The Qt face of the tree: one row per node; the roots are the open sketches in the order they opened.
class SketchTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit SketchTreeModel(QObject* parent = nullptr);
    ~SketchTreeModel() override;

    // The sibling order: priority, then the names (culture aware, case sensitive), then creation.
    static int Comparison(const ISketchTreeNode& x, const ISketchTreeNode& y);

    SketchTreeFolder& AddView(const std::shared_ptr<SketchView>& view);
    void RemoveView(const SketchView& view);
    SketchTreeFolder* Folder(const SketchView& view) const;
    const std::vector<std::unique_ptr<SketchTreeFolder>>& Roots() const { return _roots; }
    // Every root goes (the sketches went).
    void Clear();

    ISketchTreeNode* Node(const QModelIndex& index) const;
    QModelIndex IndexOf(const ISketchTreeNode* node) const;
    // Puts the node under `parent` (none: out of the tree) at its sorted place, its subtree with it.
    void SetParent(ISketchTreeNode& node, ISketchTreeNode* parent);
    // The node's row is drawn again and moves to its sorted place.
    void NodeChanged(ISketchTreeNode& node);

    // Double clicks fit the camera to sketch items and centre it on hidden model objects.
    std::function<void(items::SketchItem&)> FitCamera;
    std::function<void()> FocusSelection;
    // Reports a drop of rows on a node; the controller applies it.
    std::function<void(ISketchTreeNode& target, const std::vector<ISketchTreeNode*>& nodes)> Dropped;
    // The dragged nodes while a drag from the tree is in progress.
    std::vector<ISketchTreeNode*> DraggedNodes;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& /*parent*/ = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // Whether every dragged node may go under `newParent`.
    bool CanDropAll(const ISketchTreeNode* newParent, const std::vector<ISketchTreeNode*>& nodes) const;
    // Whether one dragged node may go under `newParent`: not itself, not its parent, not below it, and
    // allowed by the strategy.
    static bool CanDrop(const ISketchTreeNode& node, const ISketchTreeNode* newParent);

private:
    int SortedRow(const ISketchTreeNode& parent, const ISketchTreeNode& node) const;
    void Detach(ISketchTreeNode& node);

    std::vector<std::unique_ptr<SketchTreeFolder>> _roots;
};

}  // namespace qzr::sketches
