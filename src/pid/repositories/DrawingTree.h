#pragma once

// The browsing trees of the package's drawings and P&ID sheets: each entry of a repository sits in the
// folders its DrawingFolder names ("\" and "/" both separate folders), every folder ordered by name. A
// folder holds all its children from the start; a leaf opens its entry when clicked.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/schema/DrawingElement.h"

namespace qzr::pid {

using model::SerializationModel::DrawingElement;

class TreeFolder;

class TreeNode {
public:
    TreeNode(int level, std::string displayName) : _level(level), _displayName(std::move(displayName)) {}
    virtual ~TreeNode() = default;

    const std::string& DisplayName() const { return _displayName; }
    TreeFolder* Parent() const { return _parent; }
    // The tree interface's parent of the node: its folder, none for the root.
    TreeFolder* ParentElement() const { return _parent; }
    int Level() const { return _level; }
    virtual bool IsFolder() const { return false; }
    virtual void Select() {}
    virtual void OnElementClicked() {}

private:
    friend class TreeFolder;
    int _level = 0;
    std::string _displayName;
    TreeFolder* _parent = nullptr;
};

class TreeFolder final : public TreeNode {
public:
    using TreeNode::TreeNode;

    bool IsFolder() const override { return true; }
    bool IsExpanded() const { return true; }
    bool IsLoaded() const { return true; }
    const std::vector<std::unique_ptr<TreeNode>>& ChildElements() const { return _children; }
    int ChildCount() const { return static_cast<int>(_children.size()); }
    int IndexOf(const TreeNode* node) const;
    // A position outside the children is a base::ArgumentOutOfRangeError.
    TreeNode& ElementAt(int index) const;

    TreeNode& AddChild(std::unique_ptr<TreeNode> node);
    // Orders the children by display name (case folded first, then as written; equal names keep their
    // order); folders and leaves mix.
    void Sort();

private:
    std::vector<std::unique_ptr<TreeNode>> _children;
};

// A leaf: one entry of the repository, opened by a click.
class TreeElement final : public TreeNode {
public:
    using Opener = std::function<void(const std::shared_ptr<DrawingElement>&)>;

    TreeElement(int level, std::string displayName, std::shared_ptr<DrawingElement> element, Opener opener)
        : TreeNode(level, std::move(displayName)), Element(std::move(element)), _opener(std::move(opener)) {}

    std::shared_ptr<DrawingElement> Element;

    void Select() override;
    void OnElementClicked() override { Select(); }

private:
    Opener _opener;
};

class BreadcrumpTree {
public:
    using Opener = TreeElement::Opener;

    // Stays empty until Initialize.
    explicit BreadcrumpTree(std::string headerName = {}, Opener opener = {});

    const std::string& HeaderName() const { return _headerName; }
    TreeFolder& Root();

    // Builds the tree once from the entries, in their order; hidden entries are left out.
    void Initialize(const std::vector<std::shared_ptr<DrawingElement>>& drawings);
    bool IsInitialized() const { return _initialized; }
    static void SortRecursive(TreeFolder& folder);
    static std::vector<std::string> SplitPath(const std::string& path);
    TreeElement& CreateNode(int depth, const std::shared_ptr<DrawingElement>& drawing, TreeFolder& parent);
    // The leaf of an entry (compared as drawings are), or null.
    TreeElement* GetTreeElementForDrawing(const std::shared_ptr<const DrawingElement>& element) const;

    // Every node below the root, depth first in the tree's order.
    std::vector<TreeNode*> Rows();

private:
    std::string _headerName;
    Opener _opener;
    std::unique_ptr<TreeFolder> _root;
    std::unordered_map<std::shared_ptr<const DrawingElement>, TreeElement*,
                       model::SerializationModel::DrawingElementPtrHash,
                       model::SerializationModel::DrawingElementPtrEqual>
        _elements;
    bool _initialized = false;
};

}  // namespace qzr::pid
