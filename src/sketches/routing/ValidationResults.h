#pragma once

// What the validator answers before an edit of a route and after a change: which elements an edit touches,
// which sections it would split, which nodes would merge, how far it may go and what blocks it. The records
// only name the elements (the container owns them) and live for one evaluation.

#include <cfloat>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "math/types/Vector3.h"

namespace qzr::sketches::routing {

class IRoutingElement;
class IRoutingElementListener;
class RoutingGroup;
class RoutingNode;
class RoutingSection;

class BaseValidatorInfo {
public:
    BaseValidatorInfo() = default;
    BaseValidatorInfo(const BaseValidatorInfo&) = default;
    BaseValidatorInfo(BaseValidatorInfo&&) = default;
    BaseValidatorInfo& operator=(const BaseValidatorInfo&) = default;
    BaseValidatorInfo& operator=(BaseValidatorInfo&&) = default;
    virtual ~BaseValidatorInfo() = default;

    // What makes the edit impossible.
    std::vector<const IRoutingElement*> ErrorElements;
    bool HasErrors() const { return !ErrorElements.empty(); }

    virtual bool IsValid() const = 0;
    virtual std::vector<RoutingSection*> AllAffectedSections() const = 0;
    virtual std::vector<RoutingNode*> AllAffectedNodes() const = 0;
    virtual std::string ToString() const = 0;
};

// What a node may do in one direction (kept as given, not normalised).
class NodeDirectionInfo : public BaseValidatorInfo {
public:
    NodeDirectionInfo() = default;
    explicit NodeDirectionInfo(const math::types::Vector3& direction) : Direction(direction) {}

    math::types::Vector3 Direction;
    bool CanExtrude = false;
    bool CanMove = false;
    // The longest allowed displacement; the largest float means no limit.
    float MaximalDelta = FLT_MAX;

    bool IsValid() const override { return !HasErrors() && (CanExtrude || CanMove); }
    std::vector<RoutingSection*> AllAffectedSections() const override { return {}; }
    std::vector<RoutingNode*> AllAffectedNodes() const override { return {}; }
    // "-> (x, y, z); Extrude: True; Move: False", and "; Error at " the first error element.
    std::string ToString() const override;
};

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

// A moving node that lands on a node (merge) or a section (split). The conflicting sections are those at
// the moving node that belong to the split section's run; none when not worked out.
template <typename TTarget>
struct MoveOperationHit {
    RoutingNode* MovingNode = nullptr;
    TTarget* Target = nullptr;
    std::optional<std::vector<RoutingSection*>> GroupConflictingSections;

    bool HasGroupConflicting() const { return GroupConflictingSections.has_value(); }
};

class ExtrudeNodeInfo : public NodeDirectionInfo {
public:
    ExtrudeNodeInfo() = default;
    explicit ExtrudeNodeInfo(const math::types::Vector3& delta) : NodeDirectionInfo(delta), Delta(delta) {}

    std::vector<ExtrudeOperationHit<RoutingSection>> SplitSections;
    std::vector<ExtrudeOperationHit<RoutingNode>> MergedNodes;
    std::vector<ExtrudeOperation> NewNodes;
    math::types::Vector3 Delta;

    // Something to do and nothing in the way; CanExtrude and CanMove play no part.
    bool IsValid() const override {
        return !HasErrors() && (!NewNodes.empty() || !MergedNodes.empty() || !SplitSections.empty());
    }
    // The direction text, "; Splits: " and "; Merges: " with their counts.
    std::string ToString() const override;
};

class MoveNodeInfo : public NodeDirectionInfo {
public:
    MoveNodeInfo() = default;
    MoveNodeInfo(const math::types::Vector3& delta, RoutingNode* movingNode)
        : NodeDirectionInfo(delta), Delta(delta), MovingNode(movingNode) {}

    // The sections at the moving node: they change length or direction.
    std::vector<RoutingSection*> DeformedSections;
    std::vector<MoveOperationHit<RoutingSection>> SplitSections;
    std::optional<MoveOperationHit<RoutingNode>> MergedNode;
    math::types::Vector3 Delta;
    RoutingNode* MovingNode = nullptr;

    std::vector<RoutingSection*> AllAffectedSections() const override { return DeformedSections; }
    std::vector<RoutingNode*> AllAffectedNodes() const override { return {MovingNode}; }
    // The direction text, "; Sections: ", "; Splits: " with their counts, "; Merging into " the target.
    std::string ToString() const override;
};

class MoveSectionDirectionInfo : public BaseValidatorInfo {
public:
    MoveSectionDirectionInfo() = default;
    // The direction is stored normalised.
    explicit MoveSectionDirectionInfo(const math::types::Vector3& direction);
    MoveSectionDirectionInfo(const math::types::Vector3& direction,
                             std::vector<RoutingSection*> movingSections,
                             std::vector<RoutingSection*> scalingSections);

    float MaximalDelta = FLT_MAX;
    math::types::Vector3 Direction;
    // Move rigidly with the section.
    std::vector<RoutingSection*> MovingSections;
    // Hang on the moving nodes along the direction: they stretch or shrink.
    std::vector<RoutingSection*> ScalingSections;

    // The distinct nodes of the moving sections, in the order they are met.
    std::vector<RoutingNode*> MovingNodes() const;
    // The scaling sections' nodes that do not move: their fixed ends.
    std::vector<RoutingNode*> ScalingSectionsAnchorNodes() const;

    bool IsValid() const override { return !HasErrors() && !MovingNodes().empty(); }
    // Scaling sections first, then the moving ones, each once.
    std::vector<RoutingSection*> AllAffectedSections() const override;
    std::vector<RoutingNode*> AllAffectedNodes() const override { return MovingNodes(); }
    // "-> (x, y, z): MovingSections = n; Scaling = n; Nodes = n".
    std::string ToString() const override;
};

class MoveSectionInfo : public MoveSectionDirectionInfo {
public:
    // A move along the section itself: nothing moves, so the record is invalid.
    explicit MoveSectionInfo(const math::types::Vector3& delta);
    // Takes the direction record's sections and limit, and keeps the delta within the limit (same way).
    MoveSectionInfo(const math::types::Vector3& delta, const MoveSectionDirectionInfo& direction);

    std::vector<MoveOperationHit<RoutingNode>> ExpectedNodeMerges;
    std::vector<MoveOperationHit<RoutingSection>> ExpectedSectionSplits;
    math::types::Vector3 Delta;

    // The direction text, "; NodeMerges = n; SectionSplits = n".
    std::string ToString() const override;
};

// The check of a whole route. The errors of the base record play no part in it.
class IntegrityInfo : public BaseValidatorInfo {
public:
    std::vector<RoutingNode*> DuplicateNodes;
    std::vector<RoutingSection*> DuplicateSections;
    // Only collected when the container holds more than one node.
    std::vector<RoutingNode*> UnconnectedNodes;

    bool IsValid() const override {
        return DuplicateNodes.empty() && DuplicateSections.empty() && UnconnectedNodes.empty();
    }
    std::vector<RoutingSection*> AllAffectedSections() const override { return DuplicateSections; }
    // The duplicate nodes, then the unconnected ones not already listed.
    std::vector<RoutingNode*> AllAffectedNodes() const override;
    // "OK", or "Failed! " and the lists that are not empty.
    std::string ToString() const override;
    // The listeners (none where an element has none) of the duplicate sections, duplicate nodes and
    // unconnected nodes, in that order.
    virtual std::vector<IRoutingElementListener*> ErrorItems() const;
};

}  // namespace qzr::sketches::routing
