/*
 * Shows the state of piping nodes, pipes, runs and the whole system as editable attributes, and
 * carries typed values back into the routing data. Initialise creates the attributes in the store
 * and subscribes the handlers, Refresh writes the current values into them, and a handler parses
 * its text, changes the model and refreshes. Initialise has to run first, because the attribute
 * pointers that Refresh tests are set there. Refused text is usually replaced by the real value
 * through that same Refresh. Free functions supply the geometry: bend angles, roll about the pipe
 * axis, estimated run length and the one pipe that may turn about a node.
 */
#include "sketches/sketchrouting/PipingItemProperties.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/services/Globals.h"
#include "engine/scene/Transform.h"
#include "math/conversions/CoordinateConversions.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/items/ISketchItemHost.h"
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

// Shared by comparisons of different kinds: angles, diameters and the length of a cross product.
constexpr float kTolerance = 0.0001F;
constexpr double kDegreesToRadians = 0.017453292;

// Rounds to one decimal for display, so 44.96 reads "45.0"; calculations use the unrounded angle
// kept elsewhere.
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

// No name for a diameter that is no size of the table: the choice then shows no entry.
std::string SizeName(SketchPipingSystem& system, float diameter) {
    return properties::SketchPropertyUtils::FindDiameterEntry(system.Specification(), diameter);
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

// The readOnly argument overrides whatever the passed definition says. The attribute is excluded
// from serialisation, as its value is filled again from the piping data on Refresh. Callers keep
// the address of the returned reference, so the attribute has to stay in the store for as long as
// they use it.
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

// Gives other code the same set-up as the attributes made here: not deletable and not serialised.
properties::IAttributeValueProvider& MakeRoutingAttribute(properties::SketchItemAttributeStore& store,
                                                          const std::string& key,
                                                          attributes::CustomAttributeDefinition definition,
                                                          bool readOnly) {
    return MakeAttributeIn(store, key, std::move(definition), readOnly);
}

// Refresh fills the attributes that Initialise creates, so the order matters. An item without the
// properties component is left alone.
void InitialisePipingProperties(items::SketchItem& item) {
    if (auto* set = item.GetComponent<properties::SketchProperties>()) {
        set->Initialise();
        set->Refresh();
    }
}

// The switch has no default, so a number outside the listed types falls through to the error text.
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
    return properties::SketchPropertyUtils::CalcSectionsAngle(first, second, &node);
}

// Adds up the real lengths of the sections and the lengths taken up by the fittings between them.
// End nodes and nodes without properties add nothing. The sum is kept in double and narrowed once
// at the end.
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
            // A bend angle exists only between exactly two sections; with another number the elbow
            // adds nothing.
            const float angle =
                sections.size() == 2 ? CalculateAngle(*node, *sections[0], *sections[1]) : 0.0F;
            if (std::fabs(angle) >= kTolerance) {
                // Arc length, with the port offset as radius and the angle turned from degrees
                // into radians: 90 degrees at an offset of 0.1 add about 0.157.
                length += angle * properties->PortOffset() * kDegreesToRadians;
            }
            continue;
        }
        // A fitting that is not an elbow counts its port offset once for each side, so an offset
        // of 0.2 adds 0.4. Tees are counted the same way.
        length += 2.0 * properties->PortOffset();
    }
    return static_cast<float>(length);
}

// Measures how far a rotation turns about its own x axis, in degrees from 0 up to 360. The
// shortest rotation that brings x onto the turned axis serves as the zero position, and the angle
// between the two y directions is the roll. For 30 degrees about x that shortest rotation is the
// identity, so the result is 30.
float RollAngle(const math::types::Quaternion& rotation) {
    const Vector3 axis = rotation * Vector3(1, 0, 0);
    const math::types::Quaternion onto = math::types::Quaternion::FromToRotation(Vector3(1, 0, 0), axis);
    float angle = Vector3::SignedAngle(onto * Vector3(0, 1, 0), rotation * Vector3(0, 1, 0), axis);
    // The signed angle lies between -180 and 180, so -90 becomes 270.
    if (angle < 0.0F) {
        angle += 360.0F;
    }
    return angle;
}

