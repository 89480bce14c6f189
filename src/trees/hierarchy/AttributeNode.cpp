/*
 * Implements the nodes through which callers walk and change an attribute tree. The nodes hold
 * little themselves: expansion, check state and children are read from and written to the
 * AttributeTree they belong to, by identifier. Work that may take long runs as routines that step
 * an inner routine and yield after each step. The routines that go on to use the tree afterwards
 * compare its generation with the one noted at the start, and stop if it has changed. Reaching a
 * deep node relies on loading or expanding its parent folders first.
 */
#include "trees/hierarchy/AttributeNode.h"

#include <algorithm>
#include <span>

#include "base/Errors.h"
#include "interaction/selection/Selection.h"

namespace qzr::trees {

namespace {

// Takes the folder as a shared pointer by value, so the node stays alive while the routine is
// suspended.
core::Routine ExpandFolder(std::shared_ptr<AttributeFolderNode> folder) {
    AttributeTree& tree = folder->Tree();
    // Noted before the first step, as the tree can change whenever the routine yields.
    const std::uint64_t generation = tree.Generation();
    for (auto run = folder->LoadChildren(); run.Step();) {
        co_yield nullptr;
    }
    // Children loaded for an earlier generation must not be marked in the present one, so the
    // routine ends without expanding the folder.
    if (generation != tree.Generation()) {
        co_return;
    }
    // The children are shown now: the views hear of their changes from here on.
    const AttributeNodeIdentifier id = folder->NodeIdentifier();
    const std::int32_t count = tree.ChildCount(id);
    for (std::int32_t i = 0; i < count; ++i) {
        const auto child = tree.GetChildNodeIdentifier(id, i);
        // Only children not yet visible are registered, so expanding a folder again does not
        // register them twice.
        if (!tree.NodeIsVisibleOnGui(child)) {
            tree.SetNodeIsVisibleOnGui(child, true);
            tree.RegisterNodeForSynchronization(child);
        }
    }
    // Comes last: until its children are loaded and marked, the folder does not count as expanded.
    folder->SetIsExpanded(true);
}

// Expands the folder itself, then reports the other children of its parent. A folder without a
// parent gives an empty list. The callback is not called when the tree's generation changes on the
// way.
core::Routine Siblings(
    std::shared_ptr<AttributeFolderNode> folder,
    std::function<void(const std::vector<std::shared_ptr<AttributeNode>>&)> resultCallback) {
    const std::uint64_t generation = folder->Tree().Generation();
    for (auto run = folder->Expand(); run.Step();) {
        co_yield nullptr;
    }
    if (generation != folder->Tree().Generation()) {
        co_return;
    }
    std::vector<std::shared_ptr<AttributeNode>> siblings;
    if (const auto parent = folder->Parent()) {
        for (auto& child : parent->Children()) {
            // Compares node pointers, so it depends on the tree handing out the same node object
            // for the same folder.
            if (child != folder) {
                // Moving is fine, as Children() returns a vector of its own for each call.
                siblings.push_back(std::move(child));
            }
        }
    }
    resultCallback(siblings);
}

// Expands the folders above the element, then reports the path from the top folder down to it. An
// element in folder B, itself in A, gives A, B, element. As in Siblings, a change of generation
// means no callback.
core::Routine TreeStructure(
    std::shared_ptr<AttributeElementNode> element,
    std::function<void(const std::vector<std::shared_ptr<AttributeNode>>&)> resultCallback) {
    const std::uint64_t generation = element->Tree().Generation();
    for (auto run = AttributeTreeExtensions::ExpandParentNodes(element); run.Step();) {
        co_yield nullptr;
    }
    if (generation != element->Tree().Generation()) {
        co_return;
    }
    std::vector<std::shared_ptr<AttributeNode>> path{element};
    for (auto folder = element->Parent(); folder; folder = folder->Parent()) {
        path.push_back(folder);
    }
    // The walk went upwards from the element, so the order is turned round.
    std::reverse(path.begin(), path.end());
    resultCallback(path);
}

}  // namespace

std::shared_ptr<ITreeFolder> AttributeNode::ParentElement() const {
    return Parent();
}

// The span points at a local variable and is valid only during the call.
void AttributeNode::Select(interaction::Selection& selection) {
    const core::Guid uid = Id();
    selection.SetSelection(std::span<const core::Guid>(&uid, 1), interaction::SelectOperation::Auto);
}

void AttributeFolderNode::SetIsExpanded(bool value) {
    _attributeTree.SetIsExpanded(NodeIdentifier(), value);
}

std::shared_ptr<AttributeFolderNode> AttributeFolderNode::Parent() const {
    const auto parent = Folder.Parent();
    return parent ? _attributeTree.GetFolderNode(*parent) : nullptr;
}

// A folder without children reports Mixed, and the tree is not asked.
CheckState AttributeFolderNode::Checkstate() const {
    if (ChildCount() == 0) {
        return CheckState::Mixed;
    }
    return _attributeTree.GetCheckState(NodeIdentifier());
}

void AttributeFolderNode::SetCheckstate(CheckState state) {
    Folder.SetCheckState(state);
}

std::vector<std::shared_ptr<AttributeNode>> AttributeFolderNode::Children() {
    const std::int32_t count = ChildCount();
    std::vector<std::shared_ptr<AttributeNode>> children;
    children.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        children.push_back(At(i));
    }
    return children;
}

