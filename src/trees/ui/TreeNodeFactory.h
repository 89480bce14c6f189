#pragma once

#include <QModelIndex>

#include <cstdint>
#include <unordered_set>

#include "trees/hierarchy/AttributeTree.h"

namespace qzr::trees {

class ModelHierarchyModel;

// The rows that the hierarchy view has made for the nodes of the model hierarchy. A folder's child rows
// are made when it is exposed (until then one "Loading ..." row stands in for them) and all go when the
// tree is rebuilt; a node has a row when every folder above it has its child rows. The rows are the
// model's indexes, which ModelHierarchyModel gives: Qt keeps no object per row, so this factory keeps
// only which folders have their child rows.
class TreeNodeFactory {
public:
    TreeNodeFactory(const AttributeTree& tree, const ModelHierarchyModel& model) : _tree(tree), _model(model) {}

    // Whether the node has a row in the view.
    bool HasTreeNode(AttributeNodeIdentifier node) const;
    // The node's row; an invalid index when it has none.
    QModelIndex GetTreeNode(AttributeNodeIdentifier node) const;

    bool HasChildNodes(AttributeNodeIdentifier folder) const { return _exposed.contains(folder._id); }
    void CreateChildNodes(AttributeNodeIdentifier folder) { _exposed.insert(folder._id); }
    const std::unordered_set<std::int32_t>& FoldersWithChildNodes() const { return _exposed; }
    // Every row below the root goes (the tree was rebuilt).
    void Reset() { _exposed.clear(); }

private:
    const AttributeTree& _tree;
    const ModelHierarchyModel& _model;
    std::unordered_set<std::int32_t> _exposed;
};

}  // namespace qzr::trees
