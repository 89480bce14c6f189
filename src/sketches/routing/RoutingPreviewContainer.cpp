/*
 * Maintains the preview of a planned move or extrusion, leaving the real nodes' positions alone.
 * Each of the three plan updates is one pass: it finds or creates the nodes and sections it needs,
 * marks them as touched, and finishes with EndUpdate. That step keeps what was touched and hands
 * the rest over as old elements. Elements are reused between passes, nodes by the real node they
 * stand for and sections by their pair of ends, so a continuing drag mostly shifts existing
 * previews.
 */
#include "sketches/routing/RoutingPreviewContainer.h"

namespace qzr::sketches::routing {

namespace {

// Id for previews without a real counterpart; the others take the negated id of theirs, so 7
// becomes -7.
constexpr int kNoReference = -999;

std::string Text(const math::types::Vector3& v) {
    return v.ToString("F1");
}

// Sorts the two ends so that A - B and B - A give the same key. std::less orders unrelated
// pointers reliably, which the plain operator does not promise.
std::pair<const RoutingNode*, const RoutingNode*> Ends(const RoutingNode* a, const RoutingNode* b) {
    return std::less<const RoutingNode*>()(a, b) ? std::pair{a, b} : std::pair{b, a};
}

}  // namespace

// The base class is initialised first, so refNode can still be read for the id before it is moved
// into the member. The base gets a zero position because Position() works it out from the
// reference and the delta.
RoutingPreviewNode::RoutingPreviewNode(std::shared_ptr<RoutingNode> refNode,
                                       const math::types::Vector3& delta)
    : RoutingNode(refNode ? -refNode->DebugId() : kNoReference, math::types::Vector3::zero),
      _refNode(std::move(refNode)),
      _delta(delta) {
    SetOrientation(_refNode ? _refNode->Orientation() : math::types::Quaternion::identity);
}

// Computed on each call, so the preview follows its reference node if that one moves.
math::types::Vector3 RoutingPreviewNode::Position() const {
    return _refNode ? _refNode->Position() + _delta : _delta;
}

// Stores the offset rather than the position: with the reference at (1, 0, 0), setting (1, 2, 0)
// keeps a delta of (0, 2, 0).
void RoutingPreviewNode::SetPosition(const math::types::Vector3& position) {
    _delta = _refNode ? position - _refNode->Position() : position;
}

std::string RoutingPreviewNode::ToString() const {
    return "Node(" + std::to_string(DebugId()) + "): " + Text(Position());
}

RoutingPreviewSection::RoutingPreviewSection(std::shared_ptr<RoutingNode> fromNode,
                                             std::shared_ptr<RoutingNode> toNode,
                                             std::shared_ptr<RoutingSection> refSection)
    : RoutingSection(refSection ? -refSection->DebugId() : kNoReference, std::move(fromNode),
                     std::move(toNode)),
      _refSection(std::move(refSection)) {
    SetOrientation(_refSection ? _refSection->Orientation() : math::types::Quaternion::identity);
}

std::string RoutingPreviewSection::ToString() const {
    std::string text = RoutingSection::ToString();
    if (const auto* preview = dynamic_cast<const RoutingPreviewNode*>(ToNode())) {
        text += "Delta = " + Text(preview->Delta());
    }
    return text;
}

std::shared_ptr<RoutingNode> RoutingPreviewContainer::Held(RoutingNode* node) const {
    return SharedElement(node);
}

// Fills the list and both lookups together, so they agree on what is held; a node already held is
// skipped.
void RoutingPreviewContainer::AddIfNotContains(const std::shared_ptr<RoutingNode>& node) {
    if (_held.insert(node.get()).second) {
        _nodes.push_back(node);
        if (auto* preview = dynamic_cast<RoutingPreviewNode*>(node.get())) {
            _previewByRef.emplace(preview->RefNode(), preview);
        }
    }
}

// Marks a node to survive the coming EndUpdate. Repeated calls record it once, in the order of
// first use.
void RoutingPreviewContainer::Touch(RoutingNode* node) {
    if (node == nullptr || _touchedNodes.contains(node)) {
        return;
    }
    if (auto shared = Held(node)) {
        _touchedNodes.insert(node);
        _updatedNodes.push_back(std::move(shared));
    }
}

RoutingPreviewNode* RoutingPreviewContainer::FindPreviewNodeForRefNode(const RoutingNode* refNode) const {
    const auto found = _previewByRef.find(refNode);
    return found != _previewByRef.end() ? found->second : nullptr;
}

// The preview wins over the real node, so sections attach to the moved copy where there is one.
RoutingNode* RoutingPreviewContainer::FindNodeForRefNode(RoutingNode* refNode) const {
    if (RoutingPreviewNode* preview = FindPreviewNodeForRefNode(refNode)) {
        return preview;
    }
    return _held.contains(refNode) ? refNode : nullptr;
}

// One preview per real node: a later pass moves the existing one instead of making another.
RoutingPreviewNode* RoutingPreviewContainer::UpdateOrCreatePreviewNode(RoutingNode* refNode,
                                                                       const math::types::Vector3& position) {
    RoutingPreviewNode* preview = FindPreviewNodeForRefNode(refNode);
    if (preview == nullptr) {
        auto created = CreateNode(Held(refNode), math::types::Vector3::zero);
        preview = created.get();
        AddIfNotContains(created);
    }
    preview->SetPosition(position);
    Touch(preview);
    return preview;
}

RoutingNode* RoutingPreviewContainer::FindOrAddRefNode(RoutingNode* node) {
    if (auto shared = Held(node)) {
        AddIfNotContains(shared);
        Touch(node);
    }
    return node;
}

// Returns the section already joining these ends in either direction, and then leaves its
// reference section as it was. The result is null when a new section is needed but an end has no
// shared owner.
RoutingPreviewSection* RoutingPreviewContainer::FindOrCreatePreviewSection(RoutingNode* fromNode,
                                                                           RoutingNode* toNode,
                                                                           RoutingSection* refSection) {
    RoutingPreviewSection* section = nullptr;
    if (const auto found = _sectionByEnds.find(Ends(fromNode, toNode)); found != _sectionByEnds.end()) {
        section = found->second;
    } else {
        auto from = Held(fromNode);
        auto to = Held(toNode);
        if (!from || !to) {
            return nullptr;
        }
        auto created = CreateSection(std::move(from), std::move(to), SharedElement(refSection));
        section = created.get();
        _sections.push_back(std::move(created));
        _sectionByEnds.emplace(Ends(fromNode, toNode), section);
    }
    // Reused sections are marked as well, otherwise EndUpdate would drop them.
    if (_touchedSections.insert(section).second) {
        _updatedSections.push_back(
            std::static_pointer_cast<RoutingPreviewSection>(section->shared_from_this()));
    }
    return section;
}

RoutingPreviewSection* RoutingPreviewContainer::CreateOrUpdateNodeWithSection(
    RoutingNode* fromNode, const math::types::Vector3& position, RoutingSection* refSection) {
    RoutingPreviewNode* preview = UpdateOrCreatePreviewNode(fromNode, position);
    // This holds the start node but does not touch it; the caller has to do that, or EndUpdate
    // will discard it.
    if (auto from = Held(fromNode)) {
        AddIfNotContains(from);
    }
    return FindOrCreatePreviewSection(fromNode, preview, refSection);
}

// Closes a pass. An element shown before but not touched now moves to the old lists, which stay
// filled until the next call.
void RoutingPreviewContainer::EndUpdate() {
    _oldNodes.clear();
    _oldSections.clear();
    for (const auto& node : _nodes) {
        if (!_touchedNodes.contains(node.get())) {
            _oldNodes.push_back(node);
        }
    }
    for (const auto& section : _sections) {
        if (!_touchedSections.contains(section.get())) {
            _oldSections.push_back(section);
        }
    }
    // The lookups hold raw pointers, so they are emptied and rebuilt from the touched elements.
    // Clearing the held set also matters because AddIfNotContains would otherwise skip every node
    // it still lists.
    _nodes.clear();
    _sections.clear();
    _held.clear();
    _previewByRef.clear();
    _sectionByEnds.clear();
    for (const auto& node : _updatedNodes) {
        AddIfNotContains(node);
    }
    for (const auto& section : _updatedSections) {
        _sections.push_back(section);
        _sectionByEnds.emplace(Ends(section->FromNode(), section->ToNode()), section.get());
    }
    _updatedNodes.clear();
    _updatedSections.clear();
    _touchedNodes.clear();
    _touchedSections.clear();
}

// Also drops the marks of an unfinished pass, so the next update starts with nothing to reuse.
void RoutingPreviewContainer::Reset() {
    _nodes.clear();
    _sections.clear();
    _held.clear();
    _previewByRef.clear();
    _sectionByEnds.clear();
    _updatedNodes.clear();
    _updatedSections.clear();
    _touchedNodes.clear();
    _touchedSections.clear();
}

std::shared_ptr<RoutingPreviewNode> RoutingPreviewContainer::CreateNode(std::shared_ptr<RoutingNode> refNode,
                                                                        const math::types::Vector3& delta) {
    return std::make_shared<RoutingPreviewNode>(std::move(refNode), delta);
}

std::shared_ptr<RoutingPreviewSection> RoutingPreviewContainer::CreateSection(
    std::shared_ptr<RoutingNode> fromNode, std::shared_ptr<RoutingNode> toNode,
    std::shared_ptr<RoutingSection> refSection) {
    return std::make_shared<RoutingPreviewSection>(std::move(fromNode), std::move(toNode),
                                                   std::move(refSection));
}

// On a merge, the sections are drawn to the target itself and no preview node is placed. An
// earlier preview of the moving node is then left untouched and becomes old.
void RoutingPreviewContainer::UpdateMoveNode(const MoveNodeInfo& info) {
    RoutingNode* movedEnd = nullptr;
    RoutingNode* mergeTarget = nullptr;
    if (info.MergedNode) {
        mergeTarget = info.MergedNode->Target;
        movedEnd = mergeTarget;
        Touch(mergeTarget);
    } else {
        movedEnd = UpdateOrCreatePreviewNode(info.MovingNode, info.MovingNode->Position() + info.Delta);
    }
    for (RoutingSection* section : info.DeformedSections) {
        RoutingNode* fixedEnd = FindOrAddRefNode(section->GetComplementaryNode(info.MovingNode));
        // A section between the moving node and the target would start and end at the same node.
        // When B of A - B - C merges into C, A - B is shown as A - C and B - C is left out.
        if (fixedEnd != mergeTarget) {
            FindOrCreatePreviewSection(fixedEnd, movedEnd, section);
        }
    }
    EndUpdate();
}

void RoutingPreviewContainer::UpdateExtrudeNode(const ExtrudeNodeInfo& info) {
    // Serves free ends and split hits alike, as both end in a new node at a given position. The
    // final call touches the start node, so it outlives EndUpdate.
    const auto extrude = [this](RoutingNode* from, const math::types::Vector3& position) {
        if (RoutingPreviewSection* section = CreateOrUpdateNodeWithSection(from, position, nullptr)) {
            if (auto* preview = dynamic_cast<RoutingPreviewNode*>(section->GetComplementaryNode(from))) {
                preview->NewNode = true;
            }
        }
        FindOrAddRefNode(from);
    };
    for (const ExtrudeOperation& operation : info.NewNodes) {
        extrude(operation.FromNode, operation.Position);
    }
    for (const auto& hit : info.SplitSections) {
        extrude(hit.FromNode, hit.Position);
    }
    // A merge ends at an existing node, so it needs a section but no preview node.
    for (const auto& hit : info.MergedNodes) {
        FindOrCreatePreviewSection(hit.FromNode, hit.Target, nullptr);
        FindOrAddRefNode(hit.FromNode);
        FindOrAddRefNode(hit.Target);
    }
    EndUpdate();
}

// Previews and anchors must be in place before the sections, whose ends are looked up among them.
// When A - B moves and B - C stretches, A and B resolve to their previews and C to itself.
void RoutingPreviewContainer::UpdateMoveSection(const MoveSectionInfo& info) {
    for (RoutingNode* node : info.MovingNodes()) {
        UpdateOrCreatePreviewNode(node, node->Position() + info.Delta);
    }
    for (RoutingNode* node : info.ScalingSectionsAnchorNodes()) {
        FindOrAddRefNode(node);
    }
    for (RoutingSection* section : info.AllAffectedSections()) {
        RoutingNode* from = FindNodeForRefNode(section->FromNode());
        RoutingNode* to = FindNodeForRefNode(section->ToNode());
        if (from != nullptr && to != nullptr) {
            FindOrCreatePreviewSection(from, to, section);
        }
    }
    EndUpdate();
}

}  // namespace qzr::sketches::routing
