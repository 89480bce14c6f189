/*
 * Adds pipe diameters, colours, fittings and specifications to the general routing containers. The
 * factory makes pipe nodes and sections, the container carries diameter and colour through edits
 * such as splitting and merging, and the system stores them in JSON records and works out node
 * properties and clear pipe lengths. The strategy holds the current diameter and the specification
 * on which the rest draws. The walks at the end gather the connected sections up to the next
 * reducer.
 */
#include "sketches/piping/PipingSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

namespace qzr::sketches::piping {

using math::types::Vector3;
using routing::RoutingContainerChanges;
using routing::RoutingNode;
using routing::RoutingSection;

namespace {

// A diameter smaller than this in size counts as not set, and twice this value goes into the box
// of a node without a collider.
constexpr float kEpsilon = 0.0001F;

// Gives null for a null node as well as for a node of another kind, so callers test the result
// alone.
PipingNode* AsPipingNode(RoutingNode* node) {
    return dynamic_cast<PipingNode*>(node);
}

}  // namespace

// A node made after a reference node takes its diameter from that node, with the strategy's
// current diameter passed along; without a reference the current diameter is used directly.
std::shared_ptr<RoutingNode> PipingElementFactory::CreateNode(
    const Vector3& position, const std::optional<math::types::Bounds>& collider, const RoutingNode* refNode) {
    const float diameter = refNode != nullptr
                               ? PipingNodeHelper::GetNodeDiameter(refNode, _strategy.CurrentDiameter())
                               : _strategy.CurrentDiameter();
    // Without a collider of its own a node is found by a tiny box at its centre.
    const math::types::Bounds tiny(position, Vector3(2 * kEpsilon, 2 * kEpsilon, 2 * kEpsilon));
    auto node =
        std::make_shared<PipingNode>(position, _strategy.Specification(), collider ? *collider : tiny);
    node->SetDiameter(diameter);
    return node;
}

// The collider and the reference section are not used here. PipingContainer::CreateSection sets
// diameter and colour once the section exists.
std::shared_ptr<RoutingSection> PipingElementFactory::CreateSection(
    std::shared_ptr<RoutingNode> fromNode, std::shared_ptr<RoutingNode> toNode,
    const std::optional<math::types::Bounds>& /*collider*/, std::shared_ptr<routing::RoutingGroup> group,
    const RoutingSection* /*refSection*/) {
    auto section = std::make_shared<PipingSection>(std::move(fromNode), std::move(toNode));
    section->SetGroup(std::move(group));
    return section;
}

std::shared_ptr<routing::RoutingGroup> PipingElementFactory::CreateGroup(const std::string& name) {
    auto group = std::make_shared<PipingGroup>(name);
    // An empty name passes this test as well as one of blanks, since all_of is true for an empty
    // range. Such a group with debug id 7 becomes "PipingGroup (7)". The character is taken as
    // unsigned because isspace is undefined for negative values.
    if (std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c) != 0; })) {
        group->SetName("PipingGroup (" + std::to_string(group->DebugId()) + ")");
    }
    return group;
}

std::unique_ptr<routing::RoutingValidator> PipingStrategy::CreateValidator(
    const routing::RoutingContainer& container) const {
    return std::make_unique<PipingValidator>(container, _specification, *this);
}

// The base is initialised first and owns the strategy, so Strategy() can be asked for it here. The
// static cast holds because this constructor accepts nothing but a PipingStrategy.
PipingContainer::PipingContainer(std::unique_ptr<PipingStrategy> strategy)
    : RoutingContainer(std::move(strategy)), _pipingStrategy(static_cast<PipingStrategy&>(Strategy())) {}

