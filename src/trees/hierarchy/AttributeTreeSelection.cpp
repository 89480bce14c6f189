/*
 * Translates between the tree's typed node identifiers and the plain numbers the selection holds,
 * and passes its queries on to the tree through that translation.
 */
#include "trees/hierarchy/AttributeTreeSelection.h"

namespace qzr::trees {

AttributeTreeSelection::NodeIdentifier AttributeTreeSelection::ToNumber(AttributeNodeIdentifier node) {
    // Element 5 becomes 10 and folder 5 becomes 11, so the two kinds cannot collide.
    return node._id * 2 + (node.NodeType == AttributeNodeType::Folder ? 1 : 0);
}

AttributeNodeIdentifier AttributeTreeSelection::FromNumber(NodeIdentifier node) {
    return {node >> 1, (node & 1) != 0 ? AttributeNodeType::Folder : AttributeNodeType::Element};
}

std::optional<AttributeTreeSelection::NodeIdentifier> AttributeTreeSelection::GetAttributeNodeIdentifier(
    const core::Guid& uid) const {
    // A tree without elements is not asked; the GUID then resolves to nothing.
    if (!_tree.HasElements()) {
        return std::nullopt;
    }
    const auto node = _tree.GetAttributeNodeIdentifier(uid);
    if (!node) {
        return std::nullopt;
    }
    return ToNumber(*node);
}

model::elements::ElementIdentifier AttributeTreeSelection::GetElementIdentifier(NodeIdentifier node) const {
    return _tree.GetElementIdentifier(FromNumber(node));
}

std::vector<AttributeTreeSelection::NodeIdentifier> AttributeTreeSelection::GetChildren(
    NodeIdentifier folder) const {
    const AttributeNodeIdentifier id = FromNumber(folder);
    const std::int32_t count = _tree.ChildCount(id);
    std::vector<NodeIdentifier> children;
    children.reserve(static_cast<std::size_t>(count));
    // Keeps the tree's own child order; a folder without children gives an empty list.
    for (std::int32_t i = 0; i < count; ++i) {
        children.push_back(ToNumber(_tree.GetChildNodeIdentifier(id, i)));
    }
    return children;
}

}  // namespace qzr::trees
