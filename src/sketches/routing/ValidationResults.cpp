/*
 * Derives node lists, section lists and texts from what a validation record holds. Nothing is
 * stored between calls, so each answer reflects the lists as they are at that moment. Where lists
 * are combined without repeats, elements are told apart by pointer and keep the order in which
 * they are first met. The texts of derived records extend the text of their base.
 */
#include "sketches/routing/ValidationResults.h"

#include <algorithm>
#include <unordered_set>

#include "sketches/routing/RoutingElement.h"

namespace qzr::sketches::routing {

namespace {

std::string Text(const math::types::Vector3& v) {
    return v.ToString("F1");
}

// A string literal passed here would convert to bool and read "True", so only wrap real flags.
std::string Text(bool value) {
    return value ? "True" : "False";
}

// The title brings the opening brace and the closing one is added here. Every item is followed by
// a separator, the last too: A and B give "{A; B; }". Items must not be null.
template <typename T>
void AppendList(std::string& text, const char* title, const std::vector<T*>& items) {
    if (items.empty()) {
        return;
    }
    text += title;
    for (const T* item : items) {
        text += item->ToString() + "; ";
    }
    text += "}\n";
}

// Skips null and whatever is already in `seen`. The caller owns the set, so it can span several
// lists or be filled beforehand to keep elements out.
template <typename T>
void AddOnce(std::vector<T*>& list, std::unordered_set<const T*>& seen, T* item) {
    if (item != nullptr && seen.insert(item).second) {
        list.push_back(item);
    }
}

}  // namespace

std::string NodeDirectionInfo::ToString() const {
    std::string text =
        "-> " + Text(Direction) + "; Extrude: " + Text(CanExtrude) + "; Move: " + Text(CanMove);
    if (HasErrors()) {
        text += "; Error at " + ErrorElements.front()->ToString();
    }
    return text;
}

// New nodes are not counted, so an extrusion into free space reads "Splits: 0; Merges: 0" and can
// still be valid.
std::string ExtrudeNodeInfo::ToString() const {
    return NodeDirectionInfo::ToString() + "; Splits: " + std::to_string(SplitSections.size()) +
           "; Merges: " + std::to_string(MergedNodes.size());
}

std::string MoveNodeInfo::ToString() const {
    std::string text = NodeDirectionInfo::ToString() +
                       "; Sections: " + std::to_string(DeformedSections.size()) +
                       "; Splits: " + std::to_string(SplitSections.size());
    // Two checks, since a merge record may be present while its target is still null.
    if (MergedNode && MergedNode->Target != nullptr) {
        text += "; Merging into " + MergedNode->Target->ToString();
    }
    return text;
}

// Normalising drops the length: (0, 0, 2) is stored as (0, 0, 1). Whoever needs the distance has
// to keep it separately, as `MoveSectionInfo` does in `Delta`.
MoveSectionDirectionInfo::MoveSectionDirectionInfo(const math::types::Vector3& direction)
    : Direction(math::types::Vector3::Normalize(direction)) {}

MoveSectionDirectionInfo::MoveSectionDirectionInfo(const math::types::Vector3& direction,
                                                   std::vector<RoutingSection*> movingSections,
                                                   std::vector<RoutingSection*> scalingSections)
    : Direction(math::types::Vector3::Normalize(direction)),
      MovingSections(std::move(movingSections)),
      ScalingSections(std::move(scalingSections)) {}

// Sections in a run share nodes, so A-B and B-C give A, B, C rather than B twice.
std::vector<RoutingNode*> MoveSectionDirectionInfo::MovingNodes() const {
    std::vector<RoutingNode*> nodes;
    std::unordered_set<const RoutingNode*> seen;
    for (const RoutingSection* section : MovingSections) {
        AddOnce(nodes, seen, section->FromNode());
        AddOnce(nodes, seen, section->ToNode());
    }
    return nodes;
}

std::vector<RoutingNode*> MoveSectionDirectionInfo::ScalingSectionsAnchorNodes() const {
    const std::vector<RoutingNode*> moving = MovingNodes();
    // Starting from the moving nodes leaves only the fixed ends. With B-C moving and A-B and C-D
    // scaling, the anchors are A and D; a scaling section whose ends both move adds none.
    std::unordered_set<const RoutingNode*> seen(moving.begin(), moving.end());
    std::vector<RoutingNode*> anchors;
    for (const RoutingSection* section : ScalingSections) {
        AddOnce(anchors, seen, section->FromNode());
        AddOnce(anchors, seen, section->ToNode());
    }
    return anchors;
}

std::vector<RoutingSection*> MoveSectionDirectionInfo::AllAffectedSections() const {
    std::vector<RoutingSection*> sections;
    std::unordered_set<const RoutingSection*> seen;
    // A section found in both lists keeps its place among the scaling ones.
    for (const auto* list : {&ScalingSections, &MovingSections}) {
        for (RoutingSection* section : *list) {
            AddOnce(sections, seen, section);
        }
    }
    return sections;
}

std::string MoveSectionDirectionInfo::ToString() const {
    return "-> " + Text(Direction) + ": MovingSections = " + std::to_string(MovingSections.size()) +
           "; Scaling = " + std::to_string(ScalingSections.size()) +
           "; Nodes = " + std::to_string(MovingNodes().size());
}

// The base stores the unit direction, while `Delta` keeps the full displacement.
MoveSectionInfo::MoveSectionInfo(const math::types::Vector3& delta)
    : MoveSectionDirectionInfo(delta), Delta(delta) {}

// The direction comes from the record, not from the delta. Errors of that record are not copied.
MoveSectionInfo::MoveSectionInfo(const math::types::Vector3& delta, const MoveSectionDirectionInfo& direction)
    : MoveSectionDirectionInfo(direction.Direction, direction.MovingSections, direction.ScalingSections),
      Delta(delta) {
    // Must come before the comparison: until then the limit is the default largest float, and no
    // delta would be shortened.
    MaximalDelta = direction.MaximalDelta;
    if (delta.magnitude() > MaximalDelta) {
        // A delta of (3, 0, 0) with a limit of 2 becomes (2, 0, 0). A delta exactly at the limit
        // stays as it is.
        Delta = math::types::Vector3::Normalize(delta) * MaximalDelta;
    }
}

std::string MoveSectionInfo::ToString() const {
    return MoveSectionDirectionInfo::ToString() +
           "; NodeMerges = " + std::to_string(ExpectedNodeMerges.size()) +
           "; SectionSplits = " + std::to_string(ExpectedSectionSplits.size());
}

// A node can be both duplicate and unconnected; it is then listed once, among the duplicates.
std::vector<RoutingNode*> IntegrityInfo::AllAffectedNodes() const {
    std::vector<RoutingNode*> nodes;
    std::unordered_set<const RoutingNode*> seen;
    for (const auto* list : {&DuplicateNodes, &UnconnectedNodes}) {
        for (RoutingNode* node : *list) {
            AddOnce(nodes, seen, node);
        }
    }
    return nodes;
}

std::string IntegrityInfo::ToString() const {
    if (IsValid()) {
        return "OK";
    }
    // Each list that is not empty ends with a line break, so the text can span up to three lines.
    std::string text = "Failed! ";
    AppendList(text, "Duplicate nodes: {", DuplicateNodes);
    AppendList(text, "Bounds overlapped sections: {", DuplicateSections);
    AppendList(text, "Unconnected nodes: {", UnconnectedNodes);
    return text;
}

// Unlike `AllAffectedNodes`, this does not remove repeats: a node in both lists contributes its
// listener twice. Null listeners are kept as entries, so the result has one entry per listed
// element and callers must expect null.
std::vector<IRoutingElementListener*> IntegrityInfo::ErrorItems() const {
    std::vector<IRoutingElementListener*> items;
    for (const RoutingSection* section : DuplicateSections) {
        items.push_back(section->Listener());
    }
    for (const auto* list : {&DuplicateNodes, &UnconnectedNodes}) {
        for (const RoutingNode* node : *list) {
            items.push_back(node->Listener());
        }
    }
    return items;
}

}  // namespace qzr::sketches::routing
