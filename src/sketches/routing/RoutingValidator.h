#pragma once

// Decides whether an edit of a route may happen, and checks a whole route for duplicates and stray nodes.
// Disciplines set its limits. The integrity answer of the whole route is kept until the container changes.

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "math/types/Bounds.h"
#include "math/types/Vector3.h"
#include "sketches/routing/RoutingGroupsAnalyzer.h"
#include "sketches/routing/ValidationResults.h"

namespace qzr::sketches::routing {

class IRoutingElementListener;
class RoutingContainer;
class RoutingContainerChanges;
class RoutingNode;
class RoutingSection;

struct RoutingLimits {
    int MaxSectionsPerNode = INT_MAX;
    bool SupportsDiagonalSections = true;
    // A node that collides with another without merging is not an error.
    bool AllowNodeIntersect = false;
};

// Whether an edit of a route may happen and how it would turn out; `RoutingValidator` answers it. The whole
// route's integrity check is the validator's own: each discipline answers it with its own kind of answer.
class IRoutingValidator {
public:
    virtual ~IRoutingValidator() = default;
    virtual bool SupportsDiagonalSections() const = 0;
    virtual const RoutingGroupsAnalyzer& GroupsAnalyzer() const = 0;
    virtual bool IsCreateNodeAllowed(const math::types::Vector3& position,
                                     const std::optional<math::types::Bounds>& collider) const = 0;
    virtual bool IsDeleteNodeAllowed(const RoutingNode* node) const = 0;
    virtual bool IsCreateSectionAllowed(const RoutingNode* fromNode, const RoutingNode* toNode) const = 0;
    virtual bool IsSplitSectionAllowed(const RoutingSection* orgSection, const RoutingNode* node) const = 0;
    virtual bool IsMergeNodeAllowed(const RoutingNode* fromNode, const RoutingNode* toNode) const = 0;
    virtual ExtrudeNodeInfo EvaluateExtrudeNode(RoutingNode* sourceNode,
                                                const math::types::Vector3& delta) const = 0;
    virtual std::vector<MoveSectionDirectionInfo> GetAllowedMoveDirections(
        const RoutingSection* section) const = 0;
    virtual std::vector<NodeDirectionInfo> GetAllowedMoveDirections(const RoutingNode* node) const = 0;
    virtual MoveSectionInfo EvaluateMoveSection(const RoutingSection* section,
                                                const math::types::Vector3& delta) const = 0;
    virtual MoveSectionDirectionInfo EvaluateMoveSectionDirection(
        const RoutingSection* section, const math::types::Vector3& direction) const = 0;
    virtual NodeDirectionInfo EvaluateMoveNodeDirection(const RoutingNode* node,
                                                        const math::types::Vector3& direction) const = 0;
    virtual MoveNodeInfo EvaluateMoveNode(RoutingNode* node, const math::types::Vector3& delta) const = 0;
};

class RoutingValidator : public IRoutingValidator {
public:
    RoutingValidator(const RoutingContainer& container, RoutingLimits limits = {});
    ~RoutingValidator() override;

    int MaxSectionsPerNode() const { return _limits.MaxSectionsPerNode; }
    bool SupportsDiagonalSections() const override { return _limits.SupportsDiagonalSections; }

    // No node lies at the position (within 0.0001, or by collider boxes when one is given).
    bool IsCreateNodeAllowed(const math::types::Vector3& position,
                             const std::optional<math::types::Bounds>& collider) const override;
    // The node is given and no section is linked to it.
    bool IsDeleteNodeAllowed(const RoutingNode* node) const override;
    // The nodes differ, both are held, and no section joins their positions either way.
    bool IsCreateSectionAllowed(const RoutingNode* fromNode, const RoutingNode* toNode) const override;
    // A section with exactly these ends in this direction is held, and so is the node.
    bool IsSplitSectionAllowed(const RoutingSection* orgSection, const RoutingNode* node) const override;
    bool IsMergeNodeAllowed(const RoutingNode* fromNode, const RoutingNode* toNode) const override;

    // Plans an extrusion of the node by delta: a new node, a merge into the node found there, or splits of
    // the sections the new position lies on. Refused (with the elements in the way) when a section of the
    // node already leaves it in that direction, the node has its most sections, or what is hit is off the
    // line of the extrusion.
    ExtrudeNodeInfo EvaluateExtrudeNode(RoutingNode* sourceNode,
                                        const math::types::Vector3& delta) const override;