// Finds the single section that may turn about the node, the section its angle is measured
// against, and the axis to turn about. A null Section in the result means that nothing can turn,
// and callers test that before they use the axis.
RotatableSection FindRotatableSection(SketchPipingSystem& system, routing::RoutingNode& node) {
    RotatableSection found;
    const piping::INodeProperties* here = system.GetNodeProperties(&node);
    const auto sections = system.Container().GetLinked(&node);
    std::vector<routing::RoutingSection*> turning;
    for (routing::RoutingSection* section : sections) {
        routing::RoutingNode* other = section->GetComplementaryNode(&node);
        // The cast yields null for a missing node as well as for one that is not a piping node, so
        // properties are asked for only where the far end is a piping node.
        const piping::INodeProperties* there =
            dynamic_cast<piping::PipingNode*>(other) != nullptr ? system.GetNodeProperties(other) : nullptr;
        if (system.PipingValidator().CanRotate(here, there, section)) {
            turning.push_back(section);
        }
    }
    // With two or more candidates it would be unclear which pipe a typed angle moves, so exactly
    // one is required.
    if (turning.size() != 1) {
        return found;
    }
    found.Section = turning.front();
    const Vector3 turned = found.Section->GetDirectionRelativeToNode(&node);
    float smallest = 0.0F;
    for (routing::RoutingSection* section : sections) {
        if (section == found.Section) {
            continue;
        }
        const float angle = Vector3::Angle(section->GetDirectionRelativeToNode(&node), turned);
        // The neighbour closest in direction to the turning section becomes the reference. On
        // equal angles the first one found stays.
        if (found.Reference == nullptr || angle < smallest) {
            found.Reference = section;
            smallest = angle;
        }
    }
    // A section that is alone at the node has nothing to measure an angle against.
    if (found.Reference == nullptr) {
        found.Section = nullptr;
        return found;
    }
    // The reference direction is negated so that it runs on through the node. With a reference
    // leaving along -x and a turning pipe along y, the axis is x cross y, which is z. A positive
    // turn about it therefore moves the pipe further away from the straight continuation.
    found.Axis = Vector3::Cross(-found.Reference->GetDirectionRelativeToNode(&node), turned);
    if (found.Axis.magnitude() < kTolerance) {
        // A straight pipe bends in no plane of its own yet.
        found.Section = nullptr;
        found.Reference = nullptr;
    }
    return found;
}

// --- Nodes ---------------------------------------------------------------------------------------------

SketchPipingNode* PipingNodeSketchProperties::Node() const {
    return dynamic_cast<SketchPipingNode*>(Item());
}

void PipingNodeSketchProperties::Initialise() {
    InitialiseNode(true);
}

// Creates the attributes that node kinds share. A reducer passes false because it has two
// diameters of its own and no angle. Without a system the method stops early, and Refresh notices
// that by the null _type.
void PipingNodeSketchProperties::InitialiseNode(bool withDiameterAndAngle) {
    InitiateTask();
    InitiatePosition(true);
    InitiateClippingAttributes();
    SketchPipingNode* node = Node();
    if (node == nullptr || node->System() == nullptr) {
        return;
    }
    SketchPipingSystem& system = *node->System();
    _type = &MakeAttributeIn(*_store, PK::NodeType, {}, true);
    if (!withDiameterAndAngle) {
        return;
    }
    _diameter = &properties::SketchPropertyUtils::CreateDiameter(*_store, K::Diameter, system.Specification(),
                                                                 node->GetDiameter());
    Subscribe(*_diameter, [this](const std::string& text) { OnDiameterChanged(text); });
    // Starts read-only; RefreshAngle unlocks it once it knows that a pipe can turn.
    _angle =
        &MakeAttributeIn(*_store, PK::Angle, properties::SketchPropertyUtils::InputUnsignedFloat(), true);
    // The start value is set before the handler is subscribed, so it cannot arrive there as an
    // edit.
    _angle->SetValue("0");
    Subscribe(*_angle, [this](const std::string& text) { OnAngleChanged(text); });
}

