#pragma once

// Decides whether an edit of a route may happen, and checks a whole route for duplicates and stray nodes.
// Disciplines set its limits. The integrity answer of the whole route is kept until the container changes.

#include <climits>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "math/types/Bounds.h"
#include "math/types/Vector3.h"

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

struct IntegrityInfo {
    std::vector<RoutingNode*> DuplicateNodes;
    std::vector<RoutingSection*> DuplicateSections;
    std::vector<RoutingNode*> UnconnectedNodes;

    bool IsValid() const {
        return DuplicateNodes.empty() && DuplicateSections.empty() && UnconnectedNodes.empty();
    }
    // "OK", or "Failed! " and the three lists.
    std::string ToString() const;
    // The listeners of the duplicate sections, duplicate nodes and unconnected nodes.
    std::vector<IRoutingElementListener*> ErrorItems() const;
};

class IRoutingElement;
class RoutingGroup;

// A planned new node at Position, extruded from FromNode, whose section joins Group (none: a new group).
struct ExtrudeOperation {
    math::types::Vector3 Position;
    std::shared_ptr<RoutingGroup> Group;
    RoutingNode* FromNode = nullptr;
};

// An extrusion that ends on an existing node (merged into) or section (split).
template <typename TTarget>
struct ExtrudeOperationHit : ExtrudeOperation {
    TTarget* Target = nullptr;
};

// What blocks an edit: the elements the sketch highlights.
struct BaseValidatorInfo {
    std::vector<const IRoutingElement*> ErrorElements;
    bool HasErrors() const { return !ErrorElements.empty(); }
};

// What a node may do in one direction.
struct NodeDirectionInfo : BaseValidatorInfo {
    NodeDirectionInfo() = default;
    explicit NodeDirectionInfo(const math::types::Vector3& direction) : Direction(direction) {}

    math::types::Vector3 Direction;
    bool CanExtrude = false;
    bool CanMove = false;
    // The longest displacement allowed (no limit unless a discipline sets one).
    float MaximalDelta = std::numeric_limits<float>::max();

    bool IsValid() const { return !HasErrors() && (CanExtrude || CanMove); }
    // "-> (x, y, z); Extrude: True; Move: False" and the first error element.
    std::string ToString() const;
};

struct ExtrudeNodeInfo : NodeDirectionInfo {
    std::vector<ExtrudeOperation> NewNodes;
    std::vector<ExtrudeOperationHit<RoutingNode>> MergedNodes;
    std::vector<ExtrudeOperationHit<RoutingSection>> SplitSections;
    math::types::Vector3 Delta;

    bool IsValid() const {
        return !HasErrors() && (!NewNodes.empty() || !MergedNodes.empty() || !SplitSections.empty());
    }
    std::string ToString() const;
};

// A moving node that lands on a node (merged with it) or on a section (split at it). For a split, the
// sections at the moving node that belong to the split section's run, which the move gives new runs.
template <typename TTarget>
struct MoveOperationHit {
    RoutingNode* MovingNode = nullptr;
    TTarget* Target = nullptr;
    std::optional<std::vector<RoutingSection*>> GroupConflictingSections;
    bool HasGroupConflicting() const { return GroupConflictingSections.has_value(); }
};

struct MoveNodeInfo : NodeDirectionInfo {
    MoveNodeInfo(const math::types::Vector3& delta, RoutingNode* movingNode)
        : NodeDirectionInfo(delta), Delta(delta), MovingNode(movingNode) {}

    // The sections linked to the moving node: they change length or direction.
    std::vector<RoutingSection*> DeformedSections;
    std::vector<MoveOperationHit<RoutingSection>> SplitSections;
    std::optional<MoveOperationHit<RoutingNode>> MergedNode;
    // The displacement after clamping to MaximalDelta.
    math::types::Vector3 Delta;
    RoutingNode* MovingNode;

    const std::vector<RoutingSection*>& AllAffectedSections() const { return DeformedSections; }
    std::vector<RoutingNode*> AllAffectedNodes() const { return {MovingNode}; }
    std::string ToString() const;
};

// What moving a section in one direction drags along.
struct MoveSectionDirectionInfo : BaseValidatorInfo {
    MoveSectionDirectionInfo() = default;
    // The direction is kept normalised.
    explicit MoveSectionDirectionInfo(const math::types::Vector3& direction,
                                      std::vector<RoutingSection*> movingSections = {},
                                      std::vector<RoutingSection*> scalingSections = {});

    float MaximalDelta = std::numeric_limits<float>::max();
    math::types::Vector3 Direction;
    // Move rigidly with the section: reached from it through sections not along the direction.
    std::vector<RoutingSection*> MovingSections;
    // Along the direction and hanging on a moving node: they stretch or shrink.
    std::vector<RoutingSection*> ScalingSections;

    // The distinct nodes of the moving sections, in order of first appearance.
    std::vector<RoutingNode*> MovingNodes() const;
    // The fixed ends of the scaling sections.
    std::vector<RoutingNode*> ScalingSectionsAnchorNodes() const;
    // The scaling sections, then the moving ones not already listed.
    std::vector<RoutingSection*> AllAffectedSections() const;
    bool IsValid() const { return !HasErrors() && !MovingNodes().empty(); }
    std::string ToString() const;
};