    // Node moves. A node may be extruded in a direction when no section leaves it that way and it has fewer
    // than its most sections; it may be moved unless that would turn a section diagonal where the
    // discipline has none.
    NodeDirectionInfo EvaluateMoveNodeDirection(const RoutingNode* node,
                                                const math::types::Vector3& direction) const override;
    // The valid answers for +x, +y, +z, -x, -y, -z.
    std::vector<NodeDirectionInfo> GetAllowedMoveDirections(const RoutingNode* node) const override;
    // Plans moving the node by delta (shortened to the direction's limit): the sections that deform, the
    // sections it comes to lie on (split), or the node it lands on (merged); errors for what is in the way.
    MoveNodeInfo EvaluateMoveNode(RoutingNode* node, const math::types::Vector3& delta) const override;

    // Section moves. A direction along the section moves nothing; otherwise the sections reached from it
    // through sections across the direction move with it, and those along it at the moving nodes scale.
    MoveSectionDirectionInfo EvaluateMoveSectionDirection(
        const RoutingSection* section, const math::types::Vector3& direction) const override;
    // The valid answers for the section's possible move directions.
    std::vector<MoveSectionDirectionInfo> GetAllowedMoveDirections(
        const RoutingSection* section) const override;
    // Plans moving the section by delta: the fixed nodes its moving nodes land on (merged) and the fixed
    // sections they land on (split); the first other thing in the way stops it.
    MoveSectionInfo EvaluateMoveSection(const RoutingSection* section,
                                        const math::types::Vector3& delta) const override;

    // Which run a new section joins, over the container's own lists.
    const RoutingGroupsAnalyzer& GroupsAnalyzer() const override { return _groupsAnalyzer; }
    // The group a new section continues: of the groups that end at the node (exactly one of its sections
    // belongs to them), the first with the most sections; none when no run ends there. With leftOut, that
    // section's run is never continued (the section is split by the new one).
    std::shared_ptr<RoutingGroup> GroupForExtrudedNode(const RoutingNode* from,
                                                       const RoutingSection* leftOut = nullptr) const;
    // For a section joining two nodes: the first group ending at the from-node (then at the to-node) whose
    // sections do not join the two already.
    std::shared_ptr<RoutingGroup> GroupForExtrudeAndMerge(const RoutingNode* fromNode,
                                                          const RoutingNode* toNode) const;

    // The first node found at the new position (the node itself may be found).
    virtual RoutingNode* FindIntersectNode(const RoutingNode* node,
                                           const math::types::Vector3& newPosition) const;
    // The same among the given nodes, in their order.
    virtual RoutingNode* FindIntersectNode(const std::vector<RoutingNode*>& nodes, const RoutingNode* node,
                                           const math::types::Vector3& newPosition) const;
    // The sections (the given ones, or all) that the node moved by delta lies on or whose collider it meets.
    virtual std::vector<RoutingSection*> FindOverlappingSections(
        const RoutingNode* node, const math::types::Vector3& delta,
        const std::vector<RoutingSection*>* staticSections = nullptr) const;

    // Over the record's changed sections, or over every section without a record. The whole route's answer
    // is reused until the container changes. Logs " Integrity check: " and the answer when it fails, unless
    // silently.
    IntegrityInfo CheckIntegrity(bool silently) const;
    IntegrityInfo CheckIntegrity(const RoutingContainerChanges* changes, bool silently) const;

protected:
    const RoutingContainer& Container() const { return _container; }
    // The empty answer an integrity check starts from; a discipline with more to report starts from its own
    // kind (the piping validator's answer adds its own findings to this one).
    virtual IntegrityInfo CreateIntegrityInfo() const { return IntegrityInfo{}; }

private:
    IntegrityInfo Compute(const std::vector<RoutingSection*>& comparedSections) const;

    const RoutingContainer& _container;
    RoutingLimits _limits;
    RoutingGroupsAnalyzer _groupsAnalyzer;
    mutable std::optional<std::uint64_t> _cachedRevision;
    mutable IntegrityInfo _cached;
};

}  // namespace qzr::sketches::routing
