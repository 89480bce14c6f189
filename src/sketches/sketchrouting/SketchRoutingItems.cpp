/*
 * Binds scene items to the elements of a piping route and redraws them from it: nodes, pipe
 * sections, groups and the system's container. Binding makes an item the listener of its route
 * element, and Refresh then pulls type, size, placement and colour from that element and the
 * system. Items for preview elements look through to the real element they stand for when asked
 * for their diameter. Colour flows both ways: Refresh applies the route's colour to the item,
 * while a user's change is written back to the route. Nodes and sections need their system set
 * before Refresh has any effect.
 */
#include "sketches/sketchrouting/SketchRoutingItems.h"

#include <cmath>

#include "core/logging/IDebugLogger.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/piping/PipingSystem.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/routing/RoutingPreviewContainer.h"
#include "sketches/sketchrouting/PipingNodeRendering.h"
#include "sketches/sketchrouting/SketchRoutingSystem.h"

namespace qzr::sketches::sketchrouting {

using math::types::Vector3;
using piping::PipingNodeType;

namespace {

// Serves both for comparing placements and for deciding that a reducer's two diameters are equal.
constexpr float kTolerance = 0.0001F;

bool Near(const Vector3& a, const Vector3& b) {
    return routing::ApproximatelyEqual(a, b, kTolerance);
}

}  // namespace

// --- SketchRoutingElementBase --------------------------------------------------------------------------

items::RenderInformation* SketchRoutingElementBase::Solid() const {
    // The first solid found below the scene object is taken; the result is null when there is
    // none, so callers check it.
    const auto infos = sceneObject().GetComponentsInChildren<items::RenderInformation>(true);
    return infos.empty() ? nullptr : infos.front();
}

void SketchRoutingElementBase::setSystem(SketchPipingSystem* system) {
    _system = system;
    _routingSystem = system;
}

// The item shares ownership of the element, which must therefore already be held by a shared
// pointer. The element gets only a plain pointer back to the item, which is why OnDestroy has to
// withdraw it.
void SketchRoutingElementBase::Bind(routing::IRoutingElement& element) {
    _data = element.shared_from_this();
    element.RegisterListener(this);
}

void SketchRoutingElementBase::OnDestroy() {
    // Another item may have registered on the same element since; clearing the listener
    // unconditionally would cut that item off.
    if (_data && _data->Listener() == this) {
        _data->RegisterListener(nullptr);
    }
    // Released only after the listener is withdrawn, since this may be the last reference to the
    // element.
    _data.reset();
    SketchItem::OnDestroy();
}

// --- SketchPipingNode ----------------------------------------------------------------------------------

piping::PipingNode* SketchPipingNode::Node() const {
    // A preview node is swapped for the node it refers to, so a preview item reports the real
    // node's data. The result is null when there is no such node or it is not a piping node.
    routing::RoutingNode* node = Data();
    if (const auto* preview = dynamic_cast<const routing::RoutingPreviewNode*>(node)) {
        node = preview->RefNode();
    }
    return dynamic_cast<piping::PipingNode*>(node);
}

void SketchPipingNode::SetData(routing::RoutingNode& node) {
    // Binding comes first because Refresh reads the node through Data() and returns at once
    // without it.
    Bind(node);
    sceneObject().setName("PipingNode (" + std::to_string(node.DebugId()) + ")");
    Refresh();
}

float SketchPipingNode::GetDiameter() const {
    if (const auto* node = Node()) {
        return node->Diameter();
    }
    return System() != nullptr ? System()->CurrentDiameter() : 0.0F;
}

// Picks the kind of fitting to draw. Types without a case of their own, such as EndNode and
// Transit, are drawn as a plain cylinder, as is a node without a system or properties.
NodeType SketchPipingNode::GetNodeType() const {
    const piping::INodeProperties* properties =
        System() != nullptr && Data() != nullptr ? System()->GetNodeProperties(Data()) : nullptr;
    if (properties == nullptr) {
        return NodeType::Cylinder;
    }
    switch (properties->Type()) {
        case PipingNodeType::TNode:
            return NodeType::TNode;
        case PipingNodeType::Elbow:
            return NodeType::Elbow;
        case PipingNodeType::Valve:
            return NodeType::Valve;
        case PipingNodeType::Flange:
            return NodeType::Flange;
        case PipingNodeType::Reducer:
            return NodeType::Reducer;
        case PipingNodeType::Filter:
            return NodeType::Filter;
        case PipingNodeType::ParametricSymbol:
            return NodeType::ParametricSymbol;
        default:
            return NodeType::Cylinder;
    }
}

bool SketchPipingNode::IsTransitNode() const {
    const piping::INodeProperties* properties =
        System() != nullptr && Data() != nullptr ? System()->GetNodeProperties(Data()) : nullptr;
    if (properties == nullptr) {
        return false;
    }
    if (properties->Type() == PipingNodeType::Transit) {
        return true;
    }
    // A reducer that reduces nothing counts as transit too: diameters 0.1 and 0.10005 differ by
    // 0.00005, below the tolerance, while 0.1 and 0.15 stay a real reducer.
    if (const auto* reducer = dynamic_cast<const piping::ReducerNodeProperties*>(properties)) {
        return std::fabs(reducer->Diameter() - reducer->Diameter2()) < kTolerance;
    }
    return false;
}

bool SketchPipingNode::IsPreviewItem() const {
    return dynamic_cast<const routing::RoutingPreviewNode*>(Data()) != nullptr;
}

// True on both sides of a preview: for the preview's own item and for the item whose node
// currently has a preview.
bool SketchPipingNode::HasPreview() const {
    return IsPreviewItem() || (System() != nullptr && System()->GetPreviewNode(Data()) != nullptr);
}

SketchPipingNode::SketchPipingNode() = default;
SketchPipingNode::~SketchPipingNode() = default;

void SketchPipingNode::Refresh() {
    routing::RoutingNode* node = Data();
    if (node == nullptr || System() == nullptr) {
        return;
    }
    // Each refresh starts by clearing the error mark left on the node's properties.
    if (piping::INodeProperties* properties = System()->GetNodeProperties(node)) {
        properties->SetHasError(false);
    }
    // Services are taken over only from a solid that has a mesh cache; otherwise the ones already
    // held stay in place.
    if (items::RenderInformation* solid = Solid();
        solid != nullptr && solid->services().MeshCache != nullptr) {
        RenderServices = solid->services();
    }
    const NodeType kind = GetNodeType();
    bool changed = false;
    // The rendering is made on the first refresh and replaced only when the fitting changes, for
    // instance when an end becomes an elbow and the kind goes from Cylinder to Elbow.
    if (!_rendering || kind != CurrentNodeType) {
        _rendering = PipingNodeRenderingBase::Create(kind, *this);
        CurrentNodeType = kind;
        changed = true;
    }
    // The rendering's Refresh must stand first in the condition: with the operands swapped, a
    // newly made rendering would have changed set to true and its Refresh would be skipped.
    if (_rendering->Refresh() || changed) {
        // The properties view shows the new place, size and fitting.
        UpdateSketchItemProperties();
    }
    std::optional<math::types::Color> color;
    // The transit colour takes precedence over the node's own. When the helper gives no colour,
    // the item keeps the one it has.
    if (IsTransitNode()) {
        color = TransitNodeColor;
    } else {
        color = piping::PipingNodeHelper::GetColor(node);
    }
    if (color) {
        // Passed as not changed by the user, so that drawing the node does not write the colour
        // back into it.
        ChangeColor(color, false, false);
    }
}

void SketchPipingNode::ChangeColor(const std::optional<math::types::Color>& color, bool keepOpacity,
                                   bool userChanged) {
    // The base call goes first because GetColor below must return the new colour. The cast starts
    // from Data(), not Node(), so recolouring a preview item does not reach the node it stands
    // for.
    SketchItem::ChangeColor(color, keepOpacity, userChanged);
    if (userChanged) {
        if (auto* node = dynamic_cast<piping::PipingNode*>(Data())) {
            node->Color = GetColor();
        }
    }
}

// --- SketchPipingSection -------------------------------------------------------------------------------

piping::PipingSection* SketchPipingSection::Section() const {
    routing::RoutingSection* section = Data();
    if (const auto* preview = dynamic_cast<const routing::RoutingPreviewSection*>(section)) {
        section = preview->RefSection();
    }
    return dynamic_cast<piping::PipingSection*>(section);
}

void SketchPipingSection::SetData(routing::RoutingSection& section) {
    Bind(section);
    sceneObject().setName("Pipe (" + std::to_string(section.DebugId()) + ")");
    Refresh();
    // A pipe without a colour adopts its item's, read after Refresh so that a colour applied there
    // is included. A pipe that already has one keeps it.
    if (auto* pipe = dynamic_cast<piping::PipingSection*>(&section); pipe != nullptr && !pipe->Color) {
        pipe->Color = GetColor();
    }
}

float SketchPipingSection::GetDiameter() const {
    if (const auto* section = Section()) {
        return piping::PipingNodeHelper::GetSectionDiameter(
            section, System() != nullptr ? System()->CurrentDiameter() : 0.0F);
    }
    return System() != nullptr ? System()->CurrentDiameter() : 0.0F;
}

float SketchPipingSection::GetLength() const {
    return System() != nullptr ? System()->GetRealSectionLength(Data()) : 0.0F;
}

SketchPipingNode* SketchPipingSection::FromNodeItem() const {
    return Data() != nullptr ? ItemOf<SketchPipingNode>(Data()->FromNode()) : nullptr;
}

SketchPipingNode* SketchPipingSection::ToNodeItem() const {
    return Data() != nullptr ? ItemOf<SketchPipingNode>(Data()->ToNode()) : nullptr;
}

bool SketchPipingSection::IsPreviewItem() const {
    return dynamic_cast<const routing::RoutingPreviewSection*>(Data()) != nullptr;
}

bool SketchPipingSection::HasPreview() const {
    return IsPreviewItem() || (System() != nullptr && System()->GetPreviewSection(Data()) != nullptr);
}

// Places the pipe and rebuilds its solid only when direction, size or start has changed. The
// position is set on every call, so a pipe that is merely shifted as a whole moves without a new
// shape.
void SketchPipingSection::Refresh() {
    routing::RoutingSection* section = Data();
    if (section == nullptr || System() == nullptr || section->FromNode() == nullptr ||
        section->ToNode() == nullptr) {
        return;
    }
    const float diameter = GetDiameter();
    const Vector3 direction = section->Direction();
    // Direction is the full vector between the nodes, not a unit one: from (0, 1, 0) with
    // direction (1, 0, 0) the centre is (0.5, 1, 0).
    const Vector3 centre = section->FromNode()->Position() + direction * 0.5F;
    auto& placement = transform();
    placement.setPosition(centre);
    float offsetFrom = 0.0F;
    float offsetTo = 0.0F;
    float length = System()->GetRealSectionLength(section, offsetFrom, offsetTo);
    // Fittings can use up the whole distance between the nodes; a tiny positive length keeps the
    // cylinder from becoming empty or inverted.
    if (length <= 0.0F) {
        length = 0.0001F;
    }
    bool changed = false;
    const Vector3 unit = direction.normalized();
    if (!Near(unit, _lastDirection)) {
        // The item's local x axis runs along the pipe, which is why length and start offset below
        // are x values.
        placement.setRotation(math::types::Quaternion::FromToRotation(Vector3::right, unit));
        _lastDirection = unit;
        changed = true;
    }
    // Not applied to the transform as a scale; it only remembers length and diameter to detect a
    // change.
    const Vector3 scale{length, diameter, diameter};
    if (!Near(scale, _lastScale)) {
        _lastScale = scale;
        changed = true;
    }
    // The pipe starts at the from-node's fitting, measured from the section's centre.
    const Vector3 local{offsetFrom - direction.magnitude() * 0.5F, 0.0F, 0.0F};
    // With nodes 1 apart and a fitting taking 0.2 at the from-node, local x is 0.2 - 0.5 = -0.3,
    // which lies 0.2 from that node.
    if (!Near(local, _lastLocalPosition)) {
        _lastLocalPosition = local;
        changed = true;
    }
    items::RenderInformation* solid = Solid();
    if (changed && solid != nullptr) {
        ++_shapeBuilds;
        solid->setShapeDefinition(std::make_shared<math::CylinderShapeDefinition>(
            0, diameter, length, math::Vector3D(), math::Vector3D(local.x, 0.0, 0.0)));
        solid->transform().setLocalPosition(local);
        UpdateSketchItemProperties();
    }
    if (const auto color = piping::PipingSectionHelper::GetColor(section)) {
        // Not a user change, so ChangeColor stops after the item itself and leaves the pipe's
        // stored colour and its end nodes alone.
        ChangeColor(color, true, false);
    }
}

void SketchPipingSection::ChangeColor(const std::optional<math::types::Color>& color, bool keepOpacity,
                                      bool userChanged) {
    SketchItem::ChangeColor(color, keepOpacity, userChanged);
    if (!userChanged) {
        return;
    }
    auto* pipe = dynamic_cast<piping::PipingSection*>(Data());
    if (pipe == nullptr) {
        return;
    }
    pipe->Color = GetColor();
    // The free ends of the pipe take its colour; fittings keep theirs.
    const auto recolour = [&](routing::RoutingNode* end, SketchPipingNode* item) {
        auto* node = dynamic_cast<piping::PipingNode*>(end);
        // Refreshing the end's item cannot come back here: the node recolours itself as a non-user
        // change, which writes nothing to the route.
        if (node != nullptr && node->NodeType() == PipingNodeType::EndNode) {
            node->Color = pipe->Color;
            if (item != nullptr) {
                item->Refresh();
            }
        }
    };
    recolour(pipe->ToNode(), ToNodeItem());
    recolour(pipe->FromNode(), FromNodeItem());
}

// --- SketchPipingGroup ---------------------------------------------------------------------------------

void SketchPipingGroup::SetData(routing::RoutingGroup& group) {
    // The cast back to a group needs no check, as the argument is already one. The name is not set
    // here but by Refresh.
    _data = std::static_pointer_cast<routing::RoutingGroup>(group.shared_from_this());
    group.RegisterListener(this);
}

void SketchPipingGroup::Refresh() {
    if (_data) {
        setName(_data->Name());
    }
}

// Moves the given items' elements into this group and returns true only when the route was
// changed. Unsuitable items are skipped rather than failing the call: of three items, one a
// preview and one from another system, only the third is passed on.
bool SketchPipingGroup::AddItems(const std::vector<items::SketchItem*>& moved) {
    if (_system == nullptr || !_data) {
        return false;
    }
    std::vector<std::shared_ptr<routing::IRoutingElement>> elements;
    for (items::SketchItem* item : moved) {
        const auto* routed = dynamic_cast<const SketchRoutingElementBase*>(item);
        // Only the elements of this run's own system can join it.
        if (routed == nullptr || routed->DataElement() == nullptr || routed->System() != _system ||
            routed->IsPreviewItem()) {
            continue;
        }
        elements.push_back(routed->DataElement()->shared_from_this());
    }
    if (elements.empty()) {
        return false;
    }
    // The container first works out the changes; the system applies them only if they are valid,
    // so a refused move ends before ApplyChanges.
    const routing::RoutingContainerChanges changes = _system->Container().MoveToGroup(elements, _data);
    if (!changes.IsValid()) {
        return false;  // all of them were in the run already, or a fitting whose pipes are elsewhere
    }
    _system->ApplyChanges(changes, false);
    return true;
}

void SketchPipingGroup::OnDestroy() {
    // The same guard as for nodes and pipes: a group that has meanwhile been given to another item
    // keeps that listener.
    if (_data && _data->Listener() == this) {
        _data->RegisterListener(nullptr);
    }
    _data.reset();
    SketchItemContainer::OnDestroy();
}

// --- PipingSystemContainer -----------------------------------------------------------------------------

void PipingSystemContainer::Refresh() {
    if (System != nullptr) {
        setName(System->Name());
    }
}

}  // namespace qzr::sketches::sketchrouting