// The waiting routine holds a plain pointer to the item, so it has to be stopped before the item
// goes.
void PipingNodeSketchProperties::OnDestroy() {
    core::ExecutionController::StopRoutine(_reselect);
    properties::SketchDefaultProperties::OnDestroy();
}

Vector3 PipingNodeSketchProperties::BottomPosition() const {
    return Item() != nullptr ? Item()->transform().position() : Vector3();
}

// The position is written even for a node without data; type, diameter and angle need the node,
// its system and its data.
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
    if (properties != nullptr && _diameter != nullptr) {
        // Written silently, because showing a value must not look like an edit and run
        // OnDiameterChanged.
        _diameter->SetValueSilently(SizeName(system, properties->Diameter()));
    }
    // Last: asking for a node's properties again may make them anew.
    RefreshAngle();
}

// Relies on Refresh having checked the node, its system and its data, since it uses them without
// testing. Only elbows and tees outside a preview show an angle; otherwise the attribute is
// hidden.
void PipingNodeSketchProperties::RefreshAngle() {
    if (_angle == nullptr) {
        return;
    }
    SketchPipingNode* node = Node();
    SketchPipingSystem& system = *node->System();
    const piping::INodeProperties* properties = system.GetNodeProperties(node->Data());
    // A preview's stand-in shows no properties; its pipes are the preview's.
    const bool bend =
        properties != nullptr && !node->IsPreviewItem() &&
        (properties->Type() == PipingNodeType::Elbow || properties->Type() == PipingNodeType::TNode);
    _angle->SetHidden(!bend);
    if (!bend) {
        return;
    }
    const auto sections = system.Container().GetLinked(node->Data());
    // Kept unrounded, because OnAngleChanged turns the pipe by the difference between the typed
    // angle and this one.
    _currentAngle = sections.size() >= 2 ? CalculateAngle(*node->Data(), *sections[0], *sections[1]) : 0.0F;
    const bool tee = properties->Type() == PipingNodeType::TNode;
    const RotatableSection turning = FindRotatableSection(system, *node->Data());
    if (tee && turning.Section != nullptr) {
        // A tee that already stands at 90 degrees is locked: 90.005 is read-only, while 89.9 can
        // still be edited.
        SetReadOnly(*_angle, std::fabs(_currentAngle - 90.0F) < 0.01F);
    } else {
        SetReadOnly(*_angle, turning.Section == nullptr);
    }
    _angle->SetValueSilently(OneDecimal(_currentAngle));
}

void PipingNodeSketchProperties::OnDiameterChanged(const std::string& text) {
    SketchPipingNode* node = Node();
    if (node == nullptr || node->System() == nullptr || node->Data() == nullptr) {
        return;
    }
    SketchPipingSystem& system = *node->System();
    const auto diameter = SizeDiameter(system, text);
    // A name missing from the size table, or the size already in place, changes nothing; Refresh
    // puts the real size back on display.
    if (!diameter || std::fabs(*diameter - node->GetDiameter()) < kTolerance) {
        Refresh();
        return;
    }
    system.ChangeDiameter(node->Data(), *diameter, nullptr);
    Refresh();
    SetIsDirty(true);
    RecordChange();
    RequestResponsiveUpdate();
    Reselect();
}

