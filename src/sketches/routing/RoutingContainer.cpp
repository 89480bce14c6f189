/*
 * Keeps a network of nodes, sections and groups and carries out its edits. The lists in _data hold
 * the elements in order, while _nodeIndex and _sectionIndex find nodes and sections by address and
 * record which sections meet at a node; an edit must keep lists and indexes in step. Interactive
 * edits ask the validator, make elements through the strategy's factory, raise _revision and
 * collect what happened in a RoutingContainerChanges that is handed from step to step. Extruding,
 * splitting, merging and deleting are built from the same small steps, whereas RestoreState writes
 * a recorded state without asking the validator. Nodes must be indexed before sections are linked
 * to them.
 */
#include "sketches/routing/RoutingContainer.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/logging/IDebugLogger.h"
#include "math/conversions/CoordinateConversions.h"
#include "sketches/routing/RoutingValidator.h"

namespace qzr::sketches::routing {

namespace {

// How far a position may lie from a section and still count as on it in FindOverlapping.
constexpr float kEpsilonPosition = 0.005F;

// Null becomes an empty string, so the warnings below can name an element that is missing.
std::string Text(const IRoutingElement* element) {
    return element != nullptr ? element->ToString() : std::string();
}

// Compares addresses and keeps the order of the rest; an item that is not in the list changes
// nothing. The list may be the last owner, so a caller that still needs the item must hold it.
template <typename T>
void Erase(std::vector<std::shared_ptr<T>>& list, const T* item) {
    const auto found =
        std::find_if(list.begin(), list.end(), [item](const auto& each) { return each.get() == item; });
    if (found != list.end()) {
        list.erase(found);
    }
}

}  // namespace

RoutingElementFactory::RoutingElementFactory(std::string prefix, std::string suffix, int firstNumber,
                                             bool keepColliders)
    : _prefix(std::move(prefix)),
      _suffix(std::move(suffix)),
      _nextNumber(firstNumber),
      _keepColliders(keepColliders) {}

std::shared_ptr<RoutingNode> RoutingElementFactory::CreateNode(
    const math::types::Vector3& position, const std::optional<math::types::Bounds>& collider,
    const RoutingNode* /*refNode*/) {
    // Without _keepColliders the bounds passed in are dropped, and FindOverlapping then works with
    // a box of size zero at the node.
    return std::make_shared<RoutingNode>(position, _keepColliders ? collider : std::nullopt);
}

std::shared_ptr<RoutingSection> RoutingElementFactory::CreateSection(
    std::shared_ptr<RoutingNode> fromNode, std::shared_ptr<RoutingNode> toNode,
    const std::optional<math::types::Bounds>& collider, std::shared_ptr<RoutingGroup> group,
    const RoutingSection* refSection) {
    auto section = std::make_shared<RoutingSection>(std::move(fromNode), std::move(toNode),
                                                    _keepColliders ? collider : std::nullopt);
    // A section made without a reference keeps the orientation it was constructed with.
    if (refSection != nullptr) {
        section->SetOrientation(refSection->Orientation());
    }
    section->SetGroup(std::move(group));
    return section;
}

// An empty name asks for a numbered one: prefix "Run ", no suffix and first number 1 give "Run 1",
// then "Run 2". A given name does not use up a number.
std::shared_ptr<RoutingGroup> RoutingElementFactory::CreateGroup(const std::string& name) {
    if (!name.empty()) {
        return std::make_shared<RoutingGroup>(name);
    }
    return std::make_shared<RoutingGroup>(_prefix + std::to_string(_nextNumber++) + _suffix);
}

std::unique_ptr<RoutingValidator> RoutingContainerStrategy::CreateValidator(
    const RoutingContainer& container) const {
    // Passes no limits, so the validator's defaults apply; a discipline with its own limits
    // returns its own validator, as HvacStrategy does.
    return std::make_unique<RoutingValidator>(container);
}

RoutingContainer::RoutingContainer(std::unique_ptr<IRoutingContainerStrategy> strategy)
    : _strategy(std::move(strategy)) {
    // The container is still under construction here and the derived part does not exist yet, so a
    // validator's constructor must not count on overrides of a derived container.
    _validator = _strategy->CreateValidator(*this);
}

RoutingContainer::~RoutingContainer() {
    for (const auto& node : _data.Nodes) {
        // Nodes are shared and may outlive the container; without this they would keep the address
        // of a counter that is gone.
        node->SetRevision(nullptr);
    }
}

// Groups have no index, so this walks the list.
bool RoutingContainer::Contains(const RoutingGroup* group) const {
    return std::any_of(_data.Groups.begin(), _data.Groups.end(),
                       [group](const auto& each) { return each.get() == group; });
}

// Turns a plain pointer into an owning one by looking up its address, without reading the node.
// The result is null for a node the container does not hold, which callers use as a membership
// test.
std::shared_ptr<RoutingNode> RoutingContainer::Shared(const RoutingNode* node) const {
    const auto found = _nodeIndex.find(node);
    return found != _nodeIndex.end() ? found->second.Node : nullptr;
}

std::shared_ptr<RoutingSection> RoutingContainer::Shared(const RoutingSection* section) const {
    const auto found = _sectionIndex.find(section);
    return found != _sectionIndex.end() ? found->second.Section : nullptr;
}

// Returns a copy in container order, so callers such as DeleteNode and MergeNodes can unlink
// sections while they walk it. An unknown node gives an empty list, and an empty match function
// accepts every section.
std::vector<RoutingSection*> RoutingContainer::GetLinked(
    const RoutingNode* node, const std::function<bool(const RoutingSection&)>& match) const {
    const auto found = _nodeIndex.find(node);
    if (found == _nodeIndex.end()) {
        return {};
    }
    if (!match) {
        return found->second.Linked;
    }
    std::vector<RoutingSection*> result;
    for (RoutingSection* section : found->second.Linked) {
        if (match(*section)) {
            result.push_back(section);
        }
    }
    return result;
}

std::size_t RoutingContainer::LinkedCount(const RoutingNode* node) const {
    const auto found = _nodeIndex.find(node);
    return found != _nodeIndex.end() ? found->second.Linked.size() : 0;
}

// Walks depth first and collects a section once, which also ends the walk on rings. With sections
// A-B, B-C and B-D, starting at A gives A-B, B-C, B-D.
std::vector<RoutingSection*> RoutingContainer::GetLinkedRecursively(
    const RoutingNode* startNode, const std::function<bool(const RoutingSection&)>& match) const {
    std::vector<RoutingSection*> result;
    std::unordered_set<const RoutingSection*> collected;
    // An explicit stack keeps long routes from exhausting the call stack; each frame is a node and the
    // next of its linked sections to look at, as the recursion would be.
    struct Frame {
        const RoutingNode* Node;
        std::size_t Next;
    };
    std::vector<Frame> stack{{startNode, 0}};
    while (!stack.empty()) {
        // A reference into the stack: the push at the end of the loop may move the frames, so
        // nothing may use it after that.
        Frame& frame = stack.back();
        const auto found = _nodeIndex.find(frame.Node);
        if (found == _nodeIndex.end() || frame.Next >= found->second.Linked.size()) {
            stack.pop_back();
            continue;
        }
        // Next moves on before the tests below, so a skipped section is not looked at again from
        // this frame.
        RoutingSection* section = found->second.Linked[frame.Next++];
        // A section that match refuses is not collected and not crossed, so what lies behind it is
        // reached only by another way. It is not remembered either, and may be asked about again
        // from its other end.
        if (collected.contains(section) || (match && !match(*section))) {
            continue;
        }
        collected.insert(section);
        result.push_back(section);
        const RoutingNode* other =
            section->FromNode() == frame.Node ? section->ToNode() : section->FromNode();
        stack.push_back({other, 0});
    }
    return result;
}

// An end node has exactly one linked section. A section standing alone gives both its nodes, one
// in the middle of a route gives none.
std::vector<RoutingNode*> RoutingContainer::FindEndNodes(const RoutingSection* section) const {
    std::vector<RoutingNode*> result;
    for (RoutingNode* node : {section->FromNode(), section->ToNode()}) {
        if (LinkedCount(node) == 1) {
            result.push_back(node);
        }
    }
    return result;
}

// A section in the asked direction wins even if a reversed one is linked earlier. With B-A and A-B
// both present, asking for A to B returns A-B; with B-A alone, the result is B-A under
// IgnoreDirection and null otherwise.
RoutingSection* RoutingContainer::Find(const RoutingNode* fromNode, const RoutingNode* toNode,
                                       SectionCompareMode mode) const {
    RoutingSection* swapped = nullptr;
    for (RoutingSection* section : GetLinked(fromNode)) {
        if (section->FromNode() == fromNode && section->ToNode() == toNode) {
            return section;
        }
        if (swapped == nullptr && section->FromNode() == toNode && section->ToNode() == fromNode) {
            swapped = section;
        }
    }
    return mode == SectionCompareMode::IgnoreDirection ? swapped : nullptr;
}

// Tests the place the node would have after moving by delta, not its present one. A section is a
// hit when that place lies on it within the tolerance or, if bounds count, when its collider meets
// the node's. For a section from (0, 0, 0) to (10, 0, 0), the place (4, 0.003, 0) projects to (4,
// 0, 0) and is a hit. A section that ends at the place is a hit too.
std::vector<RoutingSection*> RoutingContainer::FindOverlapping(
    const RoutingNode* node, const math::types::Vector3& delta, bool considerBounds,
    const std::vector<RoutingSection*>* sections) const {
    const math::types::Vector3 newPosition = node->Position() + delta;
    math::types::Bounds box =
        node->Collider().value_or(math::types::Bounds(node->Position(), math::types::Vector3::zero));
    // The box keeps the size of the node's collider and only moves to the new place.
    box.center = newPosition;
    std::vector<RoutingSection*> result;
    const auto examine = [&](RoutingSection* section) {
        const math::types::Vector3 projection =
            ProjectOnSegment(newPosition, section->FromNode()->Position(), section->ToNode()->Position());
        if (ApproximatelyEqual(newPosition, projection, kEpsilonPosition + 1e-7F) ||
            (considerBounds && section->Collider() && section->Collider()->Intersects(box))) {
            result.push_back(section);
        }
    };
    // A given list limits the search, as when SplitSection looks through the sections new in the
    // same edit.
    if (sections != nullptr) {
        std::for_each(sections->begin(), sections->end(), examine);
    } else {
        for (const auto& section : _data.Sections) {
            examine(section.get());
        }
    }
    return result;
}

// Null means that the validator refused the place; ExtrudeNode then leaves out the section that
// would have led there.
std::shared_ptr<RoutingNode> RoutingContainer::CreateNode(const math::types::Vector3& position,
                                                          const std::optional<math::types::Bounds>& collider,
                                                          const RoutingNode* refNode) {
    if (!_validator->IsCreateNodeAllowed(position, collider)) {
        return nullptr;
    }
    auto node = _strategy->Factory().CreateNode(position, collider, refNode);
    AddNode(node);
    return node;
}

// Refuses null and a node that is already held, so a node has one index entry and one place in the
// list.
bool RoutingContainer::AddNode(std::shared_ptr<RoutingNode> node) {
    if (!node || Contains(node.get())) {
        return false;
    }
    // The node keeps the address of this counter, which is why DestroyNode, RestoreState and the
    // destructor take it away again.
    node->SetRevision(&_revision);
    // Must come before the push below, which moves the pointer out and leaves node empty.
    _nodeIndex.emplace(node.get(), NodeEntry{node, {}});
    _data.Nodes.push_back(std::move(node));
    ++_revision;
    return true;
}

// Both ends must already be in the container. The result is also null when AddSection refuses the
// finished section.
std::shared_ptr<RoutingSection> RoutingContainer::CreateSection(
    RoutingNode* fromNode, RoutingNode* toNode, const std::optional<math::types::Bounds>& collider,
    std::shared_ptr<RoutingGroup> group, const RoutingSection* parentSection) {
    auto from = Shared(fromNode);
    auto to = Shared(toNode);
    if (!from || !to) {
        return nullptr;
    }
    auto section = _strategy->Factory().CreateSection(from, to, collider, std::move(group), parentSection);
    return AddSection(section) ? section : nullptr;
}

bool RoutingContainer::AddSection(std::shared_ptr<RoutingSection> section) {
    if (!section || Contains(section.get()) ||
        !_validator->IsCreateSectionAllowed(section->FromNode(), section->ToNode())) {
        return false;
    }
    // A section that comes without a group gets a new one with a default name, so it does not
    // enter the container ungrouped.
    if (section->Group() == nullptr) {
        section->SetGroup(CreateGroup());
    }
    // Comes before the links because Link reads the section's order from this entry. The order
    // number rises with each section added and stays with it when its ends change.
    _sectionIndex.emplace(section.get(), SectionEntry{section, _nextOrder++});
    Link(section->FromNode(), section.get());
    Link(section->ToNode(), section.get());
    _data.Sections.push_back(std::move(section));
    ++_revision;
    return true;
}

std::shared_ptr<RoutingGroup> RoutingContainer::CreateGroup(const std::string& name) {
    auto group = _strategy->Factory().CreateGroup(name);
    _data.Groups.push_back(group);
    ++_revision;
    return group;
}

// Both node and section must be indexed, otherwise the lookups throw. With orders 2, 5 and 9
// linked, a reconnected section of order 7 goes in before 9.
void RoutingContainer::Link(RoutingNode* node, RoutingSection* section) {
    auto& linked = _nodeIndex.at(node).Linked;
    const std::uint64_t order = _sectionIndex.at(section).Order;
    const auto orderOf = [this](const RoutingSection* each) { return _sectionIndex.at(each).Order; };
    // The list is in container order: a new section, the latest, goes to its end, any other to its place.
    if (linked.empty() || orderOf(linked.back()) < order) {
        linked.push_back(section);
        return;
    }
    // Finds the first linked section with a higher order. It relies on the list being sorted,
    // which holds as long as sections are added through this method.
    const auto place = std::upper_bound(
        linked.begin(), linked.end(), order,
        [&](std::uint64_t value, const RoutingSection* each) { return value < orderOf(each); });
    linked.insert(place, section);
}

// An unknown node is ignored: DeleteSection destroys lonely end nodes before the section itself,
// so an end may be gone when its section is unlinked.
void RoutingContainer::Unlink(RoutingNode* node, RoutingSection* section) {
    const auto found = _nodeIndex.find(node);
    if (found == _nodeIndex.end()) {
        return;
    }
    auto& linked = found->second.Linked;
    linked.erase(std::remove(linked.begin(), linked.end(), section), linked.end());
}

// Moves one end of a section to another node; a new node the container does not hold leaves
// everything as it was.
void RoutingContainer::Reconnect(RoutingSection* section, RoutingNode* previousNode, RoutingNode* newNode) {
    auto replacement = Shared(newNode);
    if (!replacement) {
        return;
    }
    Unlink(previousNode, section);
    if (section->Reconnect(previousNode, replacement)) {
        Link(newNode, section);
    } else {
        // The section did not take the new end, so it returns to its former node at the place its
        // order gives it.
        Link(previousNode, section);
    }
    ++_revision;
}

// The links stay as they are, since both ends still meet the same section. A section the container
// does not hold is left alone.
void RoutingContainer::SwapSectionDirection(RoutingSection* section) {
    if (Contains(section)) {
        section->SwapDirection();
        ++_revision;
    }
}

// Takes out the node alone. Sections that still end at it are not touched, so the caller has to
// remove or reconnect them.
void RoutingContainer::DestroyNode(RoutingNode* node) {
    const auto found = _nodeIndex.find(node);
    if (found == _nodeIndex.end()) {
        core::Logger().LogWarning("Node to destroy not found: " + Text(node));
        return;
    }
    // Keeps the node alive while the index and the list give up their ownership below.
    const std::shared_ptr<RoutingNode> keep = found->second.Node;
    keep->OnDestroyElement();
    keep->LeaveGroupList();
    keep->SetRevision(nullptr);
    _nodeIndex.erase(found);
    Erase(_data.Nodes, node);
    ++_revision;
}

// Removes the section from links, index and list but leaves its group alone; DestroySection and
// SplitSection see to the group first. The caller must hold the section, as the container's last
// reference goes here.
void RoutingContainer::RemoveSection(RoutingSection* section) {
    Unlink(section->FromNode(), section);
    Unlink(section->ToNode(), section);
    // The links must go as well: a linked section without an index entry would make a later Link
    // at that node throw when it compares orders.
    _sectionIndex.erase(section);
    Erase(_data.Sections, section);
    ++_revision;
}

// Does the work of RemoveSection for many sections in one pass over the list and raises the
// revision once. Groups are not updated here.
void RoutingContainer::RemoveSections(const std::unordered_set<const RoutingSection*>& sections) {
    if (sections.empty()) {
        return;
    }
    // The ends are gathered first, so that a node shared by several removed sections has its links
    // filtered once.
    std::unordered_set<RoutingNode*> ends;
    for (const RoutingSection* section : sections) {
        ends.insert(section->FromNode());
        ends.insert(section->ToNode());
        _sectionIndex.erase(section);
    }
    for (RoutingNode* node : ends) {
        if (const auto found = _nodeIndex.find(node); found != _nodeIndex.end()) {
            std::erase_if(found->second.Linked,
                          [&](const RoutingSection* each) { return sections.contains(each); });
        }
    }
    // Comes last because the list still owns the sections while their ends are read above.
    std::erase_if(_data.Sections, [&](const auto& section) { return sections.contains(section.get()); });
    ++_revision;
}

// The section leaves its group and gets OnDestroyElement while it is still indexed and linked;
// keep holds it until the end. An unknown section is ignored.
void RoutingContainer::DestroySection(RoutingSection* section) {
    const std::shared_ptr<RoutingSection> keep = Shared(section);
    if (!keep) {
        return;
    }
    keep->SetGroup(nullptr);
    keep->OnDestroyElement();
    RemoveSection(section);
}

RoutingContainerChanges RoutingContainer::DeleteSection(RoutingSection* section,
                                                        RoutingContainerChanges changes) {
    const std::shared_ptr<RoutingSection> keep = Shared(section);
    if (!keep) {
        return changes;
    }
    // Held here because an end may be destroyed below and is still passed on afterwards.
    const std::shared_ptr<RoutingNode> from = keep->FromNodeShared();
    const std::shared_ptr<RoutingNode> to = keep->ToNodeShared();
    for (const auto& node : {from, to}) {
        // One link means that this section is the node's last, so the node goes with it. Deleting
        // A-B from the chain A-B-C removes A and keeps B, which has two links. Counting after the
        // section is gone would find one link at B and delete the wrong node.
        if (LinkedCount(node.get()) == 1) {
            DestroyNode(node.get());
            changes.AddDeleted(node);
        }
    }
    DestroySection(section);
    // Runs when the section is no longer linked, so a remaining end is judged by the sections it
    // still has. Ends deleted above are already in changes and are skipped.
    CorrectSectionNodesGroups({from.get(), to.get()}, nullptr, changes);
    changes.AddDeleted(keep);
    return changes;
}

RoutingContainerChanges RoutingContainer::DeleteNode(RoutingNode* node, RoutingContainerChanges changes) {
    const std::shared_ptr<RoutingNode> keep = Shared(node);
    if (!keep) {
        return changes;
    }
    // Walks the copy that GetLinked returns, since the deletions change the node's own list.
    for (RoutingSection* section : GetLinked(node)) {
        changes = DeleteSection(section, std::move(changes));
    }
    // A node that had sections normally went with the last of them and is already recorded; what
    // is left to handle is a node without sections.
    if (Contains(node)) {
        changes.AddDeleted(keep);
        DestroyNode(node);
    }
    return changes;
}

// Deletes the whole connected network. One end is enough to start from, because the walk crosses
// the section itself and so reaches the other side.
RoutingContainerChanges RoutingContainer::DeleteAllLinkedSections(RoutingSection* section,
                                                                  RoutingContainerChanges changes) {
    if (!Contains(section)) {
        return changes;
    }
    // Collected and held before the first deletion, which would cut the network the walk depends
    // on. The nodes go with their last section: for A-B-C, A-B takes A along, then B-C takes B and
    // C.
    std::vector<std::shared_ptr<RoutingSection>> network;
    for (RoutingSection* each : GetLinkedRecursively(section->FromNode())) {
        network.push_back(Shared(each));
    }
    for (const auto& each : network) {
        changes = DeleteSection(each.get(), std::move(changes));
    }
    return changes;
}

// Moves the sections of fromNode over to toNode and then deletes fromNode. With A-C, A-D and B-C,
// merging A into B deletes A-C, since B-C exists, and turns A-D into B-D.
RoutingContainerChanges RoutingContainer::MergeNodes(RoutingNode* fromNode, RoutingNode* toNode,
                                                     RoutingContainerChanges changes) {
    if (!_validator->IsMergeNodeAllowed(fromNode, toNode)) {
        core::Logger().LogWarning(std::string("Cannot merge unregistered node! from = ") +
                                  (Contains(fromNode) ? "True" : "False") +
                                  " to = " + (Contains(toNode) ? "True" : "False"));
        return changes;
    }
    // The section between the two nodes would start and end at toNode after the merge. The loop
    // passes over it, and it is deleted with fromNode at the end.
    const RoutingSection* joining = Find(fromNode, toNode, SectionCompareMode::IgnoreDirection);
    for (RoutingSection* section : GetLinked(fromNode)) {
        if (section == joining || !Contains(section)) {
            continue;
        }
        RoutingNode* other = section->GetComplementaryNode(fromNode);
        // The neighbour already has a section to toNode in one direction or the other;
        // reconnecting would put a second one beside it.
        if (Find(other, toNode, SectionCompareMode::IgnoreDirection) != nullptr) {
            changes = DeleteSection(section, std::move(changes));
        } else {
            Reconnect(section, fromNode, toNode);
            changes.AddChanged(Shared(section));
        }
    }
    // If the last section of fromNode was deleted as a duplicate, the node is already gone and
    // DeleteNode returns the changes as they are.
    return DeleteNode(fromNode, std::move(changes));
}

// Replaces a section by two that meet at the node, which must already be in the container. If the
// section given can no longer be split, the one to split is looked for among the new sections in
// changes, so a caller with several splits must pass the same changes on.
RoutingContainerChanges RoutingContainer::SplitSection(RoutingSection* orgSection, RoutingNode* node,
                                                       RoutingContainerChanges changes) {
    if (orgSection == nullptr || !_validator->IsSplitSectionAllowed(orgSection, node)) {
        // The section may already have been split in this same edit: look for the half the node lies on.
        std::vector<RoutingSection*> halves;
        for (const auto& section : changes.NewSections()) {
            halves.push_back(section.get());
        }
        const auto candidates = FindOverlapping(node, math::types::Vector3::zero, false, &halves);
        // None or several hits leave open which section is meant, so nothing is split.
        if (candidates.size() != 1) {
            core::Logger().LogWarning("Splitting node (" + Text(node) + ") into section (" +
                                      Text(orgSection) + ") not allowed: original section was deleted.");
            return changes;
        }
        orgSection = candidates.front();
    }
    // Asked again because the section may have been exchanged for a half above.
    if (!_validator->IsSplitSectionAllowed(orgSection, node)) {
        core::Logger().LogWarning("Splitting node (" + Text(node) + ") into section (" + Text(orgSection) +
                                  ") not allowed");
        return changes;
    }
    const std::shared_ptr<RoutingSection> section = Shared(orgSection);
    // Puts the node exactly on the line, so the halves stay straight: for a section from (0, 0, 0)
    // to (10, 0, 0), a node at (4, 0.003, 0) moves to (4, 0, 0).
    node->SetPosition(
        ProjectOnSegment(node->Position(), section->FromNode()->Position(), section->ToNode()->Position()));
    const std::shared_ptr<RoutingGroup> group = section->GroupShared();
    if (group) {
        group->Remove(section.get());
    }
    // Goes before the halves are made, so they take over its links instead of adding to them: an
    // end with six sections drops to five and returns to six.
    RemoveSection(section.get());
    changes.AddDeleted(section);
    // The removed section is still held here and lends the halves its ends, collider, group and
    // orientation.
    auto first = CreateSection(section->FromNode(), node, section->Collider(), group, section.get());
    auto second = CreateSection(node, section->ToNode(), section->Collider(), group, section.get());
    changes.AddNew(first);
    changes.AddNew(second);
    return changes;
}

// Gives a node a new group once none of its sections belongs to its present one. If B is in group
// 1 and its last section of group 1 is deleted while B-C of group 2 stays, B moves to group 2.
void RoutingContainer::CorrectSectionNodesGroups(const std::vector<RoutingNode*>& nodes,
                                                 const std::shared_ptr<RoutingGroup>& group,
                                                 RoutingContainerChanges& changes) {
    for (RoutingNode* node : nodes) {
        if (node->Group() == group.get() || changes.Has(RoutingOperationType::Deleted, node)) {
            continue;
        }
        const auto linked = GetLinked(node);
        if (std::any_of(linked.begin(), linked.end(), [node](const RoutingSection* section) {
                return section->Group() == node->Group();
            })) {
            continue;
        }
        const auto shared = Shared(node);
        if (!shared) {
            continue;
        }
        // The group asked for comes first, then that of the earliest linked section; a node
        // without sections ends up with none.
        shared->SetGroup(group ? group : (linked.empty() ? nullptr : linked.front()->GroupShared()));
        changes.AddChanged(shared);
    }
}

// Works in three passes: sections, the nodes given, and the nodes at the ends of the sections that
// were not given. The order matters, because both node passes look at the groups the sections have
// by then.
RoutingContainerChanges RoutingContainer::MoveToGroup(
    const std::vector<std::shared_ptr<IRoutingElement>>& elements,
    const std::shared_ptr<RoutingGroup>& group) {
    RoutingContainerChanges changes;
    std::unordered_set<const IRoutingElement*> given;
    for (const auto& element : elements) {
        given.insert(element.get());
    }
    std::vector<RoutingNode*> boundary;
    std::unordered_set<const RoutingNode*> seen;
    for (const auto& element : elements) {
        auto section = std::dynamic_pointer_cast<RoutingSection>(element);
        if (!section) {
            continue;
        }
        // A section already in the group is not reported, but its ends are still gathered below.
        if (section->Group() != group.get()) {
            section->SetGroup(group);
            changes.AddChanged(section);
        }
        for (RoutingNode* node : {section->FromNode(), section->ToNode()}) {
            if (!given.contains(node) && seen.insert(node).second) {
                boundary.push_back(node);
            }
        }
    }
    for (const auto& element : elements) {
        auto node = std::dynamic_pointer_cast<RoutingNode>(element);
        if (!node) {
            continue;
        }
        const auto linked = GetLinked(node.get());
        // A given node follows only if a section at it is in the group by now; a node given
        // without such a section stays where it is.
        if (std::any_of(linked.begin(), linked.end(),
                        [&](const RoutingSection* section) { return section->Group() == group.get(); })) {
            node->SetGroup(group);
            changes.AddChanged(node);
        }
    }
    // Moving only A-B of the chain A-B-C from group 1 to group 2 takes A along, while B stays in
    // group 1 because B-C is still there.
    CorrectSectionNodesGroups(boundary, group, changes);
    ++_revision;
    return changes;
}

}  // namespace qzr::sketches::routing

