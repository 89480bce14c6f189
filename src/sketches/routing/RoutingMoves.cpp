// Node and section moves: what the validator plans and how the container carries it out.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/logging/IDebugLogger.h"
#include "sketches/routing/ContainerUtils.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/routing/RoutingValidator.h"

namespace qzr::sketches::routing {

namespace {

using Vector3 = math::types::Vector3;

// Largest gap at which a node still counts as meeting the section or node it is to split or merge
// with.
constexpr float kEpsilonPosition = 0.005F;
constexpr float kZeroEpsilon = 0.0001F;
constexpr float kAxisEpsilon = 0.01F;

std::string Text(const Vector3& v) {
    return v.ToString("F1");
}

// The point's projection on the line through start along direction.
Vector3 ProjectOnLine(const Vector3& start, const Vector3& direction, const Vector3& point) {
    // This is the squared length, so dividing the dot product by it gives the fraction along
    // direction, which need not be normalised. With start (0, 0, 0), direction (2, 0, 0) and point
    // (1, 1, 0) that is 2 / 4 = 0.5, hence (1, 0, 0). The fraction is not limited to 0..1, so the
    // result may lie beyond the section's ends.
    const float length = direction.sqrMagnitude();
    // A zero direction defines no line; returning start avoids a division by zero.
    if (length <= 0.0F) {
        return start;
    }
    return start + direction * (Vector3::Dot(point - start, direction) / length);
}

Vector3 Clamped(const Vector3& delta, float maximalDelta) {
    return delta.magnitude() > maximalDelta ? Vector3::Normalize(delta) * maximalDelta : delta;
}

}  // namespace

// Compares the direction with each linked section as seen from the node: 1 means the section
// leaves the same way, 0 that it runs across.
NodeDirectionInfo RoutingValidator::EvaluateMoveNodeDirection(const RoutingNode* node,
                                                              const Vector3& direction) const {
    NodeDirectionInfo info(direction);
    const auto linked = _container.GetLinked(node);
    bool sameWay = false;
    bool across = false;
    for (const RoutingSection* section : linked) {
        const int parallelism = Parallelism(section->GetDirectionRelativeToNode(node), direction);
        sameWay = sameWay || parallelism == 1;
        across = across || parallelism == 0;
    }
    // A section that already leaves this way blocks an extrusion, and so does a full node: with a
    // limit of 4, a node with 4 sections gives 4 < 4, which is false.
    info.CanExtrude = !sameWay && static_cast<long long>(linked.size()) < _limits.MaxSectionsPerNode;
    // Sliding along its own sections keeps them straight, but a step across tilts the section it
    // crosses, so that needs support for diagonals.
    info.CanMove = across ? _limits.SupportsDiagonalSections : true;
    return info;
}

std::vector<NodeDirectionInfo> RoutingValidator::GetAllowedMoveDirections(const RoutingNode* node) const {
    std::vector<NodeDirectionInfo> allowed;
    for (const Vector3& direction : All6Directions()) {
        NodeDirectionInfo info = EvaluateMoveNodeDirection(node, direction);
        if (info.IsValid()) {
            allowed.push_back(std::move(info));
        }
    }
    return allowed;
}

// Plans the move without changing the container; MoveNode carries the plan out. A node that is
// null or not in the container gets a plan with no sections, merge or splits.
MoveNodeInfo RoutingValidator::EvaluateMoveNode(RoutingNode* node, const Vector3& requested) const {
    const NodeDirectionInfo direction = EvaluateMoveNodeDirection(node, requested);
    // The request is shortened before anything is tested, so every check below and the later move
    // use the same delta.
    const Vector3 delta = Clamped(requested, direction.MaximalDelta);
    MoveNodeInfo info(delta, node);
    info.MaximalDelta = direction.MaximalDelta;
    info.CanExtrude = direction.CanExtrude;
    if (node == nullptr || !_container.Contains(node)) {
        return info;
    }
    info.DeformedSections = _container.GetLinked(node);
    // The node's own sections follow it and touch it at any position, so they are kept out of the
    // overlap search.
    const std::unordered_set<const RoutingSection*> deformed(info.DeformedSections.begin(),
                                                             info.DeformedSections.end());
    const Vector3 newPosition = node->Position() + delta;

    RoutingNode* found = FindIntersectNode(node, newPosition);
    if (found == nullptr || found == node) {
        const std::vector<RoutingSection*> staticSections =
            _container.Iterator().GetAllComplementary(&deformed);
        for (RoutingSection* section : FindOverlappingSections(node, delta, &staticSections)) {
            // A split needs the node to end on the section's line. In a route with A(0, 0, 0) -
            // B(2, 0, 0), moving C from (1, 1, 0) by (0, -1, 0) ends at (1, 0, 0), which is its
            // own projection on A - B; a move by (0, -1.5, 0) would end 0.5 away from it and make
            // A - B an error if it overlaps.
            const Vector3 projection =
                ProjectOnLine(section->FromNode()->Position(), section->Direction(), newPosition);
            if (ApproximatelyEqual(newPosition, projection, kEpsilonPosition) &&
                IsSplitSectionAllowed(section, node)) {
                info.SplitSections.push_back(
                    {node, section, _groupsAnalyzer.GroupForMoveNodeSplits(node, section)});
            } else {
                info.ErrorElements.push_back(section);
            }
        }
    } else {
        // The target is measured against the line of the move, not against the new position, so a
        // node a little short of the end or beyond it can still be merged.
        const Vector3 projection = ProjectOnLine(node->Position(), delta, found->Position());
        if (ApproximatelyEqual(found->Position(), projection, kEpsilonPosition) &&
            IsMergeNodeAllowed(node, found)) {
            info.MergedNode = MoveOperationHit<RoutingNode>{node, found, std::nullopt};
        } else if (!_limits.AllowNodeIntersect) {
            info.ErrorElements.push_back(found);
        }
    }
    // Without diagonals, every deformed section must still run along an axis afterwards. If B(1,
    // 0, 0) moves by (0, 1, 0), its run from A(0, 0, 0) becomes (1, 1, 0) and that section is an
    // error. A run of zero length has no direction to judge and is let through.
    if (!_limits.SupportsDiagonalSections) {
        for (RoutingSection* section : info.DeformedSections) {
            const RoutingNode* other = section->GetComplementaryNode(node);
            const Vector3 run = newPosition - other->Position();
            if (!ApproximatelyEqual(run, Vector3::zero, kZeroEpsilon) &&
                !IsCollinearToCoordinateSystem(run, kAxisEpsilon)) {
                info.ErrorElements.push_back(section);
            }
        }
    }
    // Decided last, as each of the checks above can add errors.
    info.CanMove = !info.HasErrors();
    return info;
}

// Finds what must move along when a section is pushed sideways. A direction that is not across the
// section gives a result without sections.
MoveSectionDirectionInfo RoutingValidator::EvaluateMoveSectionDirection(const RoutingSection* section,
                                                                        const Vector3& direction) const {
    if (section == nullptr || !_container.Contains(section) ||
        Parallelism(section->Direction(), direction) != 0) {
        return MoveSectionDirectionInfo(direction);
    }
    const auto across = [&direction](const RoutingSection& each) {
        return Parallelism(each.Direction(), direction) == 0;
    };
    // Sections across the direction that hang together must shift as one to stay straight, while
    // those along it can stretch. With A - B along x, B - C up and C - D along x, pushing A - B up
    // moves A - B and scales B - C; if B - C ran along x too, it would move as well.
    std::vector<RoutingSection*> moving = _container.GetLinkedRecursively(section->FromNode(), across);
    std::vector<RoutingSection*> scaling;
    std::unordered_set<const RoutingSection*> seen;
    for (const RoutingNode* node : GetAllNodes(moving)) {
        for (RoutingSection* each : _container.GetLinked(node)) {
            // A section with both ends among the moving nodes is met twice, and the set keeps it
            // once.
            if (!across(*each) && seen.insert(each).second) {
                scaling.push_back(each);
            }
        }
    }
    return MoveSectionDirectionInfo(direction, std::move(moving), std::move(scaling));
}

std::vector<MoveSectionDirectionInfo> RoutingValidator::GetAllowedMoveDirections(
    const RoutingSection* section) const {
    std::vector<MoveSectionDirectionInfo> allowed;
    if (section == nullptr) {
        return allowed;
    }
    for (const Vector3& direction : section->PossibleMoveDirections()) {
        MoveSectionDirectionInfo info = EvaluateMoveSectionDirection(section, direction);
        if (info.IsValid()) {
            allowed.push_back(std::move(info));
        }
    }
    return allowed;
}

// Plans a section move node by node and stops at the first obstacle, so an invalid plan names one
// error element and may hold merges or splits found before it.
MoveSectionInfo RoutingValidator::EvaluateMoveSection(const RoutingSection* section,
                                                      const Vector3& delta) const {
    MoveSectionInfo info(delta, EvaluateMoveSectionDirection(section, delta));
    const std::vector<RoutingNode*> movingNodes = info.MovingNodes();
    if (movingNodes.empty()) {
        return info;
    }
    const std::unordered_set<const RoutingNode*> moving(movingNodes.begin(), movingNodes.end());
    std::unordered_set<const RoutingSection*> affected;
    for (RoutingSection* each : info.AllAffectedSections()) {
        affected.insert(each);
    }
    const std::vector<RoutingSection*> staticSections = _container.Iterator().GetAllComplementary(&affected);
    std::vector<RoutingNode*> otherNodes;
    otherNodes.reserve(_container.Nodes().size());
    // Moving nodes keep their distances to one another, so collisions are looked for among the
    // remaining nodes.
    for (const auto& each : _container.Nodes()) {
        if (!moving.contains(each.get())) {
            otherNodes.push_back(each.get());
        }
    }
    for (RoutingNode* node : movingNodes) {
        const Vector3 newPosition = node->Position() + info.Delta;
        if (RoutingNode* found = FindIntersectNode(otherNodes, node, newPosition); found != nullptr) {
            // Stricter than for a single node: the target must lie at the new position itself,
            // because all moving nodes share one delta and none can be shifted on its own to reach
            // it.
            if (IsMergeNodeAllowed(found, node) &&
                ApproximatelyEqual(found->Position(), newPosition, kEpsilonPosition)) {
                info.ExpectedNodeMerges.push_back({node, found, std::nullopt});
                continue;
            }
            if (!_limits.AllowNodeIntersect) {
                info.ErrorElements.push_back(found);
                return info;
            }
            // A tolerated node crossing ends the checks for this node; its section overlaps are
            // not examined.
            continue;
        }
        for (RoutingSection* each : FindOverlappingSections(node, info.Delta, &staticSections)) {
            const Vector3 projection =
                ProjectOnLine(each->FromNode()->Position(), each->Direction(), newPosition);
            const bool splitAllowed = IsSplitSectionAllowed(each, node);
            if (splitAllowed && ApproximatelyEqual(newPosition, projection, kEpsilonPosition)) {
                info.ExpectedSectionSplits.push_back({node, each, std::nullopt});
                continue;
            }
            if (splitAllowed) {
                core::Logger().Log("<color=orange><b>Splitting not allowed</b></color>: " + node->ToString() +
                                   " (" + Text(newPosition) + ") -> " + each->ToString() +
                                   " || Projection = " + Text(projection));
            }
            info.ErrorElements.push_back(each);
            return info;
        }
    }
    return info;
}

// Plans first and applies after, so an invalid plan returns empty changes and leaves the container
// as it was. A merge replaces the plain move and its splits.
RoutingContainerChanges RoutingContainer::MoveNode(RoutingNode* node, const Vector3& delta) {
    const MoveNodeInfo plan = _validator->EvaluateMoveNode(node, delta);
    RoutingContainerChanges changes;
    if (!plan.IsValid()) {
        return changes;
    }
    if (plan.MergedNode) {
        return MergeNodes(node, plan.MergedNode->Target, std::move(changes));
    }
    // Shared pointers are taken before the splits alter the container, so the node and its
    // sections can still be reported afterwards.
    const std::shared_ptr<RoutingNode> moving = Shared(node);
    std::vector<std::shared_ptr<RoutingSection>> deformed;
    for (RoutingSection* section : plan.DeformedSections) {
        deformed.push_back(Shared(section));
    }
    // The node has to be in its new place before the splits, since SplitSection is given the node
    // but no position.
    moving->SetPosition(moving->Position() + plan.Delta);
    changes.AddChanged(moving);
    for (const auto& split : plan.SplitSections) {
        changes = SplitSection(split.Target, node, std::move(changes));
        // Each section in conflict gets a new group of its own, so they no longer share one with
        // each other.
        if (split.HasGroupConflicting()) {
            for (RoutingSection* section : *split.GroupConflictingSections) {
                auto group = CreateGroup();
                section->SetGroup(group);
                changes.AddNew(group);
            }
        }
    }
    for (const auto& section : deformed) {
        changes.AddChanged(section);
    }
    return changes;
}

// Shifts all moving nodes first, then merges, then splits, so both later steps work on final
// positions.
RoutingContainerChanges RoutingContainer::MoveSection(RoutingSection* section, const Vector3& delta) {
    const MoveSectionInfo plan = _validator->EvaluateMoveSection(section, delta);
    RoutingContainerChanges changes;
    if (!plan.IsValid()) {
        return changes;
    }
    for (RoutingNode* node : plan.MovingNodes()) {
        const std::shared_ptr<RoutingNode> moving = Shared(node);
        moving->SetPosition(moving->Position() + plan.Delta);
        changes.AddChanged(moving);
        for (RoutingSection* linked : GetLinked(node)) {
            changes.AddChanged(Shared(linked));
        }
    }
    for (const auto& merge : plan.ExpectedNodeMerges) {
        // The text is put together before the merge, which may remove the moving node.
        const std::string text = merge.MovingNode->ToString() + " -> " + merge.Target->ToString();
        changes = MergeNodes(merge.MovingNode, merge.Target, std::move(changes));
        core::Logger().Log("<color=green><b>Merging nodes</b></color>: " + text);
    }
    for (const auto& split : plan.ExpectedSectionSplits) {
        const std::string text = split.MovingNode->ToString() + " -> " + split.Target->ToString();
        changes = SplitSection(split.Target, split.MovingNode, std::move(changes));
        core::Logger().Log("<color=green><b>Splitting</b></color>: " + text);
    }
    return changes;
}

}  // namespace qzr::sketches::routing