// Turns the one movable pipe so that the angle at the node becomes the typed one. Text that is not
// a number, or a node where nothing can turn, leads back to the current value.
void PipingNodeSketchProperties::OnAngleChanged(const std::string& text) {
    SketchPipingNode* node = Node();
    const auto value = edit::TryParseWithUiCulture(text);
    if (node == nullptr || node->System() == nullptr || node->Data() == nullptr || !value) {
        Refresh();
        return;
    }
    SketchPipingSystem& system = *node->System();
    routing::RoutingNode& pivot = *node->Data();
    const RotatableSection turning = FindRotatableSection(system, pivot);
    if (turning.Section == nullptr) {
        Refresh();
        return;
    }
    // The pipe turns with its free end about the node.
    const math::types::Quaternion rotation = math::types::Quaternion::AngleAxis(
        static_cast<float>(*value) - _currentAngle, turning.Axis.normalized());
    routing::RoutingNode* free = turning.Section->GetComplementaryNode(&pivot);
    routing::RoutingContainer& routes = system.Container();
    // The edit is opened before the position changes, so that the move belongs to it.
    system.BeginEdit();
    // Rotating the offset from the pivot keeps the distance between the two nodes, so the pipe
    // changes direction but not its node-to-node length.
    free->SetPosition(pivot.Position() + rotation * (free->Position() - pivot.Position()));
    routing::RoutingContainerChanges changes;
    changes.AddChanged(routes.Shared(free));
    changes.AddChanged(routes.Shared(turning.Section));
    const auto info = system.ApplyChanges(changes);
    // The change is recorded only if the system check passes. The refresh and the new selection
    // below follow in both cases, so the panel shows whatever state results.
    if (system.CheckSystem(info.get())) {
        SetIsDirty(true);
        if (auto* pipe = ItemOf<SketchPipingSection>(turning.Section)) {
            pipe->Refresh();
        }
        RecordChange();
    }
    Refresh();
    Reselect();
}

namespace {

// Gives up control once before it touches the selection, so the handler that started it can finish
// first. The host is read after the wait, since the item may have lost it by then. Clearing first
// makes the selection a new one even if the item was already selected.
core::Routine SelectAgain(items::SketchItem* item) {
    co_yield nullptr;
    if (items::ISketchItemHost* host = item->Host()) {
        host->ClearSelection();
        host->SelectExclusively(*item);
    }
}

}  // namespace

void PipingNodeSketchProperties::Reselect() {
    SketchPipingNode* node = Node();
    if (node == nullptr || node->Host() == nullptr) {
        return;
    }
    // A routine still waiting from an earlier edit is replaced, so quick successive edits leave
    // one selection to be done.
    core::ExecutionController::StopRoutine(_reselect);
    _reselect = core::ExecutionController::StartRoutine(SelectAgain(node));
}

// --- Valves and symbols --------------------------------------------------------------------------------

void RotatablePipingNodeProperties::Initialise() {
    // Made before the base attributes and without needing a system, so the rotation exists even
    // where the base stops early.
    RotationZ = &CreateNumber(PK::Rotation, properties::SketchPropertyUtils::InputFloat(), "0", false);
    Subscribe(*RotationZ, [this](const std::string& text) { OnRotationChanged(text); });
    PipingNodeSketchProperties::Initialise();
}

void RotatablePipingNodeProperties::Refresh() {
    PipingNodeSketchProperties::Refresh();
    if (RotationZ != nullptr && Node() != nullptr && Node()->Data() != nullptr) {
        // Rounded to two decimals. A roll of 359.996 would become 360, which is the same position
        // as 0 and is shown as 0.
        const double roll =
            std::round(static_cast<double>(RollAngle(Node()->transform().rotation())) * 100.0) / 100.0;
        RotationZ->SetValueSilently(properties::SketchPropertyUtils::Format(roll >= 360.0 ? 0.0 : roll));
    }
}