namespace qzr::sketches::routing {

// Brings the container to the recorded state: elements are matched by id and updated in place,
// missing ones are made, and the rest are removed. Matched elements stay the same objects, so
// pointers to them remain valid.
RoutingContainerChanges RoutingContainer::RestoreState(
    const RoutingSystemJSON& oldState, const std::optional<math::types::Vector3>& oldPosition) {
    std::optional<math::types::Vector3> offset;
    if (oldPosition) {
        offset = math::Extensions::ToSmallSceneCoordinates(math::Extensions::ToVector3D(*oldPosition));
    }
    RoutingContainerChanges changes;
    // Lookup by id over what the container holds now. New elements are added as they are made, so
    // that later records can refer to them.
    std::unordered_map<core::Guid, std::shared_ptr<RoutingGroup>> groups;
    std::unordered_map<core::Guid, std::shared_ptr<RoutingNode>> nodes;
    std::unordered_map<core::Guid, std::shared_ptr<RoutingSection>> sections;
    for (const auto& group : _data.Groups) {
        groups.emplace(group->Id(), group);
    }
    for (const auto& node : _data.Nodes) {
        nodes.emplace(node->Id(), node);
    }
    for (const auto& section : _data.Sections) {
        sections.emplace(section->Id(), section);
    }
    // The ids named by the record; what is not in these sets at the end is removed.
    std::unordered_set<core::Guid> keptGroups;
    std::unordered_set<core::Guid> keptNodes;
    std::unordered_set<core::Guid> keptSections;

    for (const RoutingGroupJSON& record : oldState.Groups) {
        keptGroups.insert(record.Id);
        std::shared_ptr<RoutingGroup> group;
        if (const auto found = groups.find(record.Id); found != groups.end()) {
            group = found->second;
            group->SetName(record.Name);
            changes.AddChanged(group);
        } else {
            group = CreateGroup(record.Name);
            // The factory's group comes with an id of its own; it takes the recorded one, under
            // which nodes and sections refer to it.
            group->SetId(record.Id);
            groups.emplace(record.Id, group);
            changes.AddNew(group);
        }
        UpdateGroupData(*group, record);
    }
    for (const RoutingNodeJSON& record : oldState.Nodes) {
        keptNodes.insert(record.Id);
        // With an old position the recorded numbers are shifted by it: (1, 2, 3) and an offset of
        // (10, 0, 0) give (11, 2, 3). Without one they are converted to small scene coordinates
        // directly.
        const math::types::Vector3 position =
            offset ? record.Position.ToVector3() + *offset
                   : math::Extensions::ToSmallSceneCoordinates(record.Position);
        std::shared_ptr<RoutingGroup> group;
        if (record.Group) {
            // Groups are restored first for this lookup, which throws if the id is known neither
            // to the record nor to the container.
            group = groups.at(*record.Group);
        }
        std::shared_ptr<RoutingNode> node;
        if (const auto found = nodes.find(record.Id); found != nodes.end()) {
            node = found->second;
            node->SetPosition(position);
            changes.AddChanged(node);
        } else {
            // Goes straight to the factory, so the validator is not asked and no collider is set.
            // The lines that follow do the bookkeeping that AddNode does otherwise.
            node = _strategy->Factory().CreateNode(position, std::nullopt, nullptr);
            node->SetId(record.Id);
            node->SetRevision(&_revision);
            _nodeIndex.emplace(node.get(), NodeEntry{node, {}});
            _data.Nodes.push_back(node);
            nodes.emplace(record.Id, node);
            changes.AddNew(node);
        }
        // A record without a group clears the one the node had.
        node->SetGroup(std::move(group));
        node->SetOrientation(record.Orientation);
        UpdateNodeData(*node, record);
    }
    for (const RoutingSectionJSON& record : oldState.Sections) {
        keptSections.insert(record.Id);
        // Nodes and groups are complete by now, and an unknown id throws. An end may also be a
        // node the container still holds but the record does not list; such a section is removed
        // together with that node below.
        const auto& from = nodes.at(record.FromNode);
        const auto& to = nodes.at(record.ToNode);
        const auto& group = groups.at(record.Group);
        std::shared_ptr<RoutingSection> section;
        if (const auto found = sections.find(record.Id); found != sections.end()) {
            section = found->second;
            // Ends that stay are not linked again, so that restoring the state a container holds costs
            // no walk of each node's sections.
            if (section->FromNode() != from.get() || section->ToNode() != to.get()) {
                // Both old links must go before SetEnds, since the old ends are read from the
                // section. Link then puts it in by its old order.
                Unlink(section->FromNode(), section.get());
                Unlink(section->ToNode(), section.get());
                section->SetEnds(from, to);
                Link(from.get(), section.get());
                Link(to.get(), section.get());
            }
            section->SetGroup(group);
            changes.AddChanged(section);
        } else {
            section = _strategy->Factory().CreateSection(from, to, std::nullopt, group, nullptr);
            section->SetId(record.Id);
            changes.AddNew(section);
            // As in AddSection, the entry must exist before the links are made.
            _sectionIndex.emplace(section.get(), SectionEntry{section, _nextOrder++});
            Link(from.get(), section.get());
            Link(to.get(), section.get());
            _data.Sections.push_back(section);
            for (const auto& end : {from, to}) {
                // An end whose own record names no group joins the group of the first new section
                // that reaches it.
                if (end->Group() == nullptr) {
                    end->SetGroup(group);
                    changes.AddChanged(end);
                }
            }
            sections.emplace(record.Id, section);
        }
        // Set for old and new sections alike and replaces whatever orientation the factory gave.
        section->SetOrientation(record.Orientation);
        UpdateSectionData(*section, record);
    }

    // What the record no longer holds, taken before anything goes: sections, then nodes, then groups.
    std::vector<std::shared_ptr<RoutingSection>> goneSections;
    std::vector<std::shared_ptr<RoutingNode>> goneNodes;
    std::vector<std::shared_ptr<RoutingGroup>> goneGroups;
    for (const auto& section : _data.Sections) {
        if (!keptSections.contains(section->Id())) {
            goneSections.push_back(section);
        }
    }
    for (const auto& node : _data.Nodes) {
        if (!keptNodes.contains(node->Id())) {
            goneNodes.push_back(node);
        }
    }
    for (const auto& group : _data.Groups) {
        if (!keptGroups.contains(group->Id())) {
            goneGroups.push_back(group);
        }
    }
    // Each list is walked once for all that go, however many there are.
    std::unordered_set<const RoutingSection*> removedSections;
    // Sorted by group so that a group gets its removed sections in one call. The groups themselves
    // are still held by the container at this point.
    std::unordered_map<RoutingGroup*, std::unordered_set<const RoutingSection*>> byGroup;
    for (const auto& section : goneSections) {
        removedSections.insert(section.get());
        if (section->Group() != nullptr) {
            byGroup[section->Group()].insert(section.get());
        }
        changes.AddDeleted(section);
    }
    for (const auto& [group, sections] : byGroup) {
        group->Remove(sections);
    }
    RemoveSections(removedSections);
    std::unordered_set<const RoutingNode*> removedNodes;
    for (const auto& node : goneNodes) {
        // A removed node's sections went with the record; any left would lose their end.
        const auto linked = GetLinked(node.get());
        if (!linked.empty()) {
            std::unordered_set<const RoutingSection*> left;
            for (RoutingSection* section : linked) {
                // Must come before the removal, as Shared finds a section only while it is
                // indexed.
                changes.AddDeleted(Shared(section));
                left.insert(section);
            }
            RemoveSections(left);
        }
        // Others may still hold the node, so it gives up the counter before it leaves the index.
        node->SetRevision(nullptr);
        _nodeIndex.erase(node.get());
        removedNodes.insert(node.get());
        changes.AddDeleted(node);
    }
    std::erase_if(_data.Nodes, [&](const auto& node) { return removedNodes.contains(node.get()); });
    std::unordered_set<const RoutingGroup*> removedGroups;
    for (const auto& group : goneGroups) {
        removedGroups.insert(group.get());
        changes.AddDeleted(group);
    }
    std::erase_if(_data.Groups, [&](const auto& group) { return removedGroups.contains(group.get()); });
    ++_revision;
    return changes;
}

}  // namespace qzr::sketches::routing

