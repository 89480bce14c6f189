#pragma once

#include "interaction/selection/IAttributeTree.h"
#include "trees/hierarchy/AttributeTree.h"

namespace qzr::trees {

// The model hierarchy as the selection reads it, so that a selected folder GUID stands for every element
// below the folder. Node numbers: element node n is 2n, folder n is 2n + 1.
class AttributeTreeSelection final : public interaction::IAttributeTree {
public:
    explicit AttributeTreeSelection(AttributeTree& tree) : _tree(tree) {}

    static NodeIdentifier ToNumber(AttributeNodeIdentifier node);
    static AttributeNodeIdentifier FromNumber(NodeIdentifier node);

    std::optional<NodeIdentifier> GetAttributeNodeIdentifier(const core::Guid& uid) const override;
    bool IsFolder(NodeIdentifier node) const override { return (node & 1) != 0; }
    model::elements::ElementIdentifier GetElementIdentifier(NodeIdentifier node) const override;
    std::vector<NodeIdentifier> GetChildren(NodeIdentifier folder) const override;

private:
    AttributeTree& _tree;
};

}  // namespace qzr::trees