void RotatablePipingNodeProperties::OnRotationChanged(const std::string& text) {
    SketchPipingNode* node = Node();
    const auto value = edit::TryParseWithUiCulture(text);
    if (node == nullptr || node->Data() == nullptr || node->System() == nullptr || !value) {
        Refresh();
        return;
    }
    const math::types::Quaternion current = node->transform().rotation();
    const Vector3 axis = current * Vector3(1, 0, 0);
    // Turns by the difference to the present roll: from 30 to a typed 90 it is 60 degrees. The
    // axis is the item's x axis after its rotation, so the turn is multiplied from the left.
    const math::types::Quaternion turn =
        math::types::Quaternion::AngleAxis(static_cast<float>(*value) - RollAngle(current), axis);
    node->Data()->SetOrientation(turn * node->Data()->Orientation());
    // Refresh reads the roll from the item's transform, so the item is brought up to date from the
    // changed data first.
    node->Refresh();
    SetIsDirty(true);
    Refresh();
    RecordChange();
}

// --- Parametric symbols --------------------------------------------------------------------------------

void PipingParametricSymbolNodeProprties::Initialise() {
    _endPreporation = &properties::SketchPropertyUtils::CreateEndPreparation(
        *_store, PK::EndPreparation, piping::EndPreparationType::Bolted);
    Subscribe(*_endPreporation, [this](const std::string& text) { OnEndPreparationChanged(text); });
    RotatablePipingNodeProperties::Initialise();
}

// Besides showing the current end type, this decides whether "Female" can be chosen for the
// symbol's present diameter.
void PipingParametricSymbolNodeProprties::Refresh() {
    RotatablePipingNodeProperties::Refresh();
    SketchPipingNode* node = Node();
    if (_endPreporation == nullptr || node == nullptr || node->System() == nullptr ||
        node->Data() == nullptr) {
        return;
    }
    auto* symbol = dynamic_cast<piping::ParametricSymbolNodeProperties*>(
        node->System()->GetNodeProperties(node->Data()));
    if (symbol == nullptr) {
        return;
    }
    const piping::PipingDiameter* row = node->System()->Specification().GetInfoByDiameter(symbol->Diameter());
    if (const auto& list = _endPreporation->Definition().CodeList) {
        for (const auto& entry : list->Entries) {
            if (entry->Value == "Female") {
                // Red marks the entry when the size table has no row for the diameter or the row
                // has no female measures; otherwise the colour is cleared. The colour is more than
                // decoration, as OnEndPreparationChanged refuses an entry that has one.
                entry->Color = row == nullptr || row->FemaleParams == nullptr
                                   ? std::optional<math::types::Color>(math::types::Color(1, 0, 0, 1))
                                   : std::nullopt;
            }
        }
    }
    _endPreporation->SetValueSilently(properties::SketchPropertyUtils::EndPreparationName(symbol->EndType()));
}

// Looks the text up in the code list first, so text outside the list is refused in the same way as
// an entry marked with a colour.
void PipingParametricSymbolNodeProprties::OnEndPreparationChanged(const std::string& text) {
    SketchPipingNode* node = Node();
    const auto& list = _endPreporation->Definition().CodeList;
    const attributes::CodeListEntry* entry = list != nullptr ? list->Find(text) : nullptr;
    if (node == nullptr || node->System() == nullptr || node->Data() == nullptr || entry == nullptr ||
        entry->Color.has_value()) {
        // An end the size table has no measures for is refused.
        Refresh();
        return;
    }
    auto* symbol = dynamic_cast<piping::ParametricSymbolNodeProperties*>(
        node->System()->GetNodeProperties(node->Data()));
    if (symbol == nullptr) {
        Refresh();
        return;
    }
    // Texts other than "Male" and "Female" map to Bolted, so a new list entry needs its own case
    // here.
    const piping::EndPreparationType type = text == "Male"     ? piping::EndPreparationType::Male
                                            : text == "Female" ? piping::EndPreparationType::Female
                                                               : piping::EndPreparationType::Bolted;
    symbol->ChangeEndPreparation(type);
    node->System()->Refresh();
    node->Refresh();
    // The pipes linked to the symbol are refreshed too, because they meet it at the end that has
    // just changed.
    for (routing::RoutingSection* section : node->System()->Container().GetLinked(node->Data())) {
        if (auto* pipe = ItemOf<SketchPipingSection>(section)) {
            pipe->Refresh();
        }
    }
    SetIsDirty(true);
    Refresh();
    RecordChange();
    RequestResponsiveUpdate();
}

