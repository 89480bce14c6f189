/*
 * Decides which edits to a pipe network are allowed and how far nodes and sections may move, on
 * top of the general routing checks. Each question about a node is answered by a strategy picked
 * by node type: automatic nodes adapt their type to the pipes attached, while the registered types
 * follow stricter rules. The strategies call back into the validator for linked pipes, shortest
 * lengths and flexibility. Most checks reduce the pipes at a node to directions pointing away from
 * it and compare those. The integrity check recomputes node properties first and then judges
 * lengths and directions, and the preview container builds the temporary picture of a move or
 * merge.
 */
#include "sketches/piping/PipingValidator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/logging/IDebugLogger.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/piping/PipingSystem.h"
#include "sketches/routing/RoutingContainer.h"

namespace qzr::sketches::piping {

using math::types::Vector3;
using routing::NodeDirectionInfo;
using routing::RoutingNode;
using routing::RoutingSection;

namespace {

// Shared tolerance for coinciding positions and diameters, and also the small margin added to a
// shortest section length.
constexpr float kEpsilon = 0.0001F;

bool NearZero(float value, float epsilon = kEpsilon) {
    return std::fabs(value) < epsilon;
}

bool SameDiameter(float a, float b) {
    return SameSize(a, b);
}

float NodeDiameter(const RoutingNode* node) {
    return PipingNodeHelper::GetNodeDiameter(node, 0);
}

// Without a specification, or for a diameter it does not list, the length is 0, so the flange
// corrections that use it simply drop out.
float FlangeLengthOf(const PipingSpecification* specification, float diameter) {
    const PipingDiameter* entry =
        specification != nullptr ? specification->GetInfoByDiameter(diameter) : nullptr;
    return entry != nullptr ? entry->FlangeLength : 0.0F;
}

// The title has to bring the opening brace, because only the closing one is added here. An empty
// list leaves no trace in the text.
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

// Pipes ahead in the direction shorten the move so that each keeps its shortest length.
void LimitByPipesAhead(const PipingValidator& validator, const RoutingNode* node, const Vector3& direction,
                       NodeDirectionInfo& info, bool& ahead, bool& across, bool& behind) {
    // Parallelism gives 1 for the same direction, -1 for the opposite one and 0 for anything not
    // parallel. The three flags therefore sort the pipes by where they leave the node as seen
    // along the move, and a diagonal pipe counts as across.
    for (const RoutingSection* section : validator.Routes().GetLinked(node)) {
        const Vector3 leaving = section->GetDirectionRelativeToNode(node);
        const int p = Parallelism(direction, leaving);
        if (p == 1) {
            ahead = true;
            const float shortest = validator.GetMinSectionLength(section);
            const float length = leaving.magnitude();
            // A negative shortest length means there is no limit. Otherwise the cap is only ever
            // lowered, so the tightest pipe ahead wins: a 1.0 pipe that needs 0.3 leaves at most
            // 0.7 of movement.
            if (shortest >= 0 && info.MaximalDelta > length - shortest) {
                info.MaximalDelta = length - shortest;
            }
        } else if (p == 0) {
            across = true;
        } else {
            behind = true;
        }
    }
}

}  // namespace

// Pipes across the direction decide most of the result: they make extrusion possible but restrict
// moving. A null node gets the info as constructed for the direction.
NodeDirectionInfo AutoNodeStrategy::EvaluateMoveNodeDirection(const RoutingNode* node,
                                                              const Vector3& direction) const {
    NodeDirectionInfo info(direction);
    if (node == nullptr) {
        return info;
    }
    bool ahead = false;
    bool across = false;
    bool behind = false;
    LimitByPipesAhead(_validator, node, direction, info, ahead, across, behind);
    const auto linked = _validator.Routes().GetLinked(node);
    // A new pipe needs a free slot among three, no pipe already leaving that way, and at least one
    // pipe across. An unconnected node has none across and so cannot be extruded.
    if (linked.size() > 2 || ahead || !across) {
        info.CanExtrude = false;
    } else if (linked.size() == 1 || behind) {
        info.CanExtrude = true;
    } else {
        // Both pipes lie across the direction here. Only if they are in line does a third one form
        // a tee; an elbow in x and y extruded along z would have no straight run, which
        // IsSectionsCorrect refuses.
        info.CanExtrude = Parallelism(linked[0]->Direction(), linked[1]->Direction()) != 0;
    }
    // With no pipe across, the node is free or slides along its own line, so no neighbour sees a
    // changed angle.
    if (!across) {
        info.CanMove = true;
    } else if (linked.size() == 3) {
        info.CanMove = false;
    } else {
        // Pipes parallel to the move just change length. Every other pipe would meet its far node
        // at a new angle, so that node has to be flexible.
        info.CanMove = std::all_of(linked.begin(), linked.end(), [&](const RoutingSection* section) {
            return Parallelism(section->Direction(), direction) != 0 || _validator.IsFlexible(section, node);
        });
    }
    return info;
}

// Expects directions that point away from the node. One is always fine, two may form any angle
// except running the same way, and three need a straight run plus a branch: +x, -x, +y passes,
// while +x, +y, +z fails because no two are opposite. An empty list or more than three is refused.
bool AutoNodeStrategy::IsSectionsCorrect(const std::vector<Vector3>& directions) const {
    switch (directions.size()) {
        case 1:
            return true;
        case 2:
            return Parallelism(directions[0], directions[1]) != 1;
        case 3: {
            bool straightRun = false;
            for (const Vector3& a : directions) {
                for (const Vector3& b : directions) {
                    // The loops also pair each element with itself. Without this skip such a pair
                    // would count as the same direction and refuse every tee.
                    if (a == b) {
                        continue;
                    }
                    const int p = Parallelism(a, b);
                    if (p == 1) {
                        return false;
                    }
                    straightRun = straightRun || p == -1;
                }
            }
            return straightRun;
        }
        default:
            return false;
    }
}

// A free node can go. With two pipes in line the neighbours keep the direction they already
// connect along; at a bend a direct connection would have a new angle, so both neighbours must be
// flexible. One pipe or three block deletion.
bool AutoNodeStrategy::IsDeleteNodeAllowed(const RoutingNode* node) const {
    if (node == nullptr) {
        return false;
    }
    const auto linked = _validator.Routes().GetLinked(node);
    switch (linked.size()) {
        case 0:
            return true;
        case 2:
            return Parallelism(linked[0]->Direction(), linked[1]->Direction()) != 0 ||
                   (_validator.IsFlexible(linked[0], node) && _validator.IsFlexible(linked[1], node));
        default:
            return false;
    }
}

NodeDirectionInfo SpecialNodeStrategy::EvaluateMoveNodeDirection(const RoutingNode* node,
                                                                 const Vector3& direction) const {
    NodeDirectionInfo info(direction);
    if (node == nullptr) {
        return info;
    }
    // The local x axis turned by the node's orientation is the line on which this kind of node
    // connects.
    const Vector3 axis = node->Orientation() * Vector3(1, 0, 0);
    bool ahead = false;
    bool across = false;
    bool behind = false;
    LimitByPipesAhead(_validator, node, direction, info, ahead, across, behind);
    const bool alongAxis = Parallelism(axis, direction) != 0;
    // Extrusion works only from an end of the axis that has no pipe yet. Once connected, the node
    // can only slide along the axis; unconnected, it moves anywhere.
    info.CanExtrude = !ahead && alongAxis;
    info.CanMove = _validator.Routes().LinkedCount(node) == 0 || alongAxis;
    return info;
}

// Zero or one direction passes, and two must be exactly opposite. The directions are compared with
// each other only, not with the node's orientation.
bool SpecialNodeStrategy::IsSectionsCorrect(const std::vector<Vector3>& directions) const {
    if (directions.size() > 2) {
        return false;
    }
    return directions.size() < 2 || Parallelism(directions[0], directions[1]) == -1;
}

// Either no pipe or both may be attached; with a single pipe the node stays.
bool SpecialNodeStrategy::IsDeleteNodeAllowed(const RoutingNode* node) const {
    if (node == nullptr) {
        return false;
    }
    const std::size_t count = _validator.Routes().LinkedCount(node);
    return count == 0 || count == 2;
}

// Only a reducer whose two sides have the same diameter may go, because otherwise it is what joins
// two different sizes. The comparison is exact, and a node without reducer properties is refused.
bool ReducerNodeStrategy::IsDeleteNodeAllowed(const RoutingNode* node) const {
    const auto* reducer =
        dynamic_cast<const ReducerNodeProperties*>(PipingNodeHelper::GetCurrentNodeProperties(node));
    return reducer != nullptr && reducer->Diameter() == reducer->Diameter2();
}

// The two piping lists are added only when the result is invalid; a valid one returns the base
// text alone.
std::string PipingIntegrityInfo::ToString() const {
    std::string text = IntegrityInfo::ToString();
    if (IsValid()) {
        return text;
    }
    AppendList(text, "Negative sections: {", NegativeSections);
    AppendList(text, "Error nodes: {", ErrorNodes);
    return text;
}

// Base items come first, then error nodes, then sections that are too short. An element recorded
// in more than one list appears more than once.
std::vector<routing::IRoutingElementListener*> PipingIntegrityInfo::ErrorItems() const {
    auto items = IntegrityInfo::ErrorItems();
    for (const RoutingNode* node : ErrorNodes) {
        items.push_back(node->Listener());
    }
    for (const RoutingSection* section : NegativeSections) {
        items.push_back(section->Listener());
    }
    return items;
}

PipingValidator::PipingValidator(const routing::RoutingContainer& container,
                                 std::shared_ptr<const PipingSpecification> specification,
                                 const PipingStrategy& strategy)
    : RoutingValidator(container, routing::RoutingLimits{.MaxSectionsPerNode = 3,
                                                         .SupportsDiagonalSections = true,
                                                         .AllowNodeIntersect = true}),
      _specification(std::move(specification)),
      _strategy(strategy),
      _defaultStrategy(*this) {
    // These types get their own rules; a type that is not registered falls back to the default
    // strategy in GetNodeStrategy. A new node type with fixed connections therefore needs an entry
    // here, or it is treated like an automatic node.
    _strategies.emplace(PipingNodeType::Valve, std::make_unique<SpecialNodeStrategy>(*this));
    _strategies.emplace(PipingNodeType::Reducer, std::make_unique<ReducerNodeStrategy>(*this));
    _strategies.emplace(PipingNodeType::Flange, std::make_unique<SpecialNodeStrategy>(*this));
    _strategies.emplace(PipingNodeType::Filter, std::make_unique<SpecialNodeStrategy>(*this));
    _strategies.emplace(PipingNodeType::ParametricSymbol, std::make_unique<SpecialNodeStrategy>(*this));
}

PipingValidator::~PipingValidator() = default;

float PipingValidator::CurrentDiameter() const {
    return _strategy.CurrentDiameter();
}

const IPipingNodeStrategy& PipingValidator::GetNodeStrategy(PipingNodeType type) const {
    const auto found = _strategies.find(type);
    if (found != _strategies.end()) {
        return *found->second;
    }
    return _defaultStrategy;
}

// Only vectors that point the same way as a listed one are dropped; opposite ones are kept, since
// a straight run counts as two directions. With +x in the list, another +x of any length is
// ignored and -x is added. Vectors of almost no length have no usable direction and are skipped.
void PipingValidator::AddNotParallel(std::vector<Vector3>& list, const Vector3& vector) {
    if (NearZero(vector.magnitude())) {
        return;
    }
    if (std::any_of(list.begin(), list.end(),
                    [&](const Vector3& each) { return Parallelism(each, vector) == 1; })) {
        return;
    }
    list.push_back(vector);
}

// Compares squares, which spares a square root. A distance exactly at the limit counts as near
// enough.
bool PipingValidator::CheckDistance(const Vector3& a, const Vector3& b, float maxDistance) {
    return (a - b).sqrMagnitude() <= maxDistance * maxDistance;
}

float PipingValidator::DistanceToSection(const RoutingSection* section, const Vector3& position) {
    const Vector3 nearest =
        routing::ProjectOnSegment(position, section->FromNode()->Position(), section->ToNode()->Position());
    return (position - nearest).magnitude();
}

// Tells whether the node at the other end of the section tolerates a changed angle. A far node
// without properties counts as rigid.
bool PipingValidator::IsFlexible(const RoutingSection* section, const RoutingNode* node) const {
    const RoutingNode* far = section->GetComplementaryNode(node);
    const INodeProperties* properties = PipingNodeHelper::GetCurrentNodeProperties(far);
    if (properties == nullptr) {
        return false;
    }
    switch (properties->Type()) {
        case PipingNodeType::EndNode:
        case PipingNodeType::Elbow:
        case PipingNodeType::Transit:
            return true;
        case PipingNodeType::TNode: {
            const auto* tee = dynamic_cast<const TNodeProperties*>(properties);
            // Only the branch of a tee may swing; its other two pipes have to stay in line with
            // each other.
            return tee != nullptr && tee->GetSideSection() == section;
        }
        default:
            return false;
    }
}

// Only a node with the current diameter at the same spot blocks creation, so nodes of another size
// may share the position. The collider is not used.
bool PipingValidator::IsCreateNodeAllowed(const Vector3& position,
                                          const std::optional<math::types::Bounds>& /*collider*/) const {
    const float current = CurrentDiameter();
    return std::none_of(Container().Nodes().begin(), Container().Nodes().end(), [&](const auto& node) {
        return routing::ApproximatelyEqual(node->Position(), position, kEpsilon) &&
               NearZero(NodeDiameter(node.get()) - current);
    });
}

bool PipingValidator::IsDeleteNodeAllowed(const RoutingNode* node) const {
    return node != nullptr &&
           GetNodeStrategy(PipingNodeHelper::GetCurrentNodeType(node)).IsDeleteNodeAllowed(node);
}

bool PipingValidator::IsCreateSectionAllowed(const RoutingNode* fromNode, const RoutingNode* toNode) const {
    if (!RoutingValidator::IsCreateSectionAllowed(fromNode, toNode)) {
        return false;
    }
    // Points from the first node to the second. Each end is asked for its diameter on the side
    // facing the other, because a node can have a different size on each side.
    const Vector3 v = toNode->Position() - fromNode->Position();
    const auto* from = dynamic_cast<const PipingNode*>(fromNode);
    const auto* to = dynamic_cast<const PipingNode*>(toNode);
    const float fromDiameter = from != nullptr ? from->GetDiameter(v) : 0.0F;
    const float toDiameter = to != nullptr ? to->GetDiameter(v * -1.0F) : 0.0F;
    if (!SameDiameter(fromDiameter, toDiameter)) {
        return false;
    }
    // Each end is judged as if the new pipe were already attached, seen from that end. A straight
    // joint with +x and -x that gains +y becomes a valid tee, while an elbow with +x and +y that
    // gains +z is refused.
    for (const auto& [node, first] : {std::pair{toNode, v * -1.0F}, std::pair{fromNode, v}}) {
        std::vector<Vector3> directions{first};
        for (const RoutingSection* section : Container().GetLinked(node)) {
            AddNotParallel(directions, section->GetDirectionRelativeToNode(node));
        }
        if (!GetNodeStrategy(PipingNodeHelper::GetCurrentNodeType(node)).IsSectionsCorrect(directions)) {
            return false;
        }
    }
    return true;
}

bool PipingValidator::IsSplitSectionAllowed(const RoutingSection* orgSection, const RoutingNode* node) const {
    if (!RoutingValidator::IsSplitSectionAllowed(orgSection, node)) {
        return false;
    }
    const auto* pipe = dynamic_cast<const PipingSection*>(orgSection);
    if (!SameDiameter(NodeDiameter(node), pipe != nullptr ? pipe->Diameter : 0.0F)) {
        return false;
    }
    // The inserted node sees the two halves of the split pipe leave in opposite directions, and
    // its own pipes come on top. One pipe along +y on a pipe along x gives a tee.
    std::vector<Vector3> directions{orgSection->Direction(), orgSection->Direction() * -1.0F};
    for (const RoutingSection* section : Container().GetLinked(node)) {
        AddNotParallel(directions, section->GetDirectionRelativeToNode(node));
    }
    return GetNodeStrategy(PipingNodeHelper::GetCurrentNodeType(node)).IsSectionsCorrect(directions);
}

bool PipingValidator::IsMergeNodeAllowed(const RoutingNode* fromNode, const RoutingNode* toNode) const {
    if (fromNode == nullptr || !RoutingValidator::IsMergeNodeAllowed(fromNode, toNode) ||
        !SameDiameter(NodeDiameter(fromNode), NodeDiameter(toNode))) {
        return false;
    }
    const PipingNodeType fromType = PipingNodeHelper::GetCurrentNodeType(fromNode);
    const PipingNodeType toType = PipingNodeHelper::GetCurrentNodeType(toNode);
    const bool fromAuto = PipingNodeHelper::IsAutoNode(fromType);
    // At least one of the two must be automatic, because only such a node can give way to the type
    // of the other.
    if (!fromAuto && !PipingNodeHelper::IsAutoNode(toType)) {
        return false;
    }
    std::vector<Vector3> directions;
    for (const auto& [node, other] : {std::pair{toNode, fromNode}, std::pair{fromNode, toNode}}) {
        for (const RoutingSection* section : Container().GetLinked(node)) {
            // A pipe running between the two nodes would not lead away from the merged one, so it
            // does not count.
            if (section->GetComplementaryNode(node) != other) {
                AddNotParallel(directions, section->GetDirectionRelativeToNode(node));
            }
        }
    }
    // The rules of the non-automatic node apply, whichever side it is on: a valve dropped on an
    // elbow must satisfy the valve rules. If both are automatic, the target's type is used.
    return GetNodeStrategy(fromAuto ? toType : fromType).IsSectionsCorrect(directions);
}

NodeDirectionInfo PipingValidator::EvaluateMoveNodeDirection(const RoutingNode* node,
                                                             const Vector3& direction) const {
    return GetNodeStrategy(PipingNodeHelper::GetCurrentNodeType(node))
        .EvaluateMoveNodeDirection(node, direction);
}

// Takes the general result and shortens the allowed distance for pipes that get compressed.
// Anchors without a scaling section, and pipes that stretch or lie across the move, set no limit.
routing::MoveSectionDirectionInfo PipingValidator::EvaluateMoveSectionDirection(
    const RoutingSection* section, const Vector3& direction) const {
    routing::MoveSectionDirectionInfo info =
        RoutingValidator::EvaluateMoveSectionDirection(section, direction);
    for (const RoutingNode* anchor : info.ScalingSectionsAnchorNodes()) {
        const auto scaling =
            std::find_if(info.ScalingSections.begin(), info.ScalingSections.end(),
                         [anchor](const RoutingSection* each) { return each->Contains(anchor); });
        if (scaling == info.ScalingSections.end()) {
            continue;
        }
        // Turned round so that it points from the moving end to the anchor. Only when this matches
        // the move does the pipe get shorter.
        const Vector3 towardsAnchor = (*scaling)->GetDirectionRelativeToNode(anchor) * -1.0F;
        if (Parallelism(towardsAnchor, direction) != 1) {
            continue;
        }
        const float shortest = GetMinSectionLength(*scaling);
        const float length = towardsAnchor.magnitude();
        if (shortest >= 0 && info.MaximalDelta > length - shortest) {
            info.MaximalDelta = length - shortest;
        }
    }
    return info;
}

RoutingNode* PipingValidator::FindIntersectNode(const RoutingNode* node, const Vector3& newPosition) const {
    std::vector<RoutingNode*> nodes;
    nodes.reserve(Container().Nodes().size());
    for (const auto& each : Container().Nodes()) {
        nodes.push_back(each.get());
    }
    return FindIntersectNode(nodes, node, newPosition);
}

// Narrows the nodes to those of the current diameter within half of it from the new position, and
// leaves the choice among them to the base class. For 0.1143 the reach is 0.05715. The filter uses
// the current diameter, not that of the moved node.
RoutingNode* PipingValidator::FindIntersectNode(const std::vector<RoutingNode*>& nodes,
                                                const RoutingNode* node, const Vector3& newPosition) const {
    if (node == nullptr) {
        return nullptr;
    }
    const float current = CurrentDiameter();
    std::vector<RoutingNode*> candidates;
    std::copy_if(nodes.begin(), nodes.end(), std::back_inserter(candidates), [&](const RoutingNode* each) {
        return NearZero(NodeDiameter(each) - current) &&
               CheckDistance(each->Position(), newPosition, current * 0.5F);
    });
    return RoutingValidator::FindIntersectNode(candidates, node, newPosition);
}

std::vector<RoutingSection*> PipingValidator::FindOverlappingSections(
    const RoutingNode* node, const Vector3& delta, const std::vector<RoutingSection*>* staticSections) const {
    auto sections = RoutingValidator::FindOverlappingSections(node, delta, staticSections);
    const Vector3 position = node->Position() + delta;
    const float half = NodeDiameter(node) * 0.5F;
    // Keeps only sections whose centre line comes closer to the moved node than half the node's
    // diameter. The negated test also drops a section whose distance is not a number.
    std::erase_if(sections, [&](const RoutingSection* section) {
        return !(DistanceToSection(section, position) < half);
    });
    return sections;
}

// Derives the type from the count of distinct directions: up to one is an end, three or more a
// tee. Two that are opposite form a transit, and any other pair an elbow, as AddNotParallel has
// already removed pairs that point the same way.
PipingNodeType PipingValidator::GetActualAutoNodeType(const RoutingNode* node,
                                                      const SectionList& sections) const {
    std::vector<Vector3> directions;
    for (const RoutingSection* section : sections) {
        AddNotParallel(directions, section->GetDirectionRelativeToNode(node));
    }
    if (directions.size() <= 1) {
        return PipingNodeType::EndNode;
    }
    if (directions.size() >= 3) {
        return PipingNodeType::TNode;
    }
    return Parallelism(directions[0], directions[1]) == -1 ? PipingNodeType::Transit : PipingNodeType::Elbow;
}

// Non-automatic types are kept as they are; automatic ones are worked out again from the pipes.
// Although the method is const, the node itself is passed on as mutable to have its properties
// updated.
INodeProperties* PipingValidator::GetNodeProperties(RoutingNode* node, const SectionList& sections,
                                                    float diameter) const {
    PipingNodeType type = PipingNodeHelper::GetCurrentNodeType(node);
    if (PipingNodeHelper::IsAutoNode(type)) {
        SectionList real;
        // Sections shorter than 0.001 are left out when the type is chosen, as their direction
        // means little. The full list still goes to UpdateProperties.
        std::copy_if(sections.begin(), sections.end(), std::back_inserter(real),
                     [](const RoutingSection* section) {
                         return !NearZero(section->Direction().magnitude(), 0.001F);
                     });
        type = GetActualAutoNodeType(node, real);
    }
    return PipingNodeHelper::UpdateProperties(node, type, diameter, sections, _specification.get());
}

INodeProperties* PipingValidator::GetNodeProperties(RoutingNode* node) const {
    return GetNodeProperties(node, Container().GetLinked(node), NodeDiameter(node));
}

// Returns -1 when both ends are automatic, which callers must read as no limit. Otherwise it adds
// up both port offsets, both minimum lengths and a small margin.
float PipingValidator::GetMinSectionLength(const RoutingSection* section) const {
    const RoutingNode* from = section->FromNode();
    const RoutingNode* to = section->ToNode();
    if (PipingNodeHelper::IsAutoNode(PipingNodeHelper::GetCurrentNodeType(from)) &&
        PipingNodeHelper::IsAutoNode(PipingNodeHelper::GetCurrentNodeType(to))) {
        return -1;
    }
    const INodeProperties* a = PipingNodeHelper::GetCurrentNodeProperties(from);
    const INodeProperties* b = PipingNodeHelper::GetCurrentNodeProperties(to);
    float length = (a != nullptr ? a->PortOffset() : 0.0F) + (b != nullptr ? b->PortOffset() : 0.0F);
    if (PipingNodeHelper::IsNodeWithFlange(a) && PipingNodeHelper::IsNodeWithFlange(b)) {
        const auto* pipe = dynamic_cast<const PipingSection*>(section);
        // When both ends carry flanges, one flange length per end is taken off again. With offsets
        // of 0.2 each, no minimum lengths and a flange of 0.02, the result is 0.4 - 0.04 + 0.0001
        // = 0.3601.
        length -= 2 * FlangeLengthOf(_specification.get(), pipe != nullptr ? pipe->Diameter : 0.0F);
    }
    length += kEpsilon;
    length += (a != nullptr ? a->MinSectionLength() : 0.0F) + (b != nullptr ? b->MinSectionLength() : 0.0F);
    return length;
}

// The rotated end must be an end node, so nothing further along is dragged with it. An elbow or
// end node can serve as the pivot without further conditions.
bool PipingValidator::CanRotate(const INodeProperties* rotateAroundNode, const INodeProperties* rotatedNode,
                                const RoutingSection* section) const {
    if (rotateAroundNode == nullptr || rotatedNode == nullptr ||
        rotatedNode->Type() != PipingNodeType::EndNode) {
        return false;
    }
    switch (rotateAroundNode->Type()) {
        case PipingNodeType::Elbow:
        case PipingNodeType::EndNode:
            return true;
        case PipingNodeType::TNode: {
            std::vector<const RoutingSection*> others;
            for (const RoutingSection* each : rotateAroundNode->Sections()) {
                if (each->Id() != section->Id()) {
                    others.push_back(each);
                }
            }
            // At a tee the two remaining pipes must be in line, which means that the section is
            // the branch. Turning a pipe of the run would break the straight pair.
            return others.size() == 2 && Parallelism(others[0]->Direction(), others[1]->Direction()) != 0;
        }
        default:
            return false;
    }
}

// Either end may be the pivot, so both assignments are tried. Fetching the properties through
// GetNodeProperties refreshes them before the node types are read.
bool PipingValidator::CanRotateSection(const RoutingSection* section) const {
    if (section == nullptr) {
        return false;
    }
    const INodeProperties* from = GetNodeProperties(section->FromNode());
    const INodeProperties* to = GetNodeProperties(section->ToNode());
    return CanRotate(from, to, section) || CanRotate(to, from, section);
}

PipingIntegrityInfo PipingValidator::CheckIntegrity(const routing::RoutingContainerChanges* changes,
                                                    bool silently) const {
    PipingIntegrityInfo info;
    // The base check runs silently and fills the base part of the result, so that a single warning
    // at the end covers both sets of findings.
    static_cast<routing::IntegrityInfo&>(info) = RoutingValidator::CheckIntegrity(changes, true);
    for (const auto& section : Container().Sections()) {
        const INodeProperties* from = GetNodeProperties(section->FromNode());
        const INodeProperties* to = GetNodeProperties(section->ToNode());
        if (from == nullptr || to == nullptr) {
            continue;
        }
        // What is left for the pipe once both fittings have taken their share. With 0.35 between
        // the nodes, offsets of 0.2 and flanges of 0.02 it is -0.05 + 0.04 = -0.01, which is
        // reported.
        float remaining = section->Direction().magnitude() - from->PortOffset() - to->PortOffset();
        if (PipingNodeHelper::IsNodeWithFlange(from) && PipingNodeHelper::IsNodeWithFlange(to)) {
            remaining += 2 * FlangeLengthOf(_specification.get(), from->Diameter());
        }
        // Shortfalls of up to 0.005 are tolerated. Minimum section lengths play no part here,
        // unlike in GetMinSectionLength.
        if (remaining < -0.005F) {
            info.NegativeSections.push_back(section.get());
        }
    }
    for (const auto& node : Container().Nodes()) {
        const INodeProperties* properties = GetNodeProperties(node.get());
        if (properties == nullptr) {
            continue;
        }
        // Directions are collected without AddNotParallel on purpose of the check: two pipes
        // leaving the same way must both reach the strategy, or the overlap would go unnoticed.
        std::vector<Vector3> directions;
        for (const RoutingSection* section : properties->Sections()) {
            directions.push_back(section->GetDirectionRelativeToNode(node.get()));
        }
        if (!GetNodeStrategy(properties->Type()).IsSectionsCorrect(directions)) {
            info.ErrorNodes.push_back(node.get());
        }
    }
    // The flag suppresses only the log entry; the returned result is the same either way.
    if (!silently && !info.IsValid()) {
        core::Logger().LogWarning(" Integrity check: " + info.ToString());
    }
    return info;
}

// Shows the outcome of a move before it is applied. One preview node stands for the end state, and
// the affected pipes are drawn from it to reference nodes for their far ends.
void PipingPreviewContainer::UpdateMoveNode(const routing::MoveNodeInfo& info) {
    RoutingNode* moving = info.MovingNode;
    if (moving == nullptr) {
        return;
    }
    RoutingNode* target = info.MergedNode ? info.MergedNode->Target : nullptr;
    RoutingNode* end = nullptr;
    if (target != nullptr) {
        const bool movingIsAuto = PipingNodeHelper::IsAutoNode(PipingNodeHelper::GetCurrentNodeType(moving));
        const bool targetIsAuto = PipingNodeHelper::IsAutoNode(PipingNodeHelper::GetCurrentNodeType(target));
        // The moving node prevails only if it is not automatic and the target is, in line with the
        // type choice in IsMergeNodeAllowed. In either case the preview sits at the target's
        // position.
        RoutingNode* survivor = !movingIsAuto && targetIsAuto ? moving : target;
        end = UpdateOrCreatePreviewNode(survivor, target->Position());
        for (RoutingSection* section : _container.GetLinked(target)) {
            RoutingNode* other = section->GetComplementaryNode(target);
            if (other != moving) {
                FindOrCreatePreviewSection(FindOrAddRefNode(other), end, section);
            }
        }
    } else {
        end = UpdateOrCreatePreviewNode(moving, moving->Position() + info.Delta);
    }
    for (RoutingSection* section : info.DeformedSections) {
        RoutingNode* other = section->GetComplementaryNode(moving);
        // On a merge the pipe between the two nodes would start and end at the same preview node,
        // so it is left out. Without a target, all deformed sections are drawn.
        if (other != target) {
            FindOrCreatePreviewSection(FindOrAddRefNode(other), end, section);
        }
    }
    EndUpdate();
}

}  // namespace qzr::sketches::piping