namespace qzr::sketches::routing {

// The validator works out a plan before anything changes, and this carries it out: new nodes, then
// existing nodes to connect to, then sections to split at a new node. An invalid plan leaves the
// container untouched and returns empty changes.
RoutingContainerChanges RoutingContainer::ExtrudeNode(RoutingNode* sourceNode,
                                                      const math::types::Vector3& delta) {
    const ExtrudeNodeInfo plan = _validator->EvaluateExtrudeNode(sourceNode, delta);
    RoutingContainerChanges changes;
    if (!plan.IsValid()) {
        return changes;
    }
    // The new nodes and the sections leading to them get the collider of the source node.
    const std::optional<math::types::Bounds> collider = sourceNode->Collider();
    for (const ExtrudeOperation& planned : plan.NewNodes) {
        // When the node is refused, its section is left out too and the rest of the plan goes on.
        if (auto node = CreateNode(planned.Position, collider, sourceNode)) {
            changes.AddNew(node);
            changes.AddNew(CreateSection(sourceNode, node.get(), collider, planned.Group));
        }
    }
    for (const auto& merge : plan.MergedNodes) {
        // The target already exists, so a section is enough; the target is reported as changed,
        // not as new.
        changes.AddNew(CreateSection(sourceNode, merge.Target, collider, merge.Group));
        changes.AddChanged(Shared(merge.Target));
    }
    for (const auto& split : plan.SplitSections) {
        if (auto node = CreateNode(split.Position, collider, sourceNode)) {
            changes.AddNew(node);
            // The changes are handed in because an earlier split may have replaced the same
            // target. With a section from 0 to 10 split at 4 and then at 7, the second split has
            // to find the half from 4 to 10 there.
            changes = SplitSection(split.Target, node.get(), std::move(changes));
            changes.AddNew(CreateSection(sourceNode, node.get(), collider, split.Group));
        }
    }
    return changes;
}

}  // namespace qzr::sketches::routing