struct MoveSectionInfo : MoveSectionDirectionInfo {
    // The move along the section itself: nothing moves.
    explicit MoveSectionInfo(const math::types::Vector3& delta);
    // Takes the direction record's sections and limit; the delta is shortened to the limit.
    MoveSectionInfo(const math::types::Vector3& delta, const MoveSectionDirectionInfo& direction);

    std::vector<MoveOperationHit<RoutingNode>> ExpectedNodeMerges;
    std::vector<MoveOperationHit<RoutingSection>> ExpectedSectionSplits;
    math::types::Vector3 Delta;
    std::string ToString() const;
};

class RoutingValidator {
public:
    RoutingValidator(const RoutingContainer& container, RoutingLimits limits = {});
    virtual ~RoutingValidator();

    int MaxSectionsPerNode() const { return _limits.MaxSectionsPerNode; }
    bool SupportsDiagonalSections() const { return _limits.SupportsDiagonalSections; }

    // No node lies at the position (within 0.0001, or by collider boxes when one is given).
    virtual bool IsCreateNodeAllowed(const math::types::Vector3& position,
                                     const std::optional<math::types::Bounds>& collider) const;
    // The node is given and no section is linked to it.
    virtual bool IsDeleteNodeAllowed(const RoutingNode* node) const;
    // The nodes differ, both are held, and no section joins their positions either way.
    virtual bool IsCreateSectionAllowed(const RoutingNode* fromNode, const RoutingNode* toNode) const;
    // A section with exactly these ends in this direction is held, and so is the node.
    virtual bool IsSplitSectionAllowed(const RoutingSection* orgSection, const RoutingNode* node) const;
    virtual bool IsMergeNodeAllowed(const RoutingNode* fromNode, const RoutingNode* toNode) const;

    // Plans an extrusion of the node by delta: a new node, a merge into the node found there, or splits of
    // the sections the new position lies on. Refused (with the elements in the way) when a section of the
    // node already leaves it in that direction, the node has its most sections, or what is hit is off the
    // line of the extrusion.
    virtual ExtrudeNodeInfo EvaluateExtrudeNode(RoutingNode* sourceNode,
                                                const math::types::Vector3& delta) const;

    // Node moves. A node may be extruded in a direction when no section leaves it that way and it has fewer
    // than its most sections; it may be moved unless that would turn a section diagonal where the
    // discipline has none.
    virtual NodeDirectionInfo EvaluateMoveNodeDirection(const RoutingNode* node,
                                                        const math::types::Vector3& direction) const;
    // The valid answers for +x, +y, +z, -x, -y, -z.
    std::vector<NodeDirectionInfo> GetAllowedMoveDirections(const RoutingNode* node) const;
    // Plans moving the node by delta (shortened to the direction's limit): the sections that deform, the
    // sections it comes to lie on (split), or the node it lands on (merged); errors for what is in the way.
    MoveNodeInfo EvaluateMoveNode(RoutingNode* node, const math::types::Vector3& delta) const;

    // Section moves. A direction along the section moves nothing; otherwise the sections reached from it
    // through sections across the direction move with it, and those along it at the moving nodes scale.
    virtual MoveSectionDirectionInfo EvaluateMoveSectionDirection(
        const RoutingSection* section, const math::types::Vector3& direction) const;
    // The valid answers for the section's possible move directions.
    std::vector<MoveSectionDirectionInfo> GetAllowedMoveDirections(const RoutingSection* section) const;
    // Plans moving the section by delta: the fixed nodes its moving nodes land on (merged) and the fixed
    // sections they land on (split); the first other thing in the way stops it.
    virtual MoveSectionInfo EvaluateMoveSection(const RoutingSection* section,
                                                const math::types::Vector3& delta) const;
    // The sections at the moving node that share the hit section's run.
    std::vector<RoutingSection*> GroupForMoveNodeSplits(const RoutingNode* node,
                                                        const RoutingSection* hitSection) const;

    // The group a new section continues: of the groups that end at the node (exactly one of its sections
    // belongs to them), the first with the most sections; none when no run ends there.
    std::shared_ptr<RoutingGroup> GroupForExtrudedNode(const RoutingNode* from,
                                                       const RoutingSection* leftOut = nullptr) const;
    // For a section joining two nodes: the first group ending at the from-node (then at the to-node) whose
    // sections do not join the two already.
    std::shared_ptr<RoutingGroup> GroupForExtrudeAndMerge(const RoutingNode* fromNode,
                                                          const RoutingNode* toNode) const;

    // The first node found at the new position (the node itself may be found).
    RoutingNode* FindIntersectNode(const RoutingNode* node, const math::types::Vector3& newPosition) const;
    // The same among the nodes that pass the filter.
    RoutingNode* FindIntersectNode(const RoutingNode* node, const math::types::Vector3& newPosition,
                                   const std::function<bool(const RoutingNode*)>& among) const;

    // Over the record's changed sections, or over every section without a record. The whole route's answer
    // is reused until the container changes. Logs " Integrity check: " and the answer when it fails, unless
    // silently.
    IntegrityInfo CheckIntegrity(bool silently) const;
    IntegrityInfo CheckIntegrity(const RoutingContainerChanges* changes, bool silently) const;

protected:
    const RoutingContainer& Container() const { return _container; }

private:
    IntegrityInfo Compute(const std::vector<RoutingSection*>& comparedSections) const;

    const RoutingContainer& _container;
    RoutingLimits _limits;
    mutable std::optional<std::uint64_t> _cachedRevision;
    mutable IntegrityInfo _cached;
};

}  // namespace qzr::sketches::routing