// Chooses the diameter by precedence: the parent section, the target node, the source node, then
// the current diameter. Returns null when the base made no section of the piping kind.
std::shared_ptr<RoutingSection> PipingContainer::CreateSection(
    RoutingNode* fromNode, RoutingNode* toNode, const std::optional<math::types::Bounds>& collider,
    std::shared_ptr<routing::RoutingGroup> group, const RoutingSection* parentSection) {
    auto created =
        RoutingContainer::CreateSection(fromNode, toNode, collider, std::move(group), parentSection);
    auto section = std::dynamic_pointer_cast<PipingSection>(created);
    if (!section) {
        return nullptr;
    }
    // With a parent, diameter and colour are copied together, even an unset colour, and the nodes
    // are not asked.
    if (const auto* parent = dynamic_cast<const PipingSection*>(parentSection); parent != nullptr) {
        section->Diameter = parent->Diameter;
        section->Color = parent->Color;
        return section;
    }
    const Vector3 v = toNode->Position() - fromNode->Position();
    const auto* to = AsPipingNode(toNode);
    const auto* from = AsPipingNode(fromNode);
    // Each node is asked in the direction in which the section leaves it, hence the reversed
    // vector for the target. If the target gives 0 and the source 0.06, the section gets 0.06; if
    // both give 0, it gets the current diameter.
    float diameter = to != nullptr ? to->GetDiameter(v * -1.0F) : 0.0F;
    if (std::fabs(diameter) < kEpsilon) {
        diameter = from != nullptr ? from->GetDiameter(v) : 0.0F;
    }
    if (std::fabs(diameter) < kEpsilon) {
        diameter = CurrentDiameter();
    }
    section->Diameter = diameter;
    section->Color = from != nullptr ? from->Color : std::nullopt;
    return section;
}

// Removing a node with exactly two sections joins its neighbours: A-N-B becomes A-B, reusing the
// first section with its diameter and colour. With any other number of sections the base decides.
RoutingContainerChanges PipingContainer::DeleteNode(RoutingNode* node, RoutingContainerChanges changes) {
    const std::shared_ptr<RoutingNode> keep = Shared(node);
    if (!keep) {
        return changes;
    }
    const auto linked = GetLinked(node);
    if (linked.size() != 2) {
        return RoutingContainer::DeleteNode(node, std::move(changes));
    }
    // These owning pointers, like the one to the node, keep the objects alive after the container
    // drops them, so the changes can still report them.
    const std::shared_ptr<RoutingSection> first = Shared(linked[0]);
    const std::shared_ptr<RoutingSection> second = Shared(linked[1]);
    // The far node must be read before the second section is destroyed. The first section is then
    // moved from the node to the far one, and only after that is the node itself removed.
    RoutingNode* far = second->GetComplementaryNode(node);
    DestroySection(second.get());
    Reconnect(first.get(), node, far);
    DestroyNode(node);
    changes.AddDeleted(keep);
    changes.AddDeleted(second);
    changes.AddChanged(first);
    return changes;
}

// The base does the extrusion; afterwards the source's colour fills in new nodes and sections that
// have none. A colour already set stays.
RoutingContainerChanges PipingContainer::ExtrudeNode(RoutingNode* sourceNode, const Vector3& delta) {
    RoutingContainerChanges changes = RoutingContainer::ExtrudeNode(sourceNode, delta);
    const auto* source = AsPipingNode(sourceNode);
    if (source == nullptr) {
        return changes;
    }
    for (const auto& node : changes.NewNodes()) {
        if (auto* pipe = AsPipingNode(node.get()); pipe != nullptr && !pipe->Color) {
            pipe->Color = source->Color;
        }
    }
    for (const auto& section : changes.NewSections()) {
        if (auto* pipe = dynamic_cast<PipingSection*>(section.get()); pipe != nullptr && !pipe->Color) {
            pipe->Color = source->Color;
        }
    }
    return changes;
}

// The node is coloured before the base splits, so a section created without a parent and starting
// at this node finds the colour in CreateSection.
RoutingContainerChanges PipingContainer::SplitSection(RoutingSection* orgSection, RoutingNode* node,
                                                      RoutingContainerChanges changes) {
    const auto* pipe = dynamic_cast<const PipingSection*>(orgSection);
    if (auto* splitting = AsPipingNode(node); splitting != nullptr && pipe != nullptr) {
        splitting->Color = pipe->Color;
    }
    return RoutingContainer::SplitSection(orgSection, node, std::move(changes));
}