namespace qzr::sketches::routing {

// Deletes a group with its sections and then settles its nodes: one that still has sections of
// other groups joins the first of them, one without sections is deleted. A group the container
// does not hold keeps its sections, but its nodes are settled all the same.
RoutingContainerChanges RoutingContainer::DeleteGroupRecursively(RoutingGroup* group) {
    RoutingContainerChanges changes;
    if (group == nullptr) {
        return changes;
    }
    const auto held = std::find_if(_data.Groups.begin(), _data.Groups.end(),
                                   [group](const auto& each) { return each.get() == group; });
    // The group's lists change as its members go: copies first, holding what they name.
    std::vector<std::shared_ptr<RoutingNode>> nodes;
    // Gathered before the sections go, because deleting a section can already move its ends to
    // another group.
    for (RoutingNode* node : group->Nodes()) {
        if (auto shared = Shared(node)) {
            nodes.push_back(std::move(shared));
        }
    }
    if (held != _data.Groups.end()) {
        // Keeps the group alive after the list gives it up, for the report and for
        // OnDestroyElement.
        const std::shared_ptr<RoutingGroup> keep = *held;
        std::vector<std::shared_ptr<RoutingSection>> sections;
        for (RoutingSection* section : group->Sections()) {
            if (auto shared = Shared(section)) {
                sections.push_back(std::move(shared));
            }
        }
        for (const auto& section : sections) {
            changes = DeleteSection(section.get(), std::move(changes));
        }
        Erase(_data.Groups, group);
        ++_revision;
        changes.AddDeleted(keep);
        keep->OnDestroyElement();
    }
    for (const auto& node : nodes) {
        // Nodes whose last section was deleted above are already gone and recorded.
        if (!Contains(node.get())) {
            continue;
        }
        const auto linked = GetLinked(node.get());
        if (!linked.empty()) {
            node->SetGroup(linked.front()->GroupShared());
            changes.AddChanged(node);
        } else {
            changes = DeleteNode(node.get(), std::move(changes));
        }
    }
    return changes;
}

}  // namespace qzr::sketches::routing
