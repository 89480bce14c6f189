#pragma once

// The preview of a routing edit in progress: stand-in nodes and sections beside the real container, built
// from the validator's plan on every drag step. The real elements are only referenced, never changed. The
// stand-ins survive from one step to the next while a step still needs them, so whatever shows them only
// moves; those a step no longer needs come out as the old elements, for their items to be removed.

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "sketches/routing/RoutingElement.h"
#include "sketches/routing/RoutingValidator.h"

namespace qzr::sketches::routing {

// Stands for a real node moved by Delta, or for the end of an extrusion from it (NewNode). It follows its
// reference node: its position is the reference's plus Delta. It has no group and an empty identifier.
class RoutingPreviewNode final : public IRoutingNode {
public:
    RoutingPreviewNode(std::shared_ptr<RoutingNode> refNode, const math::types::Vector3& delta);

    RoutingNode* RefNode() const { return _refNode.get(); }
    const math::types::Vector3& Delta() const { return _delta; }
    math::types::Vector3 Position() const override;
    // Keeps the offset from the reference node.
    void SetPosition(const math::types::Vector3& position) override;
    bool Overlaps(const RoutingNode* /*other*/) const override { return false; }
    std::string ToString() const override;

    bool NewNode = false;

private:
    std::shared_ptr<RoutingNode> _refNode;
    math::types::Vector3 _delta;
};

// A section of the preview between preview or real nodes; RefSection is the real section it stands for
// (none for one that does not exist yet). It is never moved itself.
class RoutingPreviewSection final : public BaseRoutingSection {
public:
    RoutingPreviewSection(std::shared_ptr<RoutingNode> fromNode, std::shared_ptr<RoutingNode> toNode,
                          std::shared_ptr<RoutingSection> refSection);

    RoutingSection* RefSection() const { return _refSection.get(); }
    std::vector<math::types::Vector3> PossibleMoveDirections() const override { return {}; }
    std::string ToString() const override;

private:
    std::shared_ptr<RoutingSection> _refSection;
};

// A group that exists only for a preview: it holds nothing (adding and removing do nothing) and no group
// item is ever made for it. The preview container itself makes no groups; its stand-ins have none.
class PreviewRoutingGroup final : public RoutingGroup {
public:
    PreviewRoutingGroup() : RoutingGroup(std::string()) {}

    void Add(RoutingSection* /*section*/) override {}
    void Add(RoutingNode* /*node*/) override {}
    void Remove(RoutingSection* /*section*/) override {}
    void Remove(RoutingNode* /*node*/) override {}
};

class RoutingPreviewContainer {
public:
    RoutingPreviewContainer() = default;
    virtual ~RoutingPreviewContainer() = default;
    RoutingPreviewContainer(const RoutingPreviewContainer&) = delete;
    RoutingPreviewContainer& operator=(const RoutingPreviewContainer&) = delete;

    // Preview nodes and the real nodes that preview sections attach to.
    const std::vector<std::shared_ptr<RoutingNode>>& Nodes() const { return _nodes; }
    const std::vector<std::shared_ptr<RoutingPreviewSection>>& Sections() const { return _sections; }
    // What the previous step had and the last one no longer needs.
    const std::vector<std::shared_ptr<RoutingNode>>& OldNodes() const { return _oldNodes; }
    const std::vector<std::shared_ptr<RoutingPreviewSection>>& OldSections() const { return _oldSections; }
    bool IsActive() const { return !_nodes.empty() || !_sections.empty(); }

    // Each builds the whole preview of one drag step.
    virtual void UpdateMoveNode(const MoveNodeInfo& info);
    void UpdateExtrudeNode(const ExtrudeNodeInfo& info);
    void UpdateMoveSection(const MoveSectionInfo& info);
    // Ends the preview; the old elements stay until the next step.
    void Reset();

protected:
    RoutingPreviewNode* FindPreviewNodeForRefNode(const RoutingNode* refNode) const;
    // The preview node standing for the node, or the node itself when the preview holds it as it is.
    RoutingNode* FindNodeForRefNode(RoutingNode* refNode) const;
    // The reference node's preview node (made when there is none), placed at the position.
    RoutingPreviewNode* UpdateOrCreatePreviewNode(RoutingNode* refNode, const math::types::Vector3& position);
    // The real node as it is, held by the preview.
    RoutingNode* FindOrAddRefNode(RoutingNode* node);
    // The preview section joining the two nodes either way (made when there is none; a reused one keeps
    // its reference section).
    RoutingPreviewSection* FindOrCreatePreviewSection(RoutingNode* fromNode, RoutingNode* toNode,
                                                      RoutingSection* refSection);
    // The from-node's preview node at the position, and the section from the from-node to it.
    RoutingPreviewSection* CreateOrUpdateNodeWithSection(RoutingNode* fromNode,
                                                         const math::types::Vector3& position,
                                                         RoutingSection* refSection);
    // What this step did not touch becomes old; what it touched is the preview.
    void EndUpdate();

    virtual std::shared_ptr<RoutingPreviewNode> CreateNode(std::shared_ptr<RoutingNode> refNode,
                                                           const math::types::Vector3& delta);
    virtual std::shared_ptr<RoutingPreviewSection> CreateSection(std::shared_ptr<RoutingNode> fromNode,
                                                                 std::shared_ptr<RoutingNode> toNode,
                                                                 std::shared_ptr<RoutingSection> refSection);
    // Marks a node touched by the step in progress (a merge target is touched but not held).
    void Touch(RoutingNode* node);

private:
    std::shared_ptr<RoutingNode> Held(RoutingNode* node) const;
    // Appends the node to the preview's nodes when they do not hold it yet (known without a walk of the
    // list).
    void AddIfNotContains(const std::shared_ptr<RoutingNode>& node);

    std::vector<std::shared_ptr<RoutingNode>> _nodes;
    std::vector<std::shared_ptr<RoutingPreviewSection>> _sections;
    std::vector<std::shared_ptr<RoutingNode>> _updatedNodes;
    std::vector<std::shared_ptr<RoutingPreviewSection>> _updatedSections;
    std::vector<std::shared_ptr<RoutingNode>> _oldNodes;
    std::vector<std::shared_ptr<RoutingPreviewSection>> _oldSections;
    // Indexes of the lists above, so a preview of a long route costs no scans.
    std::unordered_set<const RoutingNode*> _held;
    std::unordered_map<const RoutingNode*, RoutingPreviewNode*> _previewByRef;
    std::unordered_set<const RoutingNode*> _touchedNodes;
    std::unordered_set<const RoutingPreviewSection*> _touchedSections;
    struct EndsHash {
        std::size_t operator()(const std::pair<const RoutingNode*, const RoutingNode*>& ends) const {
            return std::hash<const RoutingNode*>()(ends.first) * 31U ^
                   std::hash<const RoutingNode*>()(ends.second);
        }
    };
    // The first section of the list joining two nodes, keyed by the two in address order.
    std::unordered_map<std::pair<const RoutingNode*, const RoutingNode*>, RoutingPreviewSection*, EndsHash>
        _sectionByEnds;
};

}  // namespace qzr::sketches::routing