RoutingContainerChanges PipingContainer::MergeNodes(RoutingNode* fromNode, RoutingNode* toNode,
                                                    RoutingContainerChanges changes) {
    // The null tests come first because the calls after them use both nodes. An automatic source
    // node, or a pair the validator refuses, goes to the base in the usual order, from into to.
    if (fromNode == nullptr || toNode == nullptr ||
        PipingNodeHelper::IsAutoNode(PipingNodeHelper::GetCurrentNodeType(fromNode)) ||
        !Validator().IsMergeNodeAllowed(fromNode, toNode)) {
        return RoutingContainer::MergeNodes(fromNode, toNode, std::move(changes));
    }
    // The fitting the user placed stays: it takes the other node's place and the other merges into it.
    fromNode->SetPosition(toNode->Position());
    // The arguments are swapped, so the source node is the one merged into. It was moved first, so
    // the joint lies where the target was.
    return RoutingContainer::MergeNodes(toNode, fromNode, std::move(changes));
}

namespace {

// A record has no way to say "no colour": an unset one is written as opaque grey, and reading it
// back gives the element that grey as a set colour.
routing::ColorJSON Written(const std::optional<math::types::Color>& colour, float grey) {
    return colour ? routing::ColorJSON{colour->r, colour->g, colour->b, colour->a}
                  : routing::ColorJSON{grey, grey, grey, 1.0F};
}

math::types::Color Read(const routing::ColorJSON& colour) {
    return {colour.r, colour.g, colour.b, colour.a};
}

}  // namespace

void PipingContainer::UpdateNodeData(RoutingNode& node, const routing::RoutingNodeJSON& data) {
    auto* pipe = AsPipingNode(&node);
    if (pipe == nullptr || !data.Pipe) {
        return;
    }
    // The type is set first, so the stored properties are read into the object the node has under
    // its new type. A node record without a pipe part leaves the node unchanged.
    pipe->SetNodeType(static_cast<PipingNodeType>(data.Pipe->Type));
    pipe->SetDiameter(data.Pipe->Diameter);
    pipe->Color = Read(data.Pipe->Color);
    pipe->Properties().Deserialize(data.Pipe->Properties);
}

void PipingContainer::UpdateSectionData(RoutingSection& section, const routing::RoutingSectionJSON& data) {
    auto* pipe = dynamic_cast<PipingSection*>(&section);
    if (pipe == nullptr || !data.Pipe) {
        return;
    }
    pipe->Diameter = data.Pipe->Diameter;
    pipe->Color = Read(data.Pipe->Color);
}

routing::RoutingSystemJSON PipingSystem::CreateJsonObject() const {
    routing::RoutingSystemJSON record = BaseRoutingSystem::CreateJsonObject();
    const auto& nodes = _container->Nodes();
    // Pipe parts are matched by position: record entry i belongs to node i of the container, so
    // the base must write its nodes in container order. The second bound keeps the index valid
    // should the counts differ. Sections follow the same rule.
    for (std::size_t i = 0; i < record.Nodes.size() && i < nodes.size(); ++i) {
        if (const auto* pipe = dynamic_cast<const PipingNode*>(nodes[i].get()); pipe != nullptr) {
            record.Nodes[i].Pipe = routing::PipingNodePartJSON{
                pipe->Diameter(), static_cast<int>(pipe->NodeType()), pipe->Properties().Serialize(),
                Written(pipe->Color, 56.0F / 255.0F)};
        }
    }
    const auto& sections = _container->Sections();
    for (std::size_t i = 0; i < record.Sections.size() && i < sections.size(); ++i) {
        if (const auto* pipe = dynamic_cast<const PipingSection*>(sections[i].get()); pipe != nullptr) {
            record.Sections[i].Pipe =
                routing::PipingSectionPartJSON{pipe->Diameter, Written(pipe->Color, 0.5F)};
        }
    }
    record.Piping = routing::PipingSystemPartJSON{CurrentDiameter(), _name};
    return record;
}

// The stored diameter is taken as it is, not moved to the nearest entry as in the constructor. A
// blank stored name keeps the present one.
void PipingSystem::TakeSystemState(const routing::RoutingSystemJSON& record) {
    if (!record.Piping) {
        return;
    }
    _strategy->SetCurrentDiameter(record.Piping->CurrentDiameter);
    const std::string& name = record.Piping->Name;
    if (!std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c) != 0; })) {
        _name = name;
    }
}

