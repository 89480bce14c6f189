/*
 * Chooses the run a new section joins by counting how often each group occurs among the sections
 * at a node. A group counted once ends there and can be continued; one counted twice passes
 * through, and another section would make it branch. The merge lookups also walk along each
 * candidate run and pass over one that already links both nodes, since joining it would close a
 * loop. Callers hand in the sections at the node, and a null result means no run qualifies.
 */
#include "sketches/routing/RoutingGroupsAnalyzer.h"

#include <algorithm>
#include <unordered_map>

#include "sketches/routing/RoutingContainer.h"

namespace qzr::sketches::routing {

namespace {

// The shared handle of a group, from one of the sections that belong to it.
std::shared_ptr<RoutingGroup> SharedGroup(const RoutingGroup* group,
                                          const std::vector<RoutingSection*>& sections) {
    // The raw group pointers come from these same sections, so the shared pointer is copied from a
    // section that already holds one instead of a second owner being made from the raw pointer.
    for (const RoutingSection* section : sections) {
        if (section->Group() == group) {
            return section->GroupShared();
        }
    }
    return nullptr;
}

}  // namespace

std::vector<RoutingGroup*> RoutingGroupsAnalyzer::RunEnds(const std::vector<RoutingSection*>& sections) {
    std::vector<RoutingGroup*> order;
    std::unordered_map<const RoutingGroup*, int> counts;
    for (const RoutingSection* section : sections) {
        RoutingGroup* group = section->Group();
        // The post-increment is zero only at the first sighting, so a group enters the order once.
        // Groups A, B, A give the order A, B with counts 2 and 1, and the erase below leaves B.
        if (group != nullptr && counts[group]++ == 0) {
            order.push_back(group);
        }
    }
    std::erase_if(order, [&counts](const RoutingGroup* group) { return counts[group] != 1; });
    return order;
}

std::shared_ptr<RoutingGroup> RoutingGroupsAnalyzer::FindPossibleMergeGroup(
    const RoutingNode* fromNode, const std::vector<RoutingSection*>& sections,
    const RoutingNode* toNode) const {
    for (const RoutingGroup* group : RunEnds(sections)) {
        // The walk follows sections of this group only. When the from-node has none of them the
        // result is empty, and the group counts as not joined.
        const auto run = _container.GetLinkedRecursively(
            fromNode, [group](const RoutingSection& section) { return section.Group() == group; });
        const bool joined = std::any_of(run.begin(), run.end(), [toNode](const RoutingSection* section) {
            return section->Contains(toNode);
        });
        if (!joined) {
            return SharedGroup(group, sections);
        }
    }
    return nullptr;
}

std::shared_ptr<RoutingGroup> RoutingGroupsAnalyzer::GroupForExtrudeAndMerge(
    const RoutingNode* fromNode, const std::vector<RoutingSection*>& fromSections, const RoutingNode* toNode,
    const std::vector<RoutingSection*>& toSections) const {
    if (auto group = FindPossibleMergeGroup(fromNode, fromSections, toNode)) {
        return group;
    }
    // The walk still starts at the from-node, so a run that ends at both nodes and links them is
    // passed over here as well.
    return FindPossibleMergeGroup(fromNode, toSections, toNode);
}

std::shared_ptr<RoutingGroup> RoutingGroupsAnalyzer::GroupForExtrudedNode(
    const RoutingNode* /*fromNode*/, const std::vector<RoutingSection*>& fromSections) const {
    const RoutingGroup* best = nullptr;
    for (const RoutingGroup* group : RunEnds(fromSections)) {
        // The strict comparison keeps the earlier run on a tie.
        if (best == nullptr || group->Sections().size() > best->Sections().size()) {
            best = group;
        }
    }
    return best == nullptr ? nullptr : SharedGroup(best, fromSections);
}

std::shared_ptr<RoutingGroup> RoutingGroupsAnalyzer::GroupForSplitSection(
    const RoutingNode* fromNode, const std::vector<RoutingSection*>& fromSections,
    const RoutingSection* splitSection) const {
    // Without a split section this is null, which filters out just the sections that have no
    // group; RunEnds ignores those anyway.
    const RoutingGroup* splitGroup = splitSection != nullptr ? splitSection->Group() : nullptr;
    std::vector<RoutingSection*> others;
    std::copy_if(fromSections.begin(), fromSections.end(), std::back_inserter(others),
                 [splitGroup](const RoutingSection* section) { return section->Group() != splitGroup; });
    return GroupForExtrudedNode(fromNode, others);
}

std::vector<RoutingSection*> RoutingGroupsAnalyzer::GroupForMoveNodeSplits(
    const RoutingNode* node, const RoutingSection* hitSection) const {
    if (hitSection == nullptr) {
        return {};
    }
    const RoutingGroup* group = hitSection->Group();
    return _container.GetLinked(node,
                                [group](const RoutingSection& section) { return section.Group() == group; });
}

}  // namespace qzr::sketches::routing