std::vector<std::shared_ptr<ITreeNode>> AttributeFolderNode::ChildElements() {
    auto children = Children();
    return {children.begin(), children.end()};
}

// Throws for an index outside 0 to ChildCount() - 1, so an empty folder refuses every index.
std::shared_ptr<AttributeNode> AttributeFolderNode::At(std::int32_t index) {
    if (index < 0 || index >= ChildCount()) {
        throw base::ArgumentOutOfRangeError("index");
    }
    return _attributeTree.GetAttributeNode(Folder.GetChildNodeIdentifier(index, _attributeTree));
}

std::shared_ptr<ITreeNode> AttributeFolderNode::ElementAt(std::int32_t index) {
    return At(index);
}

// The position among the direct children, where folders come before elements, or -1. Null, a node
// of another kind or tree, and a deeper descendant all give -1. In a folder with 3 child folders,
// the element with index 2 among the elements is at 3 + 2 = 5.
std::int32_t AttributeFolderNode::IndexOf(const ITreeNode* node) const {
    const auto* other = dynamic_cast<const AttributeNode*>(node);
    if (other == nullptr || &other->Tree() != &_attributeTree) {
        return -1;
    }
    const AttributeNodeIdentifier id = other->NodeIdentifier();
    if (id.NodeType == AttributeNodeType::Folder) {
        const AttributeFolder folder = _attributeTree.GetFolder(id);
        return folder.Parent() == NodeIdentifier() ? folder.IndexWithinParentFolders() : -1;
    }
    const AttributeElement element = _attributeTree.GetElement(id);
    return element.GetParent() == NodeIdentifier()
               ? Folder.GetChildFoldersCount() + element.GetIndexWithinParentItems()
               : -1;
}

// The new element sits one level below this folder, and its enabled state decides whether it
// starts checked.
void AttributeFolderNode::CreateElement(const model::elements::ElementProperties& element) {
    _attributeTree.CreateNewElement(element.Id(), Level() + 1, NodeIdentifier(),
                                    element.GetEnabled() ? CheckState::Checked : CheckState::Unchecked);
}

core::Routine AttributeFolderNode::CreateFolders(
    const std::vector<std::string_view>& folderNameForElementId, std::int32_t attributeIndex,
    std::int32_t subAttributeIndex,
    std::shared_ptr<const attributes::CachedAttributeSortIndexSet> sortAttributeSet) {
    return _attributeTree.CreateFolders(NodeIdentifier(), folderNameForElementId, attributeIndex,
                                        subAttributeIndex, std::move(sortAttributeSet));
}

core::Routine AttributeFolderNode::LoadChildren() {
    return _attributeTree.LoadChildren(NodeIdentifier());
}