PipingSystem::PipingSystem(std::shared_ptr<const PipingSpecification> specification, float initialDiameter)
    : PipingSystem(MakeParts(std::make_unique<PipingStrategy>(std::move(specification))), initialDiameter) {}

// The preview container is built on the real one, so both must exist before the base constructor
// can take them; hence the detour through Parts. The real container must be made first.
PipingSystem::Parts PipingSystem::MakeParts(std::unique_ptr<PipingStrategy> strategy) {
    Parts parts;
    parts.Container = std::make_unique<PipingContainer>(std::move(strategy));
    parts.Preview = std::make_unique<PipingPreviewContainer>(*parts.Container);
    return parts;
}

// The two casts rely on MakeParts having built just these types, and they go through Container()
// because the parts have been moved from by then.
PipingSystem::PipingSystem(Parts parts, float initialDiameter)
    : BaseRoutingSystem(std::move(parts.Container), std::move(parts.Preview)),
      _strategy(&static_cast<PipingStrategy&>(Container().Strategy())),
      _container(&static_cast<PipingContainer&>(Container())) {
    // Must come before the lookup below, which needs at least one entry.
    if (!_strategy->Specification() || _strategy->Specification()->NPDs.empty()) {
        throw std::invalid_argument("A piping system needs a specification with at least one diameter");
    }
    // The starting diameter is moved to an entry of the specification: with entries of 0.06 and
    // 0.1, a wish of 0.07 gives 0.06.
    _strategy->SetCurrentDiameter(_strategy->Specification()->GetNearestByDiameter(initialDiameter).Diameter);
}

// Real nodes are answered by the validator. For a preview node the properties are built afresh at
// each call and kept in _previewProperties, so although const the method changes that map, and a
// pointer got earlier for the same preview node must not be used after another call.
INodeProperties* PipingSystem::GetNodeProperties(RoutingNode* node) const {
    if (node == nullptr) {
        return nullptr;
    }
    const SectionList sections = GetLinkedSectionsWithPreview(node);
    const float diameter = GetNodeDiameter(node);
    const auto* preview = dynamic_cast<const routing::RoutingPreviewNode*>(node);
    if (preview == nullptr) {
        return PipeValidator().GetNodeProperties(node, sections, diameter);
    }
    // Only the nodes the preview still holds keep their objects.
    std::erase_if(_previewProperties, [this](const auto& entry) {
        const auto& held = Preview().Nodes();
        return std::none_of(held.begin(), held.end(),
                            [&](const auto& each) { return each.get() == entry.first; });
    });
    // An automatic node is first resolved to the fitting its sections call for, so the preview
    // shows what the real node would become.
    PipingNodeType type = PipingNodeHelper::GetCurrentNodeType(node);
    if (PipingNodeHelper::IsAutoNode(type)) {
        type = PipeValidator().GetActualAutoNodeType(node, sections);
    }
    auto& slot = _previewProperties[node];
    slot = PipingNodeHelper::PreviewProperties(*preview, type, diameter, sections, Specification().get());
    return slot.get();
}

// Gives the first preview node standing for refNode. A null argument matches a preview node that
// has no reference, so it doesn't simply mean "not found".
routing::RoutingPreviewNode* PipingSystem::GetPreviewNode(const RoutingNode* refNode) const {
    for (const auto& node : Preview().Nodes()) {
        if (auto* preview = dynamic_cast<routing::RoutingPreviewNode*>(node.get());
            preview != nullptr && preview->RefNode() == refNode) {
            return preview;
        }
    }
    return nullptr;
}

routing::RoutingPreviewSection* PipingSystem::GetPreviewSection(const RoutingSection* refSection) const {
    for (const auto& section : Preview().Sections()) {
        if (section->RefSection() == refSection) {
            return section.get();
        }
    }
    return nullptr;
}

float PipingSystem::GetNodeDiameter(const RoutingNode* node) const {
    return PipingNodeHelper::GetNodeDiameter(node, CurrentDiameter());
}