// --- Reducers ------------------------------------------------------------------------------------------

void PipeReducerSketchProperties::Initialise() {
    // Leaves out the common diameter and angle. With _angle still null, the base RefreshAngle
    // returns at once for a reducer.
    InitialiseNode(false);
    SketchPipingNode* node = Node();
    if (node == nullptr || node->System() == nullptr) {
        return;
    }
    const auto sizes = SizeNames(*node->System());
    // Reuses the base class's pointer for the first side, so the base Refresh writes to this
    // attribute as well.
    _diameter =
        &MakeAttributeIn(*_store, PK::Diameter1, properties::SketchPropertyUtils::Choice(sizes), false);
    _diameter->SetValue(std::string("0"));
    Subscribe(*_diameter, [this](const std::string& text) { OnReducerDiameterChanged(text, 1); });
    _diameter2 =
        &MakeAttributeIn(*_store, PK::Diameter2, properties::SketchPropertyUtils::Choice(sizes), false);
    _diameter2->SetValue(std::string("0"));
    Subscribe(*_diameter2, [this](const std::string& text) { OnReducerDiameterChanged(text, 2); });
}

void PipeReducerSketchProperties::Refresh() {
    PipingNodeSketchProperties::Refresh();
    SketchPipingNode* node = Node();
    // _diameter2 is created after _diameter, so testing it covers both pointers.
    if (_diameter2 == nullptr || node == nullptr || node->System() == nullptr || node->Data() == nullptr) {
        return;
    }
    SketchPipingSystem& system = *node->System();
    if (auto* reducer =
            dynamic_cast<piping::ReducerNodeProperties*>(system.GetNodeProperties(node->Data()))) {
        _diameter->SetValueSilently(SizeName(system, reducer->Diameter()));
        _diameter2->SetValueSilently(SizeName(system, reducer->Diameter2()));
    }
}

// Applies a new size to one side of the reducer, where side 1 is the first diameter and another
// value the second. The flag keeps changes raised during the update from entering here again.
void PipeReducerSketchProperties::OnReducerDiameterChanged(const std::string& text, int side) {
    SketchPipingNode* node = Node();
    if (_changeInProgress || node == nullptr || node->System() == nullptr || node->Data() == nullptr) {
        return;
    }
    _changeInProgress = true;
    SketchPipingSystem& system = *node->System();
    auto* reducer = dynamic_cast<piping::ReducerNodeProperties*>(system.GetNodeProperties(node->Data()));
    const auto diameter = SizeDiameter(system, text);
    if (reducer != nullptr && diameter) {
        const float current = side == 1 ? reducer->Diameter() : reducer->Diameter2();
        // The tolerance grows with the size: around 0.1 a difference up to 0.0000001 counts as
        // equal. Compared with zero this holds only for zero itself, hence the extra absolute
        // limit in the condition below.
        const auto near = [](float a, float b) {
            return std::fabs(a - b) <= 1e-6F * std::max(std::fabs(a), std::fabs(b));
        };
        if (!near(*diameter, 0.0F) && std::fabs(*diameter) > 1e-6F && !near(*diameter, current)) {
            // A side with a pipe is changed through that section by the system. An open side has
            // no section, so its diameter is set on the reducer and the system is refreshed
            // afterwards.
            if (routing::RoutingSection* section = side == 1 ? reducer->Section1() : reducer->Section2()) {
                system.ChangeDiameter(section, *diameter);
            } else {
                if (side == 1) {
                    reducer->SetDiameter(*diameter);
                } else {
                    reducer->SetDiameter2(*diameter);
                }
                system.Refresh();
            }
            RecordChange();
        }
    }
    SetIsDirty(true);
    Refresh();
    // Released after Refresh, so that values written there are still covered by the guard.
    _changeInProgress = false;
    RequestResponsiveUpdate();
}

// --- Filters -------------------------------------------------------------------------------------------

