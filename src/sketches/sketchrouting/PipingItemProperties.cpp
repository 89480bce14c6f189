#include "sketches/sketchrouting/PipingItemProperties.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/Transform.h"
#include "math/conversions/CoordinateConversions.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/piping/PipingSpecification.h"
#include "sketches/piping/PipingSystem.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/sketchrouting/SketchRoutingSystem.h"

namespace qzr::sketches::sketchrouting {

using math::types::Vector3;
using piping::PipingNodeType;
using properties::IAttributeValueProvider;
namespace K = properties::SketchPropertyKeys;
namespace PK = PipingPropertyKeys;

namespace {

constexpr float kTolerance = 0.0001F;
constexpr double kDegreesToRadians = 0.017453292;

std::string OneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The nominal sizes of the size table by name, and the name of the size of a diameter.
std::vector<std::string> SizeNames(SketchPipingSystem& system) {
    std::vector<std::string> names;
    for (const auto& row : system.Specification().NPDs) {
        names.push_back(row.Name);
    }
    return names;
}

std::string SizeName(SketchPipingSystem& system, float diameter) {
    if (const auto* row = system.Specification().GetInfoByDiameter(diameter)) {
        return row->Name;
    }
    return system.Specification().NPDs.empty() ? std::string()
                                               : system.Specification().GetNearestByDiameter(diameter).Name;
}

// The diameter of the size of that name; none for a name the size table does not have.
std::optional<float> SizeDiameter(SketchPipingSystem& system, const std::string& name) {
    for (const auto& row : system.Specification().NPDs) {
        if (row.Name == name) {
            return row.Diameter;
        }
    }
    return std::nullopt;
}

IAttributeValueProvider& MakeAttributeIn(properties::SketchItemAttributeStore& store, const std::string& key,
                                         attributes::CustomAttributeDefinition definition, bool readOnly) {
    IAttributeValueProvider& attribute = store.CreateAttribute(key);
    definition.ReadOnly = readOnly;
    attribute.SetDefinition(std::move(definition));
    attribute.SetDeletable(false);
    attribute.SetSerializeDisabled(true);
    return attribute;
}

void SetReadOnly(IAttributeValueProvider& attribute, bool readOnly) {
    if (attribute.Definition().ReadOnly != readOnly) {
        attribute.Definition().ReadOnly = readOnly;
    }
}

}  // namespace

properties::IAttributeValueProvider& MakeRoutingAttribute(properties::SketchItemAttributeStore& store,
                                                          const std::string& key,
                                                          attributes::CustomAttributeDefinition definition,
                                                          bool readOnly) {
    return MakeAttributeIn(store, key, std::move(definition), readOnly);
}

void InitialisePipingProperties(items::SketchItem& item) {
    if (auto* set = item.GetComponent<properties::SketchProperties>()) {
        set->Initialise();
        set->Refresh();
    }
}

std::string NodeTypeName(int type) {
    switch (static_cast<PipingNodeType>(type)) {
        case PipingNodeType::EndNode:
            return "EndNode";
        case PipingNodeType::Transit:
            return "Transit";
        case PipingNodeType::TNode:
            return "TNode";
        case PipingNodeType::Elbow:
            return "Elbow";
        case PipingNodeType::Valve:
            return "Valve";
        case PipingNodeType::Flange:
            return "Flange";
        case PipingNodeType::Reducer:
            return "Reducer";
        case PipingNodeType::Filter:
            return "Filter";
        case PipingNodeType::ParametricSymbol:
            return "ParametricSymbol";
    }
    return "Error: Unknown";
}

float CalculateAngle(const routing::RoutingNode& node, const routing::RoutingSection& first,
                     const routing::RoutingSection& second) {
    const Vector3 a = first.GetDirectionRelativeToNode(&node);
    const Vector3 b = second.GetDirectionRelativeToNode(&node);
    if (a.magnitude() < kTolerance || b.magnitude() < kTolerance) {
        return 0.0F;
    }
    return 180.0F - Vector3::Angle(a, b);
}

float EstimatedRunLength(SketchPipingSystem& system, const routing::RoutingGroup& group) {
    double length = 0.0;
    for (const routing::RoutingSection* section : group.Sections()) {
        length += system.GetRealSectionLength(section);
    }
    for (routing::RoutingNode* node : group.Nodes()) {
        const piping::INodeProperties* properties = system.GetNodeProperties(node);
        if (properties == nullptr || properties->Type() == PipingNodeType::EndNode) {
            continue;
        }
        if (properties->Type() == PipingNodeType::Elbow) {
            const auto sections = system.Container().GetLinked(node);
            const float angle =
                sections.size() == 2 ? CalculateAngle(*node, *sections[0], *sections[1]) : 0.0F;
            if (std::fabs(angle) >= kTolerance) {
                length += angle * properties->PortOffset() * kDegreesToRadians;
            }
            continue;
        }
        length += 2.0 * properties->PortOffset();
    }
    return static_cast<float>(length);
}

// --- Nodes ---------------------------------------------------------------------------------------------

SketchPipingNode* PipingNodeSketchProperties::Node() const {
    return dynamic_cast<SketchPipingNode*>(Item());
}

void PipingNodeSketchProperties::Initialise() {
    InitiateTask();
    InitiatePosition(true);
    InitiateClippingAttributes();
    SketchPipingNode* node = Node();
    if (node == nullptr || node->System() == nullptr) {
        return;
    }
    SketchPipingSystem& system = *node->System();
    _type = &MakeAttributeIn(*_store, PK::NodeType, {}, true);
    _diameter = &MakeAttributeIn(*_store, K::Diameter,
                                 properties::SketchPropertyUtils::Choice(SizeNames(system)), false);
    _diameter->SetValue(SizeName(system, node->GetDiameter()));
    Subscribe(*_diameter, [this](const std::string& text) { OnDiameterChanged(text); });
    _angle =
        &MakeAttributeIn(*_store, PK::Angle, properties::SketchPropertyUtils::InputUnsignedFloat(), true);
    _angle->SetValue("0");
}

Vector3 PipingNodeSketchProperties::BottomPosition() const {
    return Item() != nullptr ? Item()->transform().position() : Vector3();
}

void PipingNodeSketchProperties::Refresh() {
    SketchPipingNode* node = Node();
    if (PositionX != nullptr) {
        SetPositionValue(math::Extensions::ToLargeEngineeringCoordinates(GetBottomPosition()));
    }
    properties::SketchProperties::Refresh();
    if (node == nullptr || node->System() == nullptr || node->Data() == nullptr || _type == nullptr) {
        return;
    }
    SketchPipingSystem& system = *node->System();
    const piping::INodeProperties* properties = system.GetNodeProperties(node->Data());
    _type->SetValue(properties != nullptr ? NodeTypeName(static_cast<int>(properties->Type()))
                                          : "Error: Unknown");
    if (properties != nullptr) {
        _diameter->SetValueSilently(SizeName(system, properties->Diameter()));
    }
    const bool bend = properties != nullptr && (properties->Type() == PipingNodeType::Elbow ||
                                                properties->Type() == PipingNodeType::TNode);
    _angle->SetHidden(!bend);
    if (bend) {
        const auto sections = system.Container().GetLinked(node->Data());
        const float angle =
            sections.size() >= 2 ? CalculateAngle(*node->Data(), *sections[0], *sections[1]) : 0.0F;
        _angle->SetValueSilently(OneDecimal(angle));
    }
}

void PipingNodeSketchProperties::OnDiameterChanged(const std::string& text) {
    SketchPipingNode* node = Node();
    if (node == nullptr || node->System() == nullptr || node->Data() == nullptr) {
        return;
    }
    SketchPipingSystem& system = *node->System();
    const auto diameter = SizeDiameter(system, text);
    if (!diameter || std::fabs(*diameter - node->GetDiameter()) < kTolerance) {
        Refresh();
        return;
    }
    system.ChangeDiameter(node->Data(), *diameter, nullptr);
    Refresh();
    SetIsDirty(true);
    RecordChange();
    RequestResponsiveUpdate();
}

// --- Sections ------------------------------------------------------------------------------------------

void PipingSectionSketchProperties::OnAwake() {
    _section = GetComponent<SketchPipingSection>();
}

items::SketchItem* PipingSectionSketchProperties::Item() const {
    return _section;
}

void PipingSectionSketchProperties::Initialise() {
    InitiateTask();
    InitiateClippingAttributes();
    if (_section == nullptr || _section->System() == nullptr) {
        return;
    }
    SketchPipingSystem& system = *_section->System();
    _diameter = &MakeAttributeIn(*_store, K::Diameter,
                                 properties::SketchPropertyUtils::Choice(SizeNames(system)), false);
    _diameter->SetValue(SizeName(system, _section->GetDiameter()));
    Subscribe(*_diameter, [this](const std::string& text) { OnDiameterChanged(text); });
    _length =
        &MakeAttributeIn(*_store, K::Length, properties::SketchPropertyUtils::InputUnsignedFloat(), true);
    _length->SetValue("0");
    Subscribe(*_length, [this](const std::string& text) { OnLengthChanged(text); });
}

void PipingSectionSketchProperties::Refresh() {
    properties::SketchProperties::Refresh();
    if (_section == nullptr || _section->System() == nullptr || _section->Data() == nullptr ||
        _length == nullptr) {
        return;
    }
    _diameter->SetValueSilently(SizeName(*_section->System(), _section->GetDiameter()));
    _length->SetValueSilently(properties::SketchPropertyUtils::Format(_section->GetLength()));
    SetReadOnly(*_length, FreeEnd() == nullptr);
}

routing::RoutingNode* PipingSectionSketchProperties::FreeEnd() const {
    const routing::RoutingSection* section = _section != nullptr ? _section->Data() : nullptr;
    if (section == nullptr) {
        return nullptr;
    }
    if (piping::PipingNodeHelper::GetCurrentNodeType(section->ToNode()) == PipingNodeType::EndNode) {
        return section->ToNode();
    }
    if (piping::PipingNodeHelper::GetCurrentNodeType(section->FromNode()) == PipingNodeType::EndNode) {
        return section->FromNode();
    }
    return nullptr;
}

void PipingSectionSketchProperties::OnDiameterChanged(const std::string& text) {
    if (_changeInProgress || _section == nullptr || _section->System() == nullptr ||
        _section->Data() == nullptr) {
        return;
    }
    _changeInProgress = true;
    SketchPipingSystem& system = *_section->System();
    const auto diameter = SizeDiameter(system, text);
    if (diameter && *diameter > kTolerance && std::fabs(*diameter - _section->GetDiameter()) >= kTolerance) {
        system.ChangeDiameter(_section->Data(), *diameter);
        RecordChange();
    }
    SetIsDirty(true);
    Refresh();
    _changeInProgress = false;
    RequestResponsiveUpdate();
}

void PipingSectionSketchProperties::OnLengthChanged(const std::string& text) {
    routing::RoutingNode* free = FreeEnd();
    const auto value = edit::TryParseWithUiCulture(text);
    if (free != nullptr && value && *value > 0.001 && _section != nullptr && _section->System() != nullptr) {
        SketchPipingSystem& system = *_section->System();
        const float current = _section->GetLength();
        const Vector3 outward = -_section->Data()->GetDirectionRelativeToNode(free).normalized();
        const Vector3 delta = outward * (static_cast<float>(*value) - current);
        system.BeginEdit();
        const auto changes = system.Container().MoveNode(free, delta);
        if (changes.IsValid()) {
            const auto info = system.ApplyChanges(changes);
            if (system.CheckSystem(info.get())) {
                RecordChange();
            }
        }
    }
    if (Context() != nullptr && _section != nullptr) {
        Context()->RepositionHandles(*_section);
    }
    SetIsDirty(true);
    Refresh();
}

// --- Runs and the system -------------------------------------------------------------------------------

void SketchPipingGroupProperties::OnAwake() {
    _group = GetComponent<SketchPipingGroup>();
}

items::SketchItem* SketchPipingGroupProperties::Item() const {
    return _group;
}

void SketchPipingGroupProperties::Initialise() {
    _name = &MakeAttributeIn(*_store, K::Name, {}, false);
    _name->SetValue(_group != nullptr ? _group->Name() : std::string());
    Subscribe(*_name, [this](const std::string& text) { OnNameChanged(text); });
    InitiateTask();
    InitiateClippingAttributes();
    _nodes = &MakeAttributeIn(*_store, PK::Nodes, {}, true);
    _sections = &MakeAttributeIn(*_store, PK::Sections, {}, true);
    _estimatedLength = &MakeAttributeIn(*_store, PK::EstimatedLength, {}, true);
}

void SketchPipingGroupProperties::Refresh() {
    properties::SketchProperties::Refresh();
    if (_group == nullptr || _group->Data() == nullptr || _group->System() == nullptr || _nodes == nullptr) {
        return;
    }
    _name->SetValueSilently(_group->Name());
    _nodes->SetValueSilently(std::to_string(_group->Data()->Nodes().size()));
    _sections->SetValueSilently(std::to_string(_group->Data()->Sections().size()));
    _estimatedLength->SetValueSilently(
        properties::SketchPropertyUtils::Format(EstimatedRunLength(*_group->System(), *_group->Data())));
}

void SketchPipingGroupProperties::OnNameChanged(const std::string& text) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos || _group == nullptr ||
        _group->Data() == nullptr) {
        Refresh();
        return;
    }
    _group->Data()->SetName(text);
    _group->Refresh();
    RecordChange();
    Refresh();
}