float PipingSystem::GetRealSectionLength(const RoutingSection* section) const {
    float from = 0;
    float to = 0;
    return GetRealSectionLength(section, from, to);
}

// The clear length is the distance between the centres less both port offsets: 1 m with offsets of
// 0.1 and 0.2 leaves 0.7.
float PipingSystem::GetRealSectionLength(const RoutingSection* section, float& offsetFrom,
                                         float& offsetTo) const {
    offsetFrom = 0;
    offsetTo = 0;
    if (section == nullptr) {
        return 0;
    }
    const INodeProperties* from = GetNodeProperties(section->FromNode());
    const INodeProperties* to = GetNodeProperties(section->ToNode());
    offsetFrom = from != nullptr ? from->PortOffset() : 0.0F;
    offsetTo = to != nullptr ? to->PortOffset() : 0.0F;
    const float length = section->Direction().magnitude() - offsetFrom - offsetTo;
    // Two flanged nodes too close together give up their flange lengths. At 0.15 m with offsets of
    // 0.1 the length is -0.05; a flange of 0.05 brings the offsets to 0.05 and the length to 0.05.
    // The from node's diameter picks the flange for both ends, and without an entry nothing
    // changes. The result can still be negative.
    if (length < 0 && PipingNodeHelper::IsNodeWithFlange(from) && PipingNodeHelper::IsNodeWithFlange(to)) {
        const PipingDiameter* entry = Specification()->GetInfoByDiameter(from->Diameter());
        const float flange = entry != nullptr ? entry->FlangeLength : 0.0F;
        offsetFrom -= flange;
        offsetTo -= flange;
        return length + 2 * flange;
    }
    return length;
}

void PipingIteratorExtension::GetLinkedRecursivelyToReducer(const routing::RoutingContainer& container,
                                                            std::vector<RoutingSection*>& linkedSections,
                                                            const RoutingNode* startNode) {
    // Depth first without recursion: each frame is a node and the next of its links to look at.
    std::unordered_set<const RoutingSection*> listed(linkedSections.begin(), linkedSections.end());
    struct Frame {
        const RoutingNode* Node;
        std::vector<RoutingSection*> Links;
        std::size_t Next = 0;
    };
    std::vector<Frame> stack;
    // A reducer is not entered, so the section leading to it is listed but nothing beyond. A start
    // node that is itself a reducer adds nothing.
    const auto enter = [&](const RoutingNode* node) {
        if (node != nullptr && PipingNodeHelper::GetCurrentNodeType(node) != PipingNodeType::Reducer) {
            stack.push_back({node, container.GetLinked(node)});
        }
    };
    enter(startNode);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.Next == top.Links.size()) {
            stack.pop_back();
            continue;
        }
        RoutingSection* section = top.Links[top.Next++];
        // Each section is followed once, which ends the walk in a network with loops.
        if (!listed.insert(section).second) {
            continue;
        }
        linkedSections.push_back(section);
        // Entering may grow the stack and move its frames, so "top" must not be used after this
        // call; its node is read before.
        enter(section->GetComplementaryNode(top.Node));
    }
}

// The start section is listed first, so neither walk crosses it. Both walks share the list, so in
// a loop the second adds nothing the first has found.
std::vector<RoutingSection*> PipingIteratorExtension::GetLinkedRecursivelyToReducer(
    const routing::RoutingContainer& container, RoutingSection* startSection) {
    std::vector<RoutingSection*> sections;
    if (startSection == nullptr) {
        return sections;
    }
    sections.push_back(startSection);
    GetLinkedRecursivelyToReducer(container, sections, startSection->FromNode());
    GetLinkedRecursivelyToReducer(container, sections, startSection->ToNode());
    return sections;
}

std::vector<RoutingSection*> PipingIteratorExtension::GetLinkedRecursivelyToReducer(
    const routing::RoutingContainer& container, const RoutingNode* startNode) {
    std::vector<RoutingSection*> sections;
    GetLinkedRecursivelyToReducer(container, sections, startNode);
    return sections;
}

}  // namespace qzr::sketches::piping