void PipeFilterSketchProperties::OnAwake() {
    PipingNodeSketchProperties::OnAwake();
    // The button is owned here, and Initialise passes only a plain pointer to the property list.
    // OnAwake therefore has to come before Initialise, and the button must live as long as the
    // list uses it.
    _filterDirectionButton = std::make_unique<properties::SketchItemButtonProperty>(
        PK::Direction, PK::Direction, "", properties::SketchItemPropertyType::IconButton);
    _filterDirectionButton->OnClick = [this](const std::string&) { FlipDirection(); };
}

void PipeFilterSketchProperties::Initialise() {
    PipingNodeSketchProperties::Initialise();
    PropertyList.Add(_filterDirectionButton.get());
}

void PipeFilterSketchProperties::Refresh() {
    PipingNodeSketchProperties::Refresh();
    SketchPipingNode* node = Node();
    // A preview item keeps its button as it is; the direction is read for real nodes only.
    if (node == nullptr || node->System() == nullptr || node->Data() == nullptr || node->IsPreviewItem()) {
        return;
    }
    if (auto* filter =
            dynamic_cast<piping::FilterNodeProperties*>(node->System()->GetNodeProperties(node->Data()))) {
        _filterDirectionButton->SetValue(filter->PositiveDirection ? "True" : "False");
        _filterDirectionButton->UpdateLabel();
    }
}

void PipeFilterSketchProperties::FlipDirection() {
    SketchPipingNode* node = Node();
    if (node == nullptr || node->System() == nullptr || node->Data() == nullptr) {
        return;
    }
    auto* filter =
        dynamic_cast<piping::FilterNodeProperties*>(node->System()->GetNodeProperties(node->Data()));
    if (filter == nullptr) {
        return;
    }
    // Flipping touches neither positions nor sections, so refreshing the node's item is enough and
    // the system is left alone.
    filter->PositiveDirection = !filter->PositiveDirection;
    node->Refresh();
    SetIsDirty(true);
    Refresh();
    RecordChange();
    RequestResponsiveUpdate();
}

// --- Sections ------------------------------------------------------------------------------------------

void PipingSectionSketchProperties::OnAwake() {
    // Looked up once and kept; it is null without the component, which the methods below test for.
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
    _diameter = &properties::SketchPropertyUtils::CreateDiameter(*_store, K::Diameter, system.Specification(),
                                                                 _section->GetDiameter());
    Subscribe(*_diameter, [this](const std::string& text) { OnDiameterChanged(text); });
    // Read-only at first; Refresh opens it for editing when the pipe has a free end.
    _length =
        &MakeAttributeIn(*_store, K::Length, properties::SketchPropertyUtils::InputUnsignedFloat(), true);
    _length->SetValue("0");
    Subscribe(*_length, [this](const std::string& text) { OnLengthChanged(text); });
}

void PipingSectionSketchProperties::Refresh() {
    properties::SketchProperties::Refresh();
    // _length is the last attribute that Initialise makes, so a set pointer means that _diameter
    // exists too.
    if (_section == nullptr || _section->System() == nullptr || _section->Data() == nullptr ||
        _length == nullptr) {
        return;
    }
    _diameter->SetValueSilently(SizeName(*_section->System(), _section->GetDiameter()));
    _length->SetValueSilently(properties::SketchPropertyUtils::Format(_section->GetLength()));
    SetReadOnly(*_length, FreeEnd() == nullptr);
}

// Shows the angle of a turn in progress. The attribute is made on the first call and reused; an
// empty angle hides it without removing it, which is left to EndTurnAngle.
void PipingSectionSketchProperties::ShowTurnAngle(std::optional<float> angle) {
    if (_turnAngle == nullptr) {
        _turnAngle =
            &MakeAttributeIn(*_store, PK::Angle, properties::SketchPropertyUtils::InputUnsignedFloat(), true);
    }
    if (angle) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(*angle));
        std::string text = buffer;
        const std::string_view separator = core::Globals::UiCultureInformation().NumberDecimalSeparator;
        // The number is shown with the user's decimal separator, so 45.5 becomes "45,5" where that
        // is a comma. An empty separator leaves the point in place.
        if (const auto dot = text.find('.'); dot != std::string::npos && !separator.empty()) {
            text.replace(dot, 1, separator);
        }
        _turnAngle->SetValueSilently(text);
    }
    _turnAngle->SetHidden(!angle.has_value());
    Refreshed.Invoke();
}

