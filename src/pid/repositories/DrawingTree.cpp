/*
 * Turns a flat list of drawings into a tree of folders and leaves, then answers lookups on it.
 * Initialize splits each entry's folder text, finds or makes the folders along it, hangs a leaf at
 * the end through CreateNode and sorts once everything is in place. Nodes are owned by their
 * folder through unique_ptr, so sorting moves the pointers and not the nodes, and the raw pointers
 * in `_elements` and in the parent links stay good as long as the tree lives.
 */
#include "pid/repositories/DrawingTree.h"

#include <algorithm>
#include <map>

#include "base/Ascii.h"
#include "base/Errors.h"

namespace qzr::pid {

namespace {

// Names equal in both forms give false either way round, the strict ordering std::stable_sort
// needs. "pump" and "Pump" fold alike, and as 'p' has the higher code, "pump" comes first.
bool NameBefore(const std::string& a, const std::string& b) {
    const std::string la = base::Ascii::Lower(a);
    const std::string lb = base::Ascii::Lower(b);
    if (la != lb) {
        return la < lb;
    }
    // Lower case first, as a dictionary lists them.
    return a > b;
}

// Puts a folder in before its own children and never adds the folder it was called with, which is
// why the root is missing from Rows.
void CollectRows(TreeFolder& folder, std::vector<TreeNode*>& rows) {
    for (const auto& child : folder.ChildElements()) {
        rows.push_back(child.get());
        if (child->IsFolder()) {
            CollectRows(static_cast<TreeFolder&>(*child), rows);
        }
    }
}

}  // namespace

// Compares addresses among the direct children only; a node deeper down gives -1 as well.
int TreeFolder::IndexOf(const TreeNode* node) const {
    for (std::size_t i = 0; i < _children.size(); ++i) {
        if (_children[i].get() == node) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TreeNode& TreeFolder::ElementAt(int index) const {
    // Checked while still signed: a negative index cast to size_t would become a huge position.
    if (index < 0 || index >= ChildCount()) {
        throw base::ArgumentOutOfRangeError("The folder " + DisplayName() + " has no child at " +
                                            std::to_string(index));
    }
    return *_children[static_cast<std::size_t>(index)];
}

// The node must not be null, as its parent is set before it is stored. The returned reference
// survives growth of the vector and later sorting.
TreeNode& TreeFolder::AddChild(std::unique_ptr<TreeNode> node) {
    node->_parent = this;
    _children.push_back(std::move(node));
    return *_children.back();
}

void TreeFolder::Sort() {
    std::stable_sort(_children.begin(), _children.end(), [](const auto& a, const auto& b) {
        return NameBefore(a->DisplayName(), b->DisplayName());
    });
}

void TreeElement::Select() {
    // Calling an empty std::function throws, so a leaf made without an opener ignores the click.
    if (_opener && Element) {
        _opener(Element);
    }
}

BreadcrumpTree::BreadcrumpTree(std::string headerName, Opener opener)
    : _headerName(std::move(headerName)), _opener(std::move(opener)) {}

// Made on first use, so Rows and Root also work before Initialize and then show a root without
// children.
TreeFolder& BreadcrumpTree::Root() {
    if (!_root) {
        _root = std::make_unique<TreeFolder>(0, _headerName);
    }
    return *_root;
}

std::vector<std::string> BreadcrumpTree::SplitPath(const std::string& path) {
    // Starts with one empty part, so the result is never empty: "A\B/C" gives A, B, C, while "\A"
    // gives an unnamed part and A.
    std::vector<std::string> parts(1);
    for (const char c : path) {
        if (c == '\\' || c == '/') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

TreeElement& BreadcrumpTree::CreateNode(int depth, const std::shared_ptr<DrawingElement>& drawing,
                                        TreeFolder& parent) {
    std::string name = drawing->DisplayName.value_or(drawing->OriginalOrCurrentFileName());
    auto& leaf = static_cast<TreeElement&>(
        parent.AddChild(std::make_unique<TreeElement>(depth, std::move(name), drawing, _opener)));
    // If two drawings compare equal, both leaves stay in the tree and the later one is found by
    // lookup.
    _elements[drawing] = &leaf;
    return leaf;
}

void BreadcrumpTree::Initialize(const std::vector<std::shared_ptr<DrawingElement>>& drawings) {
    if (_initialized) {
        return;
    }
    _initialized = true;
    TreeFolder& root = Root();
    // Folders by their whole path prefix, compared exactly.
    std::map<std::string, TreeFolder*> folders;
    for (const auto& drawing : drawings) {
        if (!drawing || drawing->HideInTree) {
            continue;
        }
        const std::string folderText = drawing->DrawingFolder.value_or("");
        if (folderText.empty()) {
            CreateNode(0, drawing, root);
            continue;
        }
        const std::vector<std::string> parts = SplitPath(folderText);
        TreeFolder* current = &root;
        std::string prefix;
        // For "A\B" the keys are "A" and then "A", a zero character and "B", making A at level 0
        // and B at level 1. A later "A/B" finds both and adds no folder.
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // A separator that no name can hold keeps "A" + "B" apart from "AB".
            prefix += (i > 0 ? std::string(1, '\0') : std::string()) + parts[i];
            auto found = folders.find(prefix);
            if (found == folders.end()) {
                auto& folder = static_cast<TreeFolder&>(
                    current->AddChild(std::make_unique<TreeFolder>(static_cast<int>(i), parts[i])));
                found = folders.emplace(prefix, &folder).first;
            }
            current = found->second;
        }
        // A leaf has the level of the folder holding it: two parts give 1, the same as the second
        // folder.
        CreateNode(static_cast<int>(parts.size()) - 1, drawing, *current);
    }
    SortRecursive(root);
}

void BreadcrumpTree::SortRecursive(TreeFolder& folder) {
    for (const auto& child : folder.ChildElements()) {
        if (child->IsFolder()) {
            SortRecursive(static_cast<TreeFolder&>(*child));
        }
    }
    // Sorted after the loop, since reordering the children while walking them could skip or repeat
    // some.
    folder.Sort();
}

TreeElement* BreadcrumpTree::GetTreeElementForDrawing(
    const std::shared_ptr<const DrawingElement>& element) const {
    const auto found = _elements.find(element);
    return found != _elements.end() ? found->second : nullptr;
}

std::vector<TreeNode*> BreadcrumpTree::Rows() {
    std::vector<TreeNode*> rows;
    CollectRows(Root(), rows);
    return rows;
}

}  // namespace qzr::pid