// Passes on shared ownership of this node, which therefore must itself be held by a shared
// pointer. GetSiblings and GetTreeStructure do the same.
core::Routine AttributeFolderNode::Expand() {
    return ExpandFolder(std::static_pointer_cast<AttributeFolderNode>(shared_from_this()));
}

core::Routine AttributeFolderNode::GetSiblings(
    std::function<void(const std::vector<std::shared_ptr<AttributeNode>>&)> resultCallback) {
    return Siblings(std::static_pointer_cast<AttributeFolderNode>(shared_from_this()),
                    std::move(resultCallback));
}

std::vector<std::shared_ptr<AttributeNode>> AttributeFolderNode::GetSubElements() {
    std::vector<std::shared_ptr<AttributeNode>> elements;
    for (const auto& element : _attributeTree.GetSubElements(NodeIdentifier())) {
        elements.push_back(
            _attributeTree.GetAttributeNode(_attributeTree.GetAttributeNodeIdentifier(element)));
    }
    return elements;
}

core::Guid AttributeElementNode::Id() const {
    return _attributeTree.Uid(NodeIdentifier());
}

std::shared_ptr<AttributeFolderNode> AttributeElementNode::Parent() const {
    return _attributeTree.GetFolderNode(Element.GetParent());
}

// Mixed is refused with an exception, since it describes a folder whose content differs.
void AttributeElementNode::SetCheckstate(CheckState state) {
    if (state != CheckState::Checked && state != CheckState::Unchecked) {
        throw base::ArgumentError("An element is either shown or hidden");
    }
    _attributeTree.SetCheckState(NodeIdentifier(), state);
}

core::Routine AttributeElementNode::GetTreeStructure(
    std::function<void(const std::vector<std::shared_ptr<AttributeNode>>&)> resultCallback) {
    return TreeStructure(std::static_pointer_cast<AttributeElementNode>(shared_from_this()),
                         std::move(resultCallback));
}

// Differs from LoadParentNodes only in the test and the action: here folders have to be expanded,
// there it is enough that they are loaded.
core::Routine AttributeTreeExtensions::ExpandParentNodes(std::shared_ptr<ITreeNode> node) {
    return LoadOrExpandParentNodes(
        std::move(node), [](ITreeFolder& folder) { return folder.IsExpanded(); },
        [](ITreeFolder& folder) { return folder.Expand(); });
}

core::Routine AttributeTreeExtensions::LoadParentNodes(std::shared_ptr<ITreeNode> node) {
    return LoadOrExpandParentNodes(
        std::move(node), [](ITreeFolder& folder) { return folder.IsLoaded(); },
        [](ITreeFolder& folder) { return folder.LoadChildren(); });
}

// Applies the action to the parent folders that fail the check, the nearest first, and walks up
// again until none is left or nothing changes any more.
core::Routine AttributeTreeExtensions::LoadOrExpandParentNodes(
    std::shared_ptr<ITreeNode> node, std::function<bool(ITreeFolder&)> stateCheck,
    std::function<core::Routine(ITreeFolder&)> loadAction) {
    // The folders handled in the last pass. If B and A fail the check and only B can be changed,
    // the passes find {B, A}, then {A}, then {A} again, and the third ends the routine.
    std::vector<std::shared_ptr<ITreeFolder>> previous;
    while (true) {
        std::vector<std::shared_ptr<ITreeFolder>> queue;
        // The chain is read anew in each pass, as the action may have changed it.
        for (auto folder = node->ParentElement(); folder; folder = folder->ParentElement()) {
            if (!stateCheck(*folder)) {
                queue.push_back(folder);
            }
        }
        // A walk that finds the same folders again found that the action could not change them (a load
        // given up, say): going on would never end.
        if (queue.empty() || queue == previous) {
            co_return;
        }
        for (const auto& folder : queue) {
            // Each folder's routine is run to its end before the next one starts.
            for (auto run = loadAction(*folder); run.Step();) {
                co_yield nullptr;
            }
        }
        previous = std::move(queue);
    }
}

}  // namespace qzr::trees
