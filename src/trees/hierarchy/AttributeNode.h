#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "model/elements/ElementProperties.h"
#include "trees/hierarchy/AttributeTree.h"
#include "trees/hierarchy/ITreeNode.h"

namespace qzr::trees {

// The node objects of the model hierarchy, which the views and the tree bar work with instead of the
// records: thin objects over a record's handle, made on demand by the tree (GetAttributeNode) and good
// until its next rebuild. They compare by identity; while anyone holds the object of a record, the tree
// hands out that same object for it.
class AttributeNode : public virtual ITreeNode, public std::enable_shared_from_this<AttributeNode> {
public:
    explicit AttributeNode(AttributeTree& tree) : _attributeTree(tree) {}

    AttributeTree& Tree() const { return _attributeTree; }
    virtual AttributeNodeIdentifier NodeIdentifier() const = 0;
    virtual core::Guid Id() const = 0;
    // The folder that holds the node; none for the root.
    virtual std::shared_ptr<AttributeFolderNode> Parent() const = 0;

    std::shared_ptr<ITreeFolder> ParentElement() const override;
    std::optional<math::types::Color> Color() const override { return std::nullopt; }
    void SetColor(std::optional<math::types::Color>) override {}
    bool HasColor() const override { return false; }
    bool HasCheckbox() const override { return true; }
    // Selects the element, or every element below the folder (the selection resolves folder GUIDs through
    // the tree).
    void Select(interaction::Selection& selection) override;
    void OnElementClicked() override {}

protected:
    AttributeTree& _attributeTree;
};

class AttributeFolderNode final : public AttributeNode, public ITreeFolder {
public:
    AttributeFolderNode(AttributeTree& tree, AttributeFolder folder) : AttributeNode(tree), Folder(folder) {}

    AttributeNodeIdentifier NodeIdentifier() const override { return Folder.Identifier(); }
    core::Guid Id() const override { return Folder.Uid(); }
    std::string DisplayName() const override { return Folder.DisplayName(); }
    std::int32_t Level() const override { return Folder.Level(); }
    std::int32_t AttributeIndex() const { return Folder.AttributeIndex(); }
    std::int32_t SubAttributeIndex() const { return Folder.SubAttributeIndex(); }
    bool IsLoaded() const override { return Folder.GetIsLoaded(); }
    bool IsLoading() const { return Folder.GetIsLoading(); }
    bool IsExpanded() const override { return Folder.GetIsExpanded(); }
    // A change is announced to the views.
    void SetIsExpanded(bool value);
    std::shared_ptr<AttributeFolderNode> Parent() const override;
    std::int32_t ChildCount() const override { return Folder.ChildCount(); }
    // Mixed as soon as the children differ; a folder without children is Mixed.
    CheckState Checkstate() const override;
    // Every element below is shown (Checked) or hidden (anything else).
    void SetCheckstate(CheckState state) override;

    // The node objects of the current children, child folders first.
    std::vector<std::shared_ptr<AttributeNode>> Children();
    std::vector<std::shared_ptr<ITreeNode>> ChildElements() override;
    std::shared_ptr<ITreeNode> ElementAt(std::int32_t index) override;
    std::shared_ptr<AttributeNode> At(std::int32_t index);
    std::int32_t IndexOf(const ITreeNode* node) const override;
    // Adds the next 3D element of the store below this folder (the root, during a rebuild).
    void CreateElement(const model::elements::ElementProperties& element);
    core::Routine CreateFolders(
        const std::vector<std::string_view>& folderNameForElementId, std::int32_t attributeIndex,
        std::int32_t subAttributeIndex,
        std::shared_ptr<const attributes::CachedAttributeSortIndexSet> sortAttributeSet);
    core::Routine LoadChildren() override;
    // Loads the children, reveals them to the views and marks the folder expanded.
    core::Routine Expand() override;
    void Collapse() { SetIsExpanded(false); }
    // Expands this folder, then calls back with the other children of its parent, in order (none for the
    // root).
    core::Routine GetSiblings(
        std::function<void(const std::vector<std::shared_ptr<AttributeNode>>&)> resultCallback);
    // Every element below, at any depth.
    std::vector<std::shared_ptr<AttributeNode>> GetSubElements();

    AttributeFolder Folder;
};

class AttributeElementNode final : public AttributeNode, public ITreeElement {
public:
    AttributeElementNode(AttributeTree& tree, AttributeElement element)
        : AttributeNode(tree), Element(element) {}

    AttributeNodeIdentifier NodeIdentifier() const override { return Element.Identifier(); }
    core::Guid Id() const override;
    std::string DisplayName() const override { return Element.DisplayName(); }
    std::int32_t Level() const override { return Element.GetLevel(); }
    std::shared_ptr<AttributeFolderNode> Parent() const override;
    CheckState Checkstate() const override { return Element.GetCheckState(); }
    // Checked shows, Unchecked hides the element; any other state is refused.
    void SetCheckstate(CheckState state) override;
    // Loads and expands the folders above the element, then calls back with the root, the folders down
    // to the element's and the element, in that order.
    core::Routine GetTreeStructure(
        std::function<void(const std::vector<std::shared_ptr<AttributeNode>>&)> resultCallback);

    AttributeElement Element;
};

// Loading or expanding every folder above a node, nearest first, again until a walk up finds none left:
// loading a folder moves the elements below it into new child folders, so the chain of parents grows.
struct AttributeTreeExtensions {
    static core::Routine ExpandParentNodes(std::shared_ptr<ITreeNode> node);
    static core::Routine LoadParentNodes(std::shared_ptr<ITreeNode> node);
    static core::Routine LoadOrExpandParentNodes(std::shared_ptr<ITreeNode> node,
                                                 std::function<bool(ITreeFolder&)> stateCheck,
                                                 std::function<core::Routine(ITreeFolder&)> loadAction);
};

}  // namespace qzr::trees
