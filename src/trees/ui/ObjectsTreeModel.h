#pragma once

// The rows of the object tree view as Qt reads them: one node per row, mirroring the user object tree as
// its events tell the view, with the row's text, icon, font style and save box.

#include <QAbstractItemModel>
#include <QIcon>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "trees/IBaseQZRObject.h"

namespace qzr::trees {

// One row: its object, its children in their order, its parent (null for a top-level row).
struct ObjectsTreeNode {
    ObjectPtr Item;
    ObjectsTreeNode* Parent = nullptr;
    std::vector<std::unique_ptr<ObjectsTreeNode>> Children;

    int Row() const;
};

// The rows as Qt reads them. The invisible root holds the top-level rows.
class ObjectsTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit ObjectsTreeModel(QObject* parent = nullptr);
    ~ObjectsTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    ObjectsTreeNode& Root() { return _root; }
    ObjectsTreeNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const ObjectsTreeNode* node) const;
    // The node of `object`, or null (objects without a row have none).
    ObjectsTreeNode* Find(const IBaseQZRObject* object) const;
    std::size_t NodeCount() const { return _nodes.size(); }

    // A new row for `object` under `parent` at `index` (appended when outside the children).
    ObjectsTreeNode* Add(ObjectsTreeNode& parent, const ObjectPtr& object, int index = -1);
    // The row leaves its parent with its subtree, which the caller then owns.
    std::unique_ptr<ObjectsTreeNode> Take(ObjectsTreeNode& node);
    void Insert(ObjectsTreeNode& parent, std::unique_ptr<ObjectsTreeNode> node, int index);
    void Refresh(const ObjectsTreeNode& node);
    void RefreshAll();

    // The icon of a type (the panel's icon table).
    std::function<QIcon(ObjectTypes)> Icon;
    // Called with the new text when the user ends a rename in a row (the text may be empty).
    std::function<void(ObjectsTreeNode&, const QString&)> OnEndRenaming;
    // Called when the user ticks or clears a row's box.
    std::function<void(ObjectsTreeNode&, bool)> OnCheckChanged;
    // Rows show their check boxes.
    bool SelectionMode = false;
    // The dragged row while a drag is under way: the placeholder row shows it, the row itself greys.
    const ObjectsTreeNode* DraggedNode = nullptr;

private:
    void Index(ObjectsTreeNode& node, bool add);
    // The check box of a row in selection mode: shown state and whether it can be changed.
    bool BoxShows(const IBaseQZRObject& object) const;
    bool BoxChangeable(const IBaseQZRObject& object) const;

    ObjectsTreeNode _root;
    std::unordered_map<const IBaseQZRObject*, ObjectsTreeNode*> _nodes;
};

}  // namespace qzr::trees
