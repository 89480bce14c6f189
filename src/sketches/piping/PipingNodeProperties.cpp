/*
 * Computes what each kind of fitting needs from its pipes and the specification: port offset,
 * flanges on either side, diameters and saved settings. NodePropertiesFactory makes the object for
 * a type, and Update then refreshes it whenever the diameter, the sections or the node's
 * orientation change. PipingNodeHelper ties this to the route: it updates a real node in place,
 * but gives a preview node a separate object so that the real one stays untouched. Section lists
 * hold plain pointers that the properties do not own. Flange checks look across a pipe at the
 * properties of the node at its far end, so results depend on the neighbours' state at the time of
 * the update.
 */
#include "sketches/piping/PipingNodeProperties.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "math/geometry/Math3D.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/routing/RoutingPreviewContainer.h"
#include "sketches/routing/RoutingSystemJson.h"

namespace qzr::sketches::piping {

using math::types::Vector3;
using routing::RoutingNode;
using routing::RoutingSection;

namespace {

// A text's members, or none when it is not a JSON object.
std::optional<core::OrderedJson> ReadObject(std::string_view data) {
    // The false argument makes the parser return a discarded value instead of throwing. The
    // Deserialize methods then leave the properties as they were.
    auto json = core::OrderedJson::parse(data, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    return json;
}

// Reads one member without converting between kinds: a missing member or one of another kind, such
// as the text "1" for a number, gives the fallback. The bool branch comes first because bool is an
// integral type too.
template <typename T>
T Member(const core::OrderedJson& json, const char* key, T fallback) {
    const auto found = json.find(key);
    if (found == json.end()) {
        return fallback;
    }
    if constexpr (std::is_same_v<T, bool>) {
        return found->is_boolean() ? found->template get<bool>() : fallback;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return found->is_string() ? found->template get<std::string>() : fallback;
    } else if constexpr (std::is_integral_v<T>) {
        // A whole number in the type's range; any other (a fraction, one beyond the range) is not read.
        if (found->is_number_integer()) {
            const auto value = found->template get<std::int64_t>();
            // An unsigned value is compared as unsigned, since one above the signed 64-bit range
            // would turn negative in value and could pass the lower test. For an int, 2147483647
            // is read and 2147483648 gives the fallback.
            if (found->is_number_unsigned()
                    ? found->template get<std::uint64_t>() <=
                          static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                    : value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max()) {
                return static_cast<T>(value);
            }
        }
        return fallback;
    } else {
        // A number the field holds: one beyond a float's range is not read.
        if (!found->is_number()) {
            return fallback;
        }
        // The check follows the cast because 1e39 is finite as a double but not as a float.
        const auto value = static_cast<T>(found->template get<double>());
        return std::isfinite(value) ? value : fallback;
    }
}

// The node's local X axis in the world frame, or its opposite for sign -1. The right flange and a
// reducer's second diameter belong to the positive side.
Vector3 AxisOf(const RoutingNode* node, float sign) {
    return node->Orientation() * Vector3(sign, 0, 0);
}

// The piping node a node is or, for a preview node that is not new, stands for.
const PipingNode* PipingNodeOf(const RoutingNode* node) {
    if (const auto* preview = dynamic_cast<const routing::RoutingPreviewNode*>(node); preview != nullptr) {
        return preview->NewNode ? nullptr : dynamic_cast<const PipingNode*>(preview->RefNode());
    }
    return dynamic_cast<const PipingNode*>(node);
}

// The piping section a section is or, for a preview section, stands for.
const PipingSection* PipingSectionOf(const RoutingSection* section) {
    if (const auto* preview = dynamic_cast<const routing::RoutingPreviewSection*>(section);
        preview != nullptr) {
        return dynamic_cast<const PipingSection*>(preview->RefSection());
    }
    return dynamic_cast<const PipingSection*>(section);
}

}  // namespace

bool SameSize(float a, float b) {
    const float larger = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::max(1e-6F * larger, std::numeric_limits<float>::denorm_min() * 8);
}

// Callers read 1 as the same way, -1 as opposite ways and 0 as not parallel.
int Parallelism(const Vector3& a, const Vector3& b) {
    return math::Math3D::CheckParallelism(a, b, 0.0001F);
}

// Never fails: with no specification or no entry for the diameter it returns one shared blank
// entry, whose space between flanges is cleared so that an unknown size adds no gap. A found entry
// belongs to the specification, so the reference must not outlive it.
const PipingDiameter& NodePropertiesBase::Entry(const PipingSpecification* specification, float diameter) {
    static const PipingDiameter none = [] {
        PipingDiameter zero;
        zero.SpaceBetweenFlanges = 0;
        return zero;
    }();
    const PipingDiameter* entry =
        specification != nullptr ? specification->GetInfoByDiameter(diameter) : nullptr;
    return entry != nullptr ? *entry : none;
}

// The plain update needs neither the node nor the specification, so null may be passed for both.
void NodePropertiesBase::Update(float diameter, const SectionList& sections,
                                const RoutingNode* /*parentNode*/,
                                const PipingSpecification* /*specification*/) {
    _sections = sections;
    _diameter = diameter;
}

std::unique_ptr<INodeProperties> EndNodeProperties::Copy() const {
    auto copy = std::make_unique<EndNodeProperties>();
    copy->Update(_diameter, _sections, nullptr, nullptr);
    return copy;
}

std::unique_ptr<INodeProperties> TransitNodeProperties::Copy() const {
    auto copy = std::make_unique<TransitNodeProperties>();
    copy->Update(_diameter, _sections, nullptr, nullptr);
    return copy;
}

std::unique_ptr<INodeProperties> TNodeProperties::Copy() const {
    auto copy = std::make_unique<TNodeProperties>();
    copy->_diameter = _diameter;
    copy->_sections = _sections;
    // The offset is copied rather than worked out again, because Copy has no specification to look
    // it up in.
    copy->_portOffset = _portOffset;
    return copy;
}

void TNodeProperties::Update(float diameter, const SectionList& sections, const RoutingNode* /*parentNode*/,
                             const PipingSpecification* specification) {
    _portOffset = Entry(specification, diameter).TNodePartLength;
    _diameter = diameter;
    _sections = sections;
}

// Finds the branch of a T as the section that is not in line with the other two. Opposite
// directions count as in line, since sections may run either way through the node. With directions
// X, Y and -X the first and third are in line, so the second is returned; with Y, X and -X neither
// matches the first, so the first is. Fewer than three sections give null, and those after the
// third are not looked at.
RoutingSection* TNodeProperties::GetSideSection() const {
    if (_sections.size() < 3) {
        return nullptr;
    }
    const Vector3 d0 = _sections[0]->Direction();
    if (Parallelism(d0, _sections[1]->Direction()) != 0) {
        return _sections[2];
    }
    if (Parallelism(d0, _sections[2]->Direction()) == 0) {
        return _sections[0];
    }
    return _sections[1];
}

std::unique_ptr<INodeProperties> ElbowNodeProperties::Copy() const {
    auto copy = std::make_unique<ElbowNodeProperties>();
    copy->_diameter = _diameter;
    copy->_sections = _sections;
    copy->_portOffset = _portOffset;
    return copy;
}

void ElbowNodeProperties::Update(float diameter, const SectionList& sections, const RoutingNode* parentNode,
                                 const PipingSpecification* specification) {
    _diameter = diameter;
    _sections = sections;
    const float radius = Entry(specification, diameter).ElbowRadius;
    // The plain radius stands when there are not exactly two sections or no node to measure the
    // angle at.
    _portOffset = radius;
    if (sections.size() == 2 && parentNode != nullptr) {
        // One direction is reversed so that theta is the angle the route turns by, not the angle
        // between the pipes. Pipes leaving along X and -X give theta 0 and offset 0; along X and Y
        // theta is 90 and the offset is radius * tan(45), the radius itself. At 60 degrees between
        // the pipes the turn is 120 and the offset grows to about 1.73 radii.
        const Vector3 a = Vector3::Normalize(sections[0]->GetDirectionRelativeToNode(parentNode) * -1.0F);
        const Vector3 b = Vector3::Normalize(sections[1]->GetDirectionRelativeToNode(parentNode));
        const float theta = Vector3::Angle(a, b);
        // Angle is in degrees; the factor turns it into radians for tan.
        _portOffset = radius * std::tan(theta * 0.017453292F * 0.5F);
    }
}

// Without a node there are no sides to test, so both flags keep the values they had.
void NodeWithFlangesProperties::UpdateFlangesState(const SectionList& sections,
                                                   const RoutingNode* parentNode) {
    if (parentNode == nullptr) {
        return;
    }
    RightFlange = CheckDirection(AxisOf(parentNode, 1), sections, parentNode);
    LeftFlange = CheckDirection(AxisOf(parentNode, -1), sections, parentNode);
}

// Tells whether the side facing the direction gets a flange. The first section leaving that way
// decides, and a side with no pipe gets none.
bool NodeWithFlangesProperties::CheckDirection(const Vector3& direction, const SectionList& sections,
                                               const RoutingNode* parentNode) const {
    for (const RoutingSection* section : sections) {
        if (Parallelism(section->GetDirectionRelativeToNode(parentNode), direction) != 1) {
            continue;
        }
        const INodeProperties* far =
            PipingNodeHelper::GetCurrentNodeProperties(section->GetComplementaryNode(parentNode));
        // A far node that is missing, is not a piping node or has no bolted end cannot meet this
        // flange with its own, so the flange is kept.
        if (far == nullptr || !PipingNodeHelper::IsNodeWithFlange(far)) {
            return true;
        }
        // Between two bolted ends the flange needs some pipe left after both port offsets. A pipe
        // of 10 with offsets 4 and 5 leaves 1 and keeps it; offsets 5 and 5 leave 0 and drop it.
        return section->Direction().magnitude() - PortOffset() - far->PortOffset() > 0;
    }
    return false;
}

void NodeWithFlangesProperties::CopyFlangedState(NodeWithFlangesProperties& copy) const {
    copy._diameter = _diameter;
    copy._sections = _sections;
    copy.RightFlange = RightFlange;
    copy.LeftFlange = LeftFlange;
    copy._portOffset = _portOffset;
}

void NodeWithFlangesProperties::UpdateFlangedBody(float diameter, const SectionList& sections,
                                                  const RoutingNode* parentNode, float portOffset) {
    _diameter = diameter;
    _sections = sections;
    // Both flanges are the starting state, which stays when there is no node to check the sides
    // with.
    RightFlange = true;
    LeftFlange = true;
    // Set before the flange check, which subtracts this node's port offset from the pipe length.
    _portOffset = portOffset;
    UpdateFlangesState(sections, parentNode);
}

namespace {

// The valve's or filter's port: the space between the flanges, a flange and half the body.
float FlangedBodyOffset(const PipingDiameter& entry, const ValveInfo& body) {
    // With a space of 3, a flange of 20 and a body of 100 this is 3 + 20 + 50 = 73.
    return entry.SpaceBetweenFlanges + (entry.FlangeLength + body.Length * 0.5F);
}

}  // namespace

std::unique_ptr<INodeProperties> ValveNodeProperties::Copy() const {
    auto copy = std::make_unique<ValveNodeProperties>();
    CopyFlangedState(*copy);
    copy->ValveType = ValveType;
    return copy;
}

void ValveNodeProperties::Update(float diameter, const SectionList& sections, const RoutingNode* parentNode,
                                 const PipingSpecification* specification) {
    const PipingDiameter& entry = Entry(specification, diameter);
    // The body length depends on ValveType, so a change of valve type reaches the port offset only
    // at the next Update.
    UpdateFlangedBody(
        diameter, sections, parentNode,
        FlangedBodyOffset(entry, ValveType == EValveType::Ball ? entry.BallValveInfo : entry.GateValveInfo));
}

std::string ValveNodeProperties::Serialize() const {
    core::OrderedJson json;
    // The enumerator's number is what gets saved, so renumbering EValveType would change the
    // meaning of stored data.
    json["ValveType"] = static_cast<int>(ValveType);
    return json.dump();
}

void ValveNodeProperties::Deserialize(std::string_view data) {
    if (const auto json = ReadObject(data)) {
        // Only 1 gives a ball valve. An object without the member resets the type to gate, whereas
        // unreadable text leaves it alone.
        ValveType = Member(*json, "ValveType", 0) == 1 ? EValveType::Ball : EValveType::Gate;
    }
}

std::unique_ptr<INodeProperties> FlangeNodeProperties::Copy() const {
    auto copy = std::make_unique<FlangeNodeProperties>();
    CopyFlangedState(*copy);
    return copy;
}

void FlangeNodeProperties::Update(float diameter, const SectionList& sections, const RoutingNode* parentNode,
                                  const PipingSpecification* specification) {
    const PipingDiameter& entry = Entry(specification, diameter);
    // Only half the space counts here, unlike the valve's full space: a flange of 20 and a space
    // of 3 give 21.5. It is set before the flange check, which uses it.
    _portOffset = entry.FlangeLength + entry.SpaceBetweenFlanges * 0.5F;
    _diameter = diameter;
    _sections = sections;
    UpdateFlangesState(sections, parentNode);
}

ReducerNodeProperties::ReducerNodeProperties(float diameter1, float diameter2, SectionList sections)
    : _diameter2(diameter2) {
    _diameter = diameter1;
    _sections = std::move(sections);
    // Bolted makes IsNodeWithFlange true for a reducer, so a neighbour's flange check takes its
    // port offset into account.
    _endType = EndPreparationType::Bolted;
}

float ReducerNodeProperties::Length() const {
    if (SameSize(_diameter, _diameter2)) {
        // Equal diameters would give length 0 by the formula below, so half the diameter is used:
        // 100 and 100 give 50.
        return _diameter * 0.5F;
    }
    return std::fabs(_diameter - _diameter2) * LengthFactor;
}

std::unique_ptr<INodeProperties> ReducerNodeProperties::Copy() const {
    return std::make_unique<ReducerNodeProperties>(_diameter, _diameter2, _sections);
}

// Takes both diameters from the connected pipes and ignores the one passed in. A pipe of 100
// leaving against the axis and one of 60 leaving along it give _diameter 100 and _diameter2 60. A
// side without a pipe keeps its last diameter, and of two pipes on one side the later in the list
// wins.
void ReducerNodeProperties::Update(float /*diameter*/, const SectionList& sections,
                                   const RoutingNode* parentNode,
                                   const PipingSpecification* /*specification*/) {
    if (parentNode != nullptr) {
        // Without a node the axis of the last update stays in use.
        _axis = AxisOf(parentNode, 1);
    }
    _sections = sections;
    _section1 = nullptr;
    _section2 = nullptr;
    for (RoutingSection* section : sections) {
        const float c = GetSectionDiameter(section, 0);
        // A section that is no pipe, or has no diameter yet, must not overwrite a known size with
        // 0.
        if (SameSize(c, 0)) {
            continue;
        }
        const Vector3 direction =
            parentNode != nullptr ? section->GetDirectionRelativeToNode(parentNode) : section->Direction();
        switch (Parallelism(direction, _axis)) {
            case -1:
                _section1 = section;
                _diameter = c;
                break;
            case 1:
                _section2 = section;
                _diameter2 = c;
                break;
            default:
                // A pipe across the axis belongs to neither side: it is logged and sets no
                // diameter, but stays in _sections.
                core::Logger().LogError("Error section for reducer: " + section->ToString());
                break;
        }
    }
}

float ReducerNodeProperties::GetDiameter(const Vector3& direction) const {
    // Every direction except along the axis, even one across it, gets the first diameter. The axis
    // is the one stored by the last Update.
    return Parallelism(direction, _axis) == 1 ? _diameter2 : _diameter;
}

std::string ReducerNodeProperties::Serialize() const {
    core::OrderedJson json;
    json["Diameter1"] = routing::ShortestDouble(_diameter);
    json["Diameter2"] = routing::ShortestDouble(_diameter2);
    return json.dump();
}

void ReducerNodeProperties::Deserialize(std::string_view data) {
    if (const auto json = ReadObject(data)) {
        // A member missing from a valid object sets that diameter to 0; it does not keep the old
        // one.
        _diameter = Member(*json, "Diameter1", 0.0F);
        _diameter2 = Member(*json, "Diameter2", 0.0F);
    }
}

// Asks only the pipe itself, or the one a preview stands for. Unlike the helper's method of the
// same name it does not fall back to the end nodes, and a pipe's 0 is returned as it is.
float ReducerNodeProperties::GetSectionDiameter(const RoutingSection* section, float defaultDiameter) {
    const PipingSection* pipe = PipingSectionOf(section);
    return pipe != nullptr ? pipe->Diameter : defaultDiameter;
}

std::unique_ptr<INodeProperties> FilterNodeProperties::Copy() const {
    auto copy = std::make_unique<FilterNodeProperties>();
    CopyFlangedState(*copy);
    copy->PositiveDirection = PositiveDirection;
    copy->_endType = _endType;
    return copy;
}

void FilterNodeProperties::Update(float diameter, const SectionList& sections, const RoutingNode* parentNode,
                                  const PipingSpecification* specification) {
    const PipingDiameter& entry = Entry(specification, diameter);
    // A filter has no body entry of its own and is sized as a gate valve.
    UpdateFlangedBody(diameter, sections, parentNode, FlangedBodyOffset(entry, entry.GateValveInfo));
}

std::string FilterNodeProperties::Serialize() const {
    core::OrderedJson json;
    json["PositiveDirection"] = PositiveDirection;
    return json.dump();
}

void FilterNodeProperties::Deserialize(std::string_view data) {
    if (const auto json = ReadObject(data)) {
        PositiveDirection = Member(*json, "PositiveDirection", false);
    }
}

float ParametricSymbolNodeProperties::CalculatePortOffset() const {
    // The flange part counts only for bolted ends: a face to face of 200 with a flange length of
    // 30 gives 130 when bolted and 100 otherwise.
    return FaceToFace * 0.5F + (_endType == EndPreparationType::Bolted ? _flangeLength : 0.0F);
}

std::unique_ptr<INodeProperties> ParametricSymbolNodeProperties::Copy() const {
    auto copy = std::make_unique<ParametricSymbolNodeProperties>();
    copy->_sections = _sections;
    copy->ExcelPath = ExcelPath;
    copy->NPD = NPD;
    copy->LeftFlange = LeftFlange;
    copy->RightFlange = RightFlange;
    copy->FaceToFace = FaceToFace;
    copy->_endType = _endType;
    return copy;
}

void ParametricSymbolNodeProperties::Update(float diameter, const SectionList& sections,
                                            const RoutingNode* parentNode,
                                            const PipingSpecification* specification) {
    _diameter = diameter;
    _sections = sections;
    const PipingDiameter& entry = Entry(specification, diameter);
    NPD = entry.NPD;
    _minSectionLength = 0;
    // Worked out before the flange check, as CalculatePortOffset adds it for bolted ends.
    _flangeLength = entry.FlangeLength + (entry.BoltedParams ? entry.BoltedParams->Thickness : 0.0F) +
                    entry.SpaceBetweenFlanges;
    if (_endType == EndPreparationType::Bolted) {
        UpdateFlangesState(_sections, parentNode);
    } else {
        // The sides are checked for bolted ends only; for the others both flags are simply set,
        // which also clears what an earlier bolted state left.
        RightFlange = true;
        LeftFlange = true;
        if (_endType == EndPreparationType::Female) {
            _minSectionLength = entry.FemaleParams ? entry.FemaleParams->Thickness : 0.0F;
        }
    }
}

std::string ParametricSymbolNodeProperties::Serialize() const {
    core::OrderedJson json;
    json["ExcelPath"] = ExcelPath;
    json["EndPreparation"] = static_cast<int>(_endType);
    return json.dump();
}

void ParametricSymbolNodeProperties::Deserialize(std::string_view data) {
    if (const auto json = ReadObject(data)) {
        ExcelPath = Member(*json, "ExcelPath", std::string());
        const int end = Member(*json, "EndPreparation", 0);
        // Any number other than 1 and 2, and a missing member, is read as male.
        _endType = end == 1 ? EndPreparationType::Female
                            : (end == 2 ? EndPreparationType::Bolted : EndPreparationType::Male);
    }
}

// Makes fresh properties with default settings. Only the elbow is given the node, which it needs
// for its angle; the flanged fittings are made without one, so their sides are not checked against
// the pipes until a later Update with the node. A type outside the switch gives null.
std::unique_ptr<INodeProperties> NodePropertiesFactory::CreateProperties(
    PipingNodeType type, float diameter, const SectionList& sections,
    const PipingSpecification* specification, const RoutingNode* node) {
    std::unique_ptr<INodeProperties> properties;
    switch (type) {
        case PipingNodeType::EndNode:
            properties = std::make_unique<EndNodeProperties>();
            properties->Update(diameter, sections, nullptr, nullptr);
            break;
        case PipingNodeType::Transit:
            properties = std::make_unique<TransitNodeProperties>();
            properties->Update(diameter, sections, nullptr, nullptr);
            break;
        case PipingNodeType::TNode:
            properties = std::make_unique<TNodeProperties>();
            properties->Update(diameter, sections, nullptr, specification);
            break;
        case PipingNodeType::Elbow:
            properties = std::make_unique<ElbowNodeProperties>();
            properties->Update(diameter, sections, node, specification);
            break;
        case PipingNodeType::Valve:
            properties = std::make_unique<ValveNodeProperties>();
            properties->Update(diameter, sections, nullptr, specification);
            break;
        case PipingNodeType::Flange:
            properties = std::make_unique<FlangeNodeProperties>();
            properties->Update(diameter, sections, nullptr, specification);
            break;
        case PipingNodeType::Reducer:
            // Built by its constructor because its Update ignores the diameter; both ends start
            // equal, and the pipes are assigned to sides at the first Update.
            properties = std::make_unique<ReducerNodeProperties>(diameter, diameter, sections);
            break;
        case PipingNodeType::Filter:
            properties = std::make_unique<FilterNodeProperties>();
            properties->Update(diameter, sections, nullptr, specification);
            break;
        case PipingNodeType::ParametricSymbol:
            properties = std::make_unique<ParametricSymbolNodeProperties>();
            properties->Update(diameter, sections, nullptr, specification);
            break;
    }
    return properties;
}

bool PipingNodeHelper::IsAutoNode(PipingNodeType type) {
    // A type added to PipingNodeType counts as not automatic until it is listed here.
    return type == PipingNodeType::EndNode || type == PipingNodeType::Transit ||
           type == PipingNodeType::TNode || type == PipingNodeType::Elbow;
}

PipingNodeType PipingNodeHelper::GetCurrentNodeType(const RoutingNode* node) {
    const PipingNode* pipe = PipingNodeOf(node);
    // Null, a node that is not piping and a new preview node all count as end nodes.
    return pipe != nullptr ? pipe->NodeType() : PipingNodeType::EndNode;
}

// For a preview node the reference node's own properties serve as the copy they stand for: they are only
// read.
const INodeProperties* PipingNodeHelper::GetCurrentNodeProperties(const RoutingNode* node) {
    const PipingNode* pipe = PipingNodeOf(node);
    return pipe != nullptr ? &pipe->Properties() : nullptr;
}

bool PipingNodeHelper::IsNodeWithFlange(const INodeProperties* properties) {
    return properties != nullptr && properties->EndType() == EndPreparationType::Bolted;
}

bool PipingNodeHelper::IsNodeWithFlange(const RoutingNode* node) {
    return IsNodeWithFlange(GetCurrentNodeProperties(node));
}

// Changes a real piping node in place; a preview node gets null and is left alone. The returned
// pointer belongs to the node and lasts until its type changes again.
INodeProperties* PipingNodeHelper::UpdateProperties(RoutingNode* node, PipingNodeType type, float diameter,
                                                    const SectionList& sections,
                                                    const PipingSpecification* specification) {
    auto* pipe = dynamic_cast<PipingNode*>(node);
    if (pipe == nullptr) {
        return nullptr;
    }
    // The type goes first, since it may replace the object. The Update after it is still needed:
    // SetNodeType does nothing for an unchanged type, and otherwise carries over the old diameter.
    pipe->SetNodeType(type, sections);
    pipe->Properties().Update(diameter, sections, node, specification);
    return &pipe->Properties();
}

// The caller owns the result and the reference node is not changed. When the type is unchanged the
// copy keeps settings such as ValveType, which a newly made object would lose.
std::unique_ptr<INodeProperties> PipingNodeHelper::PreviewProperties(
    const routing::RoutingPreviewNode& node, PipingNodeType type, float diameter, const SectionList& sections,
    const PipingSpecification* specification) {
    const PipingNode* ref = PipingNodeOf(&node);
    if (ref == nullptr || ref->NodeType() != type) {
        return NodePropertiesFactory::CreateProperties(type, diameter, sections, specification, &node);
    }
    auto copy = ref->Properties().Copy();
    // The preview node is passed so that directions are measured from it and not from the node it
    // stands for.
    copy->Update(diameter, sections, &node, specification);
    return copy;
}

float PipingNodeHelper::GetNodeDiameter(const RoutingNode* node, float defaultDiameter) {
    // Here a new preview node is not excluded as in PipingNodeOf: if it has a reference node, that
    // node's diameter is used.
    if (const auto* preview = dynamic_cast<const routing::RoutingPreviewNode*>(node); preview != nullptr) {
        const auto* ref = dynamic_cast<const PipingNode*>(preview->RefNode());
        return ref != nullptr ? ref->Diameter() : defaultDiameter;
    }
    const auto* pipe = dynamic_cast<const PipingNode*>(node);
    return pipe != nullptr ? pipe->Diameter() : defaultDiameter;
}

// A diameter of 0 means not known, and the search goes on: the pipe, the to node, the from node,
// then the default. With 0 on the pipe and the to node and 50 on the from node the result is 50. A
// preview section is not a PipingSection, so it is sized by its end nodes.
float PipingNodeHelper::GetSectionDiameter(const RoutingSection* section, float defaultDiameter) {
    if (section == nullptr) {
        return defaultDiameter;
    }
    if (const auto* pipe = dynamic_cast<const PipingSection*>(section);
        pipe != nullptr && pipe->Diameter != 0) {
        return pipe->Diameter;
    }
    if (const float to = GetNodeDiameter(section->ToNode(), 0); to != 0) {
        return to;
    }
    if (const float from = GetNodeDiameter(section->FromNode(), 0); from != 0) {
        return from;
    }
    return defaultDiameter;
}

std::optional<math::types::Color> PipingNodeHelper::GetColor(const RoutingNode* node) {
    const RoutingNode* real = node;
    if (const auto* preview = dynamic_cast<const routing::RoutingPreviewNode*>(node); preview != nullptr) {
        real = preview->RefNode();
    }
    const auto* pipe = dynamic_cast<const PipingNode*>(real);
    return pipe != nullptr ? pipe->Color : std::nullopt;
}

std::optional<math::types::Color> PipingSectionHelper::GetColor(const RoutingSection* section) {
    if (section == nullptr) {
        return std::nullopt;
    }
    // A pipe's answer is final even when it has no colour; the end nodes are asked only for a
    // section that stands for no pipe, the from node first.
    if (const PipingSection* pipe = PipingSectionOf(section); pipe != nullptr) {
        return pipe->Color;
    }
    if (auto from = PipingNodeHelper::GetColor(section->FromNode())) {
        return from;
    }
    return PipingNodeHelper::GetColor(section->ToNode());
}

}  // namespace qzr::sketches::piping
