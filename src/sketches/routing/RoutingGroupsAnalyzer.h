#pragma once

// Keeps each run (group) an unbranched chain without loops: at a node a run has two sections (it passes
// through) or one (it ends there). Answers which run a new section joins when a node is extruded, and which
// sections at a moving node would make a split run branch. It reads the container and changes nothing.

#include <memory>
#include <vector>

namespace qzr::sketches::routing {

class RoutingContainer;
class RoutingGroup;
class RoutingNode;
class RoutingSection;

class RoutingGroupsAnalyzer {
public:
    explicit RoutingGroupsAnalyzer(const RoutingContainer& container) : _container(container) {}

    // The groups that own exactly one of the sections, in the order each group first occurs.
    static std::vector<RoutingGroup*> RunEnds(const std::vector<RoutingSection*>& sections);

    // The run for a new section joining two nodes: a run ending at the from-node that does not join the
    // two already, else such a run ending at the to-node; none starts a new run.
    std::shared_ptr<RoutingGroup> GroupForExtrudeAndMerge(
        const RoutingNode* fromNode, const std::vector<RoutingSection*>& fromSections,
        const RoutingNode* toNode, const std::vector<RoutingSection*>& toSections) const;
    // The first run ending among the sections through which the two nodes are not yet joined.
    std::shared_ptr<RoutingGroup> FindPossibleMergeGroup(const RoutingNode* fromNode,
                                                         const std::vector<RoutingSection*>& sections,
                                                         const RoutingNode* toNode) const;
    // The longest run ending at the node continues (on a tie, the one listed first); none without one.
    std::shared_ptr<RoutingGroup> GroupForExtrudedNode(
        const RoutingNode* fromNode, const std::vector<RoutingSection*>& fromSections) const;
    // As an extrusion into free space, leaving out the split section's own run.
    std::shared_ptr<RoutingGroup> GroupForSplitSection(const RoutingNode* fromNode,
                                                       const std::vector<RoutingSection*>& fromSections,
                                                       const RoutingSection* splitSection) const;
    // The sections at the node that belong to the hit section's run, in link order (maybe none).
    std::vector<RoutingSection*> GroupForMoveNodeSplits(const RoutingNode* node,
                                                        const RoutingSection* hitSection) const;

private:
    const RoutingContainer& _container;
};

}  // namespace qzr::sketches::routing