void SketchPipingSystemProperties::OnAwake() {
    _container = GetComponent<PipingSystemContainer>();
}

items::SketchItem* SketchPipingSystemProperties::Item() const {
    return _container;
}

void SketchPipingSystemProperties::Initialise() {
    _name = &MakeAttributeIn(*_store, K::Name, {}, false);
    _name->SetValue(_container != nullptr ? _container->Name() : std::string());
    Subscribe(*_name, [this](const std::string& text) { OnNameChanged(text); });
    _nodes = &MakeAttributeIn(*_store, PK::Nodes, {}, true);
    _sections = &MakeAttributeIn(*_store, PK::Sections, {}, true);
    _groups = &MakeAttributeIn(*_store, PK::Groups, {}, true);
}

void SketchPipingSystemProperties::Refresh() {
    properties::SketchProperties::Refresh();
    if (_container == nullptr || _container->System == nullptr || _nodes == nullptr) {
        return;
    }
    auto& routes = _container->System->Container();
    _name->SetValueSilently(_container->System->Name());
    _nodes->SetValueSilently(std::to_string(routes.Nodes().size()));
    _sections->SetValueSilently(std::to_string(routes.Sections().size()));
    _groups->SetValueSilently(std::to_string(routes.Groups().size()));
}

void SketchPipingSystemProperties::OnNameChanged(const std::string& text) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos || _container == nullptr ||
        _container->System == nullptr) {
        Refresh();
        return;
    }
    _container->System->SetName(text);
    _container->Refresh();
    RecordChange();
    Refresh();
}

}  // namespace qzr::sketches::sketchrouting
