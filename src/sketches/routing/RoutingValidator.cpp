/*
 * Decides which edits a routing container may take and reports what is wrong with its present
 * state. The Is...Allowed methods answer single questions by scanning the container's nodes or
 * sections. EvaluateExtrudeNode combines them with the intersection and overlap searches and the
 * groups analyzer to plan an extrusion as a merge, a split, a new node or a list of blocking
 * elements, without changing the container. CheckIntegrity looks for duplicate and unconnected
 * elements, and keeps the result of a full check for as long as the container's revision stays the
 * same.
 */
#include "sketches/routing/RoutingValidator.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "core/logging/IDebugLogger.h"
#include "sketches/routing/RoutingContainer.h"

namespace qzr::sketches::routing {

namespace {

constexpr float kNodeEpsilon = 0.0001F;

// The limit is on the squared distance, so points count as the same when less than 0.00001 apart,
// ten times closer than kNodeEpsilon.
bool SamePosition(const math::types::Vector3& a, const math::types::Vector3& b) {
    return (a - b).sqrMagnitude() < 1e-10F;
}

// The elements whose interval [lo, hi] on the x axis meets another's, each pair once: a sweep over the
// elements sorted by lo keeps the pairwise test to neighbours.
template <typename T, typename Range, typename Test>
void ForEachCloseOnX(const std::vector<T*>& items, Range range, Test test) {
    std::vector<std::pair<float, T*>> sorted;
    sorted.reserve(items.size());
    for (T* item : items) {
        sorted.emplace_back(range(item).first, item);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // The upper end is widened here, while the callers' ranges already lower the start by the
        // same amount, so pairs that barely miss each other still reach the test, which makes the
        // real decision.
        const float hi = range(sorted[i].second).second + kNodeEpsilon;
        // Starts are sorted, so the first one beyond hi ends the search for this item. With spans
        // 0 to 2, 1 to 3 and 5 to 6, the first is tested against the second (0.9999 <= 2.0001) and
        // stops at the third (4.9999). Items sharing one x are all paired, so a vertical run gains
        // nothing from the sweep.
        for (std::size_t j = i + 1; j < sorted.size() && sorted[j].first <= hi; ++j) {
            test(sorted[i].second, sorted[j].second);
        }
    }
}

}  // namespace

RoutingValidator::RoutingValidator(const RoutingContainer& container, RoutingLimits limits)
    : _container(container), _limits(limits), _groupsAnalyzer(container) {}

RoutingValidator::~RoutingValidator() = default;

bool RoutingValidator::IsCreateNodeAllowed(const math::types::Vector3& position,
                                           const std::optional<math::types::Bounds>& collider) const {
    for (const auto& node : _container.Nodes()) {
        if (ApproximatelyEqual(node->Position(), position, kNodeEpsilon)) {
            return false;
        }
        // Boxes count only when both the new node and the existing one have one; otherwise the
        // position test alone decides.
        if (collider && node->Collider()) {
            math::types::Bounds moved = *collider;
            moved.center = position;
            if (node->Collider()->Intersects(moved)) {
                return false;
            }
        }
    }
    return true;
}

// A node must lose its sections before it can go, as each section reads its positions through its
// end nodes.
bool RoutingValidator::IsDeleteNodeAllowed(const RoutingNode* node) const {
    return node != nullptr && _container.LinkedCount(node) == 0;
}

bool RoutingValidator::IsCreateSectionAllowed(const RoutingNode* fromNode, const RoutingNode* toNode) const {
    if (fromNode == nullptr || toNode == nullptr || fromNode == toNode || !_container.Contains(fromNode) ||
        !_container.Contains(toNode)) {
        return false;
    }
    const math::types::Vector3& a = fromNode->Position();
    const math::types::Vector3& b = toNode->Position();
    // Ends are compared by position and in both directions, so a section between two other nodes
    // at the same places also blocks the new one.
    return std::none_of(_container.Sections().begin(), _container.Sections().end(), [&](const auto& section) {
        const math::types::Vector3& from = section->FromNode()->Position();
        const math::types::Vector3& to = section->ToNode()->Position();
        return (SamePosition(from, a) && SamePosition(to, b)) ||
               (SamePosition(from, b) && SamePosition(to, a));
    });
}

// The section is looked up by its end nodes in their exact direction, so a reversed one does not
// count. The splitting node must already be in the container; whether it lies on the section is
// not checked here.
bool RoutingValidator::IsSplitSectionAllowed(const RoutingSection* orgSection,
                                             const RoutingNode* node) const {
    return orgSection != nullptr && _container.Contains(node) &&
           _container.Find(orgSection->FromNode(), orgSection->ToNode(),
                           SectionCompareMode::ExactDirection) != nullptr;
}

bool RoutingValidator::IsMergeNodeAllowed(const RoutingNode* /*fromNode*/, const RoutingNode* toNode) const {
    return _container.Contains(toNode);
}

RoutingNode* RoutingValidator::FindIntersectNode(const RoutingNode* node,
                                                 const math::types::Vector3& newPosition) const {
    std::optional<math::types::Bounds> moved = node->Collider();
    if (moved) {
        // The box keeps its offset from the node: for a node at (1, 0, 0) with its box centred at
        // (1, 0.5, 0), a move to (3, 0, 0) puts the centre at (3, 0.5, 0).
        moved->center = newPosition + (moved->center - node->Position());
    }
    // The first match in container order wins, even if a later node is nearer.
    for (const auto& each : _container.Nodes()) {
        if (ApproximatelyEqual(each->Position(), newPosition, kNodeEpsilon) ||
            (moved && each->Collider() && each->Collider()->Intersects(*moved))) {
            return each.get();
        }
    }
    return nullptr;
}

std::vector<RoutingSection*> RoutingValidator::FindOverlappingSections(
    const RoutingNode* node, const math::types::Vector3& delta,
    const std::vector<RoutingSection*>* staticSections) const {
    return _container.FindOverlapping(node, delta, true, staticSections);
}

// Same test as the overload above, but limited to the given nodes and returning the first match in
// their order.
RoutingNode* RoutingValidator::FindIntersectNode(const std::vector<RoutingNode*>& nodes,
                                                 const RoutingNode* node,
                                                 const math::types::Vector3& newPosition) const {
    std::optional<math::types::Bounds> moved = node->Collider();
    if (moved) {
        moved->center = newPosition + (moved->center - node->Position());
    }
    for (RoutingNode* each : nodes) {
        if (ApproximatelyEqual(each->Position(), newPosition, kNodeEpsilon) ||
            (moved && each->Collider() && each->Collider()->Intersects(*moved))) {
            return each;
        }
    }
    return nullptr;
}

IntegrityInfo RoutingValidator::CheckIntegrity(bool silently) const {
    return CheckIntegrity(nullptr, silently);
}

IntegrityInfo RoutingValidator::CheckIntegrity(const RoutingContainerChanges* changes, bool silently) const {
    IntegrityInfo info = CreateIntegrityInfo();
    if (changes == nullptr) {
        // The full check is reused while the revision is unchanged, so a change that does not
        // alter Revision() would go unnoticed here. A check of given changes neither reads nor
        // fills this cache.
        if (!_cachedRevision || *_cachedRevision != _container.Revision()) {
            _cached = Compute(_container.Iterator().GetAllComplementary());
            _cachedRevision = _container.Revision();
        }
        info = _cached;
    } else {
        std::vector<RoutingSection*> changed;
        for (const auto& section : changes->ChangedSections()) {
            changed.push_back(section.get());
        }
        info = Compute(changed);
    }
    // This applies to cached results too: each call that is not silent warns again while the
    // container stays invalid.
    if (!silently && !info.IsValid()) {
        core::Logger().LogWarning(" Integrity check: " + info.ToString());
    }
    return info;
}

IntegrityInfo RoutingValidator::Compute(const std::vector<RoutingSection*>& comparedSections) const {
    IntegrityInfo info = CreateIntegrityInfo();
    // Duplicate sections: every section of the container that another of the compared ones overlaps.
    const std::vector<RoutingSection*> all = _container.Iterator().GetAllComplementary();
    // Used for lookup only. The pairs below come from the container, so a changed section that is
    // no longer in it takes no part.
    std::unordered_set<const RoutingSection*> compared(comparedSections.begin(), comparedSections.end());
    std::unordered_set<const RoutingSection*> duplicates;
    const auto span = [](const RoutingSection* section) {
        const float a = section->FromNode()->Position().x;
        const float b = section->ToNode()->Position().x;
        return std::pair{std::min(a, b) - kNodeEpsilon, std::max(a, b)};
    };
    // Overlaps is asked in both directions, each time only if the other section is among the
    // compared ones. When a changed section and an old one overlap each other, the old one is
    // always marked, but the changed one only if the old one was compared too.
    ForEachCloseOnX(all, span, [&](RoutingSection* a, RoutingSection* b) {
        if (compared.contains(b) && a->Overlaps(b)) {
            duplicates.insert(a);
        }
        if (compared.contains(a) && b->Overlaps(a)) {
            duplicates.insert(b);
        }
    });
    // Going through the container's list again gives the result a stable order, which the
    // unordered set lacks.
    for (RoutingSection* section : all) {
        if (duplicates.contains(section)) {
            info.DuplicateSections.push_back(section);
        }
    }
    // Duplicate nodes: positions within 0.0001 of another's.
    std::vector<RoutingNode*> nodes;
    nodes.reserve(_container.Nodes().size());
    for (const auto& node : _container.Nodes()) {
        nodes.push_back(node.get());
    }
    std::unordered_set<const RoutingNode*> duplicateNodes;
    const auto point = [](const RoutingNode* node) {
        return std::pair{node->Position().x - kNodeEpsilon, node->Position().x};
    };
    ForEachCloseOnX(nodes, point, [&](RoutingNode* a, RoutingNode* b) {
        if (a->Overlaps(b)) {
            duplicateNodes.insert(a);
            duplicateNodes.insert(b);
        }
    });
    for (RoutingNode* node : nodes) {
        if (duplicateNodes.contains(node)) {
            info.DuplicateNodes.push_back(node);
        }
        // A lone node is not reported, since the first node of a route has nothing to connect to
        // yet.
        if (nodes.size() > 1 && _container.LinkedCount(node) == 0) {
            info.UnconnectedNodes.push_back(node);
        }
    }
    return info;
}

}  // namespace qzr::sketches::routing