void PipingSectionSketchProperties::EndTurnAngle() {
    if (_turnAngle == nullptr) {
        return;
    }
    // The key is read while the attribute still exists. The pointer is then cleared so that the
    // next ShowTurnAngle creates a new attribute instead of using a removed one.
    _store->TryRemoveAttribute(_turnAngle->AttributeKey());
    _turnAngle = nullptr;
    Refreshed.Invoke();
}

// Returns the end that can move when the length changes, or null when both ends are connected to
// something. If both are free, the to-node is preferred.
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
    // Sizes that are unknown, practically zero or equal to the present one are passed over, and
    // the Refresh below restores the display.
    if (diameter && *diameter > kTolerance && std::fabs(*diameter - _section->GetDiameter()) >= kTolerance) {
        system.ChangeDiameter(_section->Data(), *diameter);
        RecordChange();
    }
    SetIsDirty(true);
    Refresh();
    _changeInProgress = false;
    RequestResponsiveUpdate();
}

// Lengthens or shortens the pipe by moving its free end along the pipe. Lengths of 0.001 or less
// are refused, as is a pipe without a free end.
void PipingSectionSketchProperties::OnLengthChanged(const std::string& text) {
    routing::RoutingNode* free = FreeEnd();
    const auto value = edit::TryParseWithUiCulture(text);
    if (free != nullptr && value && *value > 0.001 && _section != nullptr && _section->System() != nullptr) {
        SketchPipingSystem& system = *_section->System();
        const float current = _section->GetLength();
        const Vector3 outward = -_section->Data()->GetDirectionRelativeToNode(free).normalized();
        // The free end moves by the difference: from 2 to a typed 3.5 it goes 1.5 outward, and
        // from 2 to 1.5 it goes 0.5 back towards the other end.
        const Vector3 delta = outward * (static_cast<float>(*value) - current);
        system.BeginEdit();
        const auto changes = system.Container().MoveNode(free, delta);
        // An invalid move is not applied, and one that fails the system check is not recorded.
        if (changes.IsValid()) {
            const auto info = system.ApplyChanges(changes);
            if (system.CheckSystem(info.get())) {
                RecordChange();
            }
        }
    }
    // Runs after refused input too, so the handles and the displayed length match the pipe as it
    // now is.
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
    // The counts and the length are results, so they are read-only and stay empty until the first
    // Refresh.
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

// Empty or blank text is refused and the old name comes back. Other text is stored as typed,
// including spaces at its ends.
void SketchPipingGroupProperties::OnNameChanged(const std::string& text) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos || _group == nullptr ||
        _group->Data() == nullptr) {
        Refresh();
        return;
    }
    _group->Data()->SetName(text);
    // Refresh shows the item's name, not the data's, so the item is refreshed before the panel.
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
    // The container can exist without a system; the values then stay as they were.
    if (_container == nullptr || _container->System == nullptr || _nodes == nullptr) {
        return;
    }
    auto& routes = _container->System->Container();
    // Taken from the system itself, while Initialise starts with the container's name.
    _name->SetValueSilently(_container->System->Name());
    _nodes->SetValueSilently(std::to_string(routes.Nodes().size()));
    _sections->SetValueSilently(std::to_string(routes.Sections().size()));
    _groups->SetValueSilently(std::to_string(routes.Groups().size()));
}

// Follows the same rule as for a run: a blank name is refused, another is stored untrimmed. The
// container is refreshed before the change is recorded.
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