namespace qzr::sketches::routing {

namespace {

using Vector3 = math::types::Vector3;

// Projects the point onto the endless line and accepts it within 0.005. For a line from the origin
// along (2, 0, 0), the point (3, 0.004, 0) projects to (3, 0, 0) and passes. The direction must
// not be zero.
bool IsPointOnLine(const Vector3& lineStart, const Vector3& lineDirection, const Vector3& point) {
    const Vector3 direction = Vector3::Normalize(lineDirection);
    const Vector3 projection = lineStart + direction * Vector3::Dot(point - lineStart, direction);
    return ApproximatelyEqual(point, projection, 0.005F);
}

template <typename TTarget>
ExtrudeOperationHit<TTarget> Hit(const Vector3& position, std::shared_ptr<RoutingGroup> group,
                                 RoutingNode* from, TTarget* target) {
    ExtrudeOperationHit<TTarget> hit;
    hit.Position = position;
    hit.Group = std::move(group);
    hit.FromNode = from;
    hit.Target = target;
    return hit;
}

}  // namespace

// Without leftOut the group is chosen for a plain new node; with it, for a node that splits that
// section.
std::shared_ptr<RoutingGroup> RoutingValidator::GroupForExtrudedNode(const RoutingNode* from,
                                                                     const RoutingSection* leftOut) const {
    const auto linked = _container.GetLinked(from);
    return leftOut == nullptr ? _groupsAnalyzer.GroupForExtrudedNode(from, linked)
                              : _groupsAnalyzer.GroupForSplitSection(from, linked, leftOut);
}

std::shared_ptr<RoutingGroup> RoutingValidator::GroupForExtrudeAndMerge(const RoutingNode* fromNode,
                                                                        const RoutingNode* toNode) const {
    return _groupsAnalyzer.GroupForExtrudeAndMerge(fromNode, _container.GetLinked(fromNode), toNode,
                                                   _container.GetLinked(toNode));
}

// The checks run from the source node outwards and the first that applies settles the outcome: an
// occupied direction, a full node, a node at the target, sections in the way, and last free space.
// An unknown source or a move shorter than the tolerance returns an info with nothing added but
// delta.
ExtrudeNodeInfo RoutingValidator::EvaluateExtrudeNode(RoutingNode* sourceNode, const Vector3& delta) const {
    ExtrudeNodeInfo info(delta);
    if (sourceNode == nullptr || !_container.Contains(sourceNode) ||
        ApproximatelyEqual(delta, Vector3::zero, kNodeEpsilon)) {
        return info;
    }
    const auto linked = _container.GetLinked(sourceNode);
    for (const RoutingSection* section : linked) {
        if (Parallelism(section->GetDirectionRelativeToNode(sourceNode), delta) == 1) {
            info.ErrorElements.push_back(section);
            return info;
        }
    }
    // With a limit of 2, a node in the middle of a straight run is already full (2 >= 2), and the
    // node itself is reported as the obstacle.
    if (static_cast<long long>(linked.size()) >= _limits.MaxSectionsPerNode) {
        info.ErrorElements.push_back(sourceNode);
        return info;
    }
    const Vector3 newPosition = sourceNode->Position() + delta;
    if (RoutingNode* found = FindIntersectNode(sourceNode, newPosition); found != nullptr) {
        // The found node may have matched by its box alone, so it must also lie in line with the
        // move. Extruding from the origin to (1, 0, 0), a node at (0.9, 0, 0) can be merged, while
        // one at (1, 0.1, 0) is 0.1 off the line and becomes an error. It also needs room for one
        // more section and no existing section to the source.
        if (IsPointOnLine(found->Position(), delta, newPosition) &&
            static_cast<long long>(_container.LinkedCount(found)) < _limits.MaxSectionsPerNode &&
            IsCreateSectionAllowed(sourceNode, found)) {
            info.MergedNodes.push_back(
                Hit(newPosition, GroupForExtrudeAndMerge(sourceNode, found), sourceNode, found));
        } else {
            info.ErrorElements.push_back(found);
        }
        return info;
    }
    const auto overlapping = FindOverlappingSections(sourceNode, delta);
    for (RoutingSection* section : overlapping) {
        // The new end must land on the section to split it. Moving from the origin to (1, 0, 0), a
        // section along y at x = 1 is split, but one at x = 0.5 would be crossed, which is an
        // error.
        if (!IsPointOnLine(section->FromNode()->Position(), section->Direction(), newPosition)) {
            info.ErrorElements.push_back(section);
            // Splits gathered from earlier sections are dropped, so a refused extrusion does not
            // also offer a split.
            info.SplitSections.clear();
            return info;
        }
        info.SplitSections.push_back(
            Hit(newPosition, GroupForExtrudedNode(sourceNode, section), sourceNode, section));
    }
    // Each overlapping section has been recorded as a split by now, so no separate new node is
    // planned.
    if (!overlapping.empty()) {
        return info;
    }
    info.NewNodes.push_back({newPosition, GroupForExtrudedNode(sourceNode), sourceNode});
    return info;
}

}  // namespace qzr::sketches::routing
