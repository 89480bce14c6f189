#include "sketches/sketchrouting/RoutingFactories.h"

#include <algorithm>
#include <cmath>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/types/Ray.h"
#include "math/types/ScenePlane.h"
#include "sketches/catalogue/SketchCatalogueChoice.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/piping/PipingSystem.h"
#include "sketches/properties/SketchProperties.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/routing/RoutingPreviewContainer.h"
#include "sketches/routing/RoutingValidator.h"
#include "sketches/sketchrouting/PipingItemProperties.h"
#include "sketches/sketchrouting/SketchDuctSystems.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/sketchrouting/SketchRoutingSystem.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"

namespace qzr::sketches::sketchrouting {

using items::SketchItem;
using items::SketchItemType;
using math::types::Vector3;
using T = SketchItemType;

namespace {

// The colour a new pipe is drawn in until it has its own: the saved files' mid grey.
constexpr math::types::Color kPipeColor{128.0F / 255.0F, 128.0F / 255.0F, 128.0F / 255.0F, 1.0F};

template <typename Item, typename Info>
Item* MakeRoutingObject(const factories::ISketchItemDescriptor& descriptor,
                        factories::ISketchFactoryHost& host) {
    engine::SceneObject* view = host.CurrentViewObject();
    if (view == nullptr) {
        return nullptr;
    }
    auto* object = engine::SceneObject::Create(
        items::ToString(descriptor.Type) + " " + std::to_string(host.NextCreateCounter()), view);
    object->transform().setLocalPosition(descriptor.Position.ToVector3());
    auto* item = object->AddComponent<Item>();
    if constexpr (!std::is_void_v<Info>) {
        auto* solid = engine::SceneObject::Create("Solid", object);
        solid->AddComponent<engine::MeshFilter>();
        solid->AddComponent<engine::MeshRenderer>();
        auto* information = solid->AddComponent<Info>();
        information->setServices(host.RenderServices());
        information->InitialColor = kPipeColor;
    }
    return item;
}

bool IsRoutingItem(const SketchItem* item) {
    return item != nullptr && SketchRoutingSystemFacade::IsRoutingType(item->Type);
}

}  // namespace

Vector3 CorrectNormalToAxe(const Vector3& normal) {
    const float x = std::fabs(normal.x);
    const float y = std::fabs(normal.y);
    const float z = std::fabs(normal.z);
    Vector3 axis;
    if (x > y && x > z) {
        axis = {normal.x, 0.0F, 0.0F};
    } else if (y > z && y > x) {
        axis = {0.0F, normal.y, 0.0F};
    } else {
        axis = {0.0F, 0.0F, normal.z};
    }
    return axis.normalized();
}

// --- Handle behaviours ---------------------------------------------------------------------------------

namespace {

bool AreCollinear(const Vector3& a, const Vector3& b) {
    if (a.sqrMagnitude() < 1e-12F || b.sqrMagnitude() < 1e-12F) {
        return true;
    }
    return std::fabs(std::fabs(Vector3::Dot(a.normalized(), b.normalized())) - 1.0F) < 0.0001F;
}

bool SamePoint(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) < 0.0001F && std::fabs(a.y - b.y) < 0.0001F && std::fabs(a.z - b.z) < 0.0001F;
}

// Valves and symbol fittings have a roll of their own about their pipe.
bool RollsAboutItsPipe(const SketchRoutingElementBase& item) {
    const auto* node = dynamic_cast<const piping::PipingNode*>(item.DataElement());
    return node != nullptr && !item.IsPreviewItem() &&
           (node->NodeType() == piping::PipingNodeType::Valve ||
            node->NodeType() == piping::PipingNodeType::ParametricSymbol);
}

std::shared_ptr<items::HandlerInfo> Handler(items::SketchEditMode mode, const Vector3& direction,
                                            const Vector3& centre, const SketchItem& item,
                                            SketchItem* handled = nullptr) {
    return std::make_shared<items::HandlerInfo>(mode, direction, centre, item.Target, handled);
}

}  // namespace

SketchRoutingNodeHandleBehaviour::SketchRoutingNodeHandleBehaviour(SketchRoutingElementBase& item,
                                                                   SketchRoutingSystem& system)
    : SketchRoutingHandleBehaviour(item), _node(item), _system(system) {}

routing::RoutingNode* SketchRoutingNodeHandleBehaviour::EditableNode() const {
    auto* node = dynamic_cast<routing::RoutingNode*>(_node.DataElement());
    if (node == nullptr || _node.IsPreviewItem() || _system.Preview().IsActive()) {
        return nullptr;
    }
    return node;
}

bool SketchRoutingNodeHandleBehaviour::AllowsMove(const Vector3& direction) const {
    routing::RoutingNode* node = EditableNode();
    return node != nullptr && _system.Validator().EvaluateMoveNodeDirection(node, direction).CanMove;
}

bool SketchRoutingNodeHandleBehaviour::AllowsScale(const Vector3& direction) const {
    routing::RoutingNode* node = EditableNode();
    return node != nullptr && _system.Validator().EvaluateMoveNodeDirection(node, direction).CanExtrude;
}

std::vector<routing::NodeDirectionInfo> SketchRoutingNodeHandleBehaviour::GetAllowedMoveDirections() const {
    routing::RoutingNode* node = EditableNode();
    return node != nullptr ? _system.Validator().GetAllowedMoveDirections(node)
                           : std::vector<routing::NodeDirectionInfo>{};
}

items::HandlerInfoList SketchRoutingNodeHandleBehaviour::GetHandlers(items::SketchEditMode mode) const {
    items::HandlerInfoList handlers;
    routing::RoutingNode* node = EditableNode();
    if (node == nullptr || (mode != items::SketchEditMode::Move && mode != items::SketchEditMode::Scale)) {
        return handlers;
    }
    for (const routing::NodeDirectionInfo& allowed : GetAllowedMoveDirections()) {
        if (mode == items::SketchEditMode::Move ? allowed.CanMove : allowed.CanExtrude) {
            handlers.push_back(Handler(mode, allowed.Direction, node->Position(), _node));
        }
    }
    return handlers;
}

SketchPipingNodeHandleBehaviour::SketchPipingNodeHandleBehaviour(SketchRoutingElementBase& item,
                                                                 SketchPipingSystem& system)
    : SketchRoutingNodeHandleBehaviour(item, system), _piping(system) {}

bool SketchPipingNodeHandleBehaviour::Rotatable() const {
    return RollsAboutItsPipe(NodeItem()) && !System().Preview().IsActive();
}

bool SketchPipingNodeHandleBehaviour::AllowsRotate(const Vector3& direction) const {
    return Rotatable() && direction == Vector3::right;
}

std::vector<routing::NodeDirectionInfo> SketchPipingNodeHandleBehaviour::GetAllowedMoveDirections() const {
    std::vector<routing::NodeDirectionInfo> allowed;
    routing::RoutingNode* node = EditableNode();
    if (node == nullptr) {
        return allowed;
    }
    std::vector<Vector3> candidates;
    const auto* properties = _piping.GetNodeProperties(node);
    if (properties != nullptr && properties->Type() == piping::PipingNodeType::Elbow) {
        // Away from each of its sections first, then along them.
        const auto sections = _piping.Container().GetLinked(node);
        for (const routing::RoutingSection* section : sections) {
            candidates.push_back(-section->GetDirectionRelativeToNode(node).normalized());
        }
        for (const routing::RoutingSection* section : sections) {
            candidates.push_back(section->GetDirectionRelativeToNode(node).normalized());
        }
    } else {
        const math::types::Quaternion rotation = NodeItem().transform().rotation();
        for (const Vector3& axis : routing::All6Directions()) {
            candidates.push_back(rotation * axis);
        }
    }
    for (const Vector3& candidate : candidates) {
        routing::NodeDirectionInfo info = _piping.Validator().EvaluateMoveNodeDirection(node, candidate);
        if (info.IsValid()) {
            allowed.push_back(std::move(info));
        }
    }
    return allowed;
}

items::HandlerInfoList SketchPipingNodeHandleBehaviour::GetHandlers(items::SketchEditMode mode) const {
    items::HandlerInfoList handlers;
    routing::RoutingNode* node = EditableNode();
    if (node == nullptr) {
        return handlers;
    }
    if (mode == items::SketchEditMode::Rotate) {
        // The roll about the fitting's own x axis (in the item's frame: the rotate handle turns it).
        if (Rotatable()) {
            handlers.push_back(Handler(mode, Vector3::right, NodeItem().transform().position(), NodeItem()));
        }
        return handlers;
    }
    if (mode != items::SketchEditMode::Move && mode != items::SketchEditMode::Scale) {
        return handlers;
    }
    for (const routing::NodeDirectionInfo& allowed : GetAllowedMoveDirections()) {
        if (mode == items::SketchEditMode::Scale && allowed.CanExtrude) {
            handlers.push_back(Handler(mode, allowed.Direction, node->Position(), NodeItem()));
        } else if (allowed.CanMove) {
            handlers.push_back(
                Handler(items::SketchEditMode::Move, allowed.Direction, node->Position(), NodeItem()));
        }
    }
    return handlers;
}

SketchRoutingSectionHandleBehaviour::SketchRoutingSectionHandleBehaviour(SketchRoutingElementBase& item,
                                                                         SketchRoutingSystem& system)
    : SketchRoutingHandleBehaviour(item), _section(item), _system(system) {}

routing::RoutingSection* SketchRoutingSectionHandleBehaviour::EditableSection() const {
    auto* section = dynamic_cast<routing::RoutingSection*>(_section.DataElement());
    if (section == nullptr || _section.IsPreviewItem() || _system.Preview().IsActive()) {
        return nullptr;
    }
    return section;
}

bool SketchRoutingSectionHandleBehaviour::AllowsMove(const Vector3& direction) const {
    routing::RoutingSection* section = EditableSection();
    return section != nullptr && _system.Validator().EvaluateMoveSectionDirection(section, direction).IsValid();
}

items::HandlerInfoList SketchRoutingSectionHandleBehaviour::NodeHandlers(
    routing::RoutingNode* node, const routing::RoutingSection& section) const {
    items::HandlerInfoList kept;
    if (node == nullptr || _system.Container().GetLinked(node).size() != 1) {
        return kept;
    }
    auto* item = ItemOf<SketchRoutingElementBase>(node);
    const auto* behaviour =
        item != nullptr ? dynamic_cast<const items::SketchRoutingHandleBehaviour*>(item->HandleBehaviour()) : nullptr;
    if (behaviour == nullptr) {
        return kept;
    }
    const Vector3 along = section.GetDirectionRelativeToNode(node);
    for (const items::SketchEditMode mode : {items::SketchEditMode::Move, items::SketchEditMode::Scale}) {
        for (const auto& handler : behaviour->GetHandlers(mode)) {
            const bool extrudes = handler->Mode == items::SketchEditMode::Scale;
            const int parallelism = routing::Parallelism(handler->Direction, along);
            // Into the section: neither; out of its end: lengthening only; across it: growing only.
            if (parallelism == 1 || (parallelism == -1 && extrudes) || (parallelism == 0 && !extrudes)) {
                continue;
            }
            const bool seen = std::any_of(kept.begin(), kept.end(), [&](const auto& each) {
                return each->Mode == handler->Mode && each->Direction == handler->Direction;
            });
            if (!seen) {
                auto copy = std::make_shared<items::HandlerInfo>(*handler);
                copy->Item = item;
                kept.push_back(std::move(copy));
            }
        }
    }
    return kept;
}

items::HandlerInfoList SketchRoutingSectionHandleBehaviour::GetHandlers(items::SketchEditMode mode) const {
    items::HandlerInfoList handlers;
    routing::RoutingSection* section = EditableSection();
    if (section == nullptr) {
        return handlers;
    }
    if (mode == items::SketchEditMode::Move) {
        const Vector3 centre = section->FromNode()->Position() + section->Direction() * 0.5F;
        for (const routing::MoveSectionDirectionInfo& allowed : _system.Validator().GetAllowedMoveDirections(section)) {
            handlers.push_back(Handler(mode, allowed.Direction, centre, _section, &_section));
        }
    } else if (mode == items::SketchEditMode::Scale) {
        for (routing::RoutingNode* node : {section->ToNode(), section->FromNode()}) {
            for (auto& handler : NodeHandlers(node, *section)) {
                handlers.push_back(std::move(handler));
            }
        }
    }
    return handlers;
}

SketchPipingSectionHandleBehaviour::SketchPipingSectionHandleBehaviour(SketchRoutingElementBase& item,
                                                                       SketchPipingSystem& system)
    : SketchRoutingSectionHandleBehaviour(item, system), _piping(system) {}

bool SketchPipingSectionHandleBehaviour::Rotatable() const {
    routing::RoutingSection* section = EditableSection();
    return section != nullptr && _piping.PipingValidator().CanRotateSection(section);
}

items::HandlerInfoList SketchPipingSectionHandleBehaviour::GetHandlers(items::SketchEditMode mode) const {
    items::HandlerInfoList handlers = SketchRoutingSectionHandleBehaviour::GetHandlers(mode);
    routing::RoutingSection* section = EditableSection();
    if (section == nullptr) {
        return handlers;
    }
    // Fittings of different lengths at the two ends: the pipe as drawn has its middle off the section's.
    const auto portOffset = [this](routing::RoutingNode* node) {
        const piping::INodeProperties* properties = _piping.GetNodeProperties(node);
        return properties != nullptr ? properties->PortOffset() : 0.0F;
    };
    const float difference = portOffset(section->FromNode()) - portOffset(section->ToNode());
    if (std::fabs(difference) > 0.0001F) {
        const Vector3 shift = section->Direction().normalized() * (difference * 0.5F);
        for (auto& handler : handlers) {
            if (handler->Mode == items::SketchEditMode::Move && handler->Item == &SectionItem()) {
                auto moved = std::make_shared<items::HandlerInfo>(*handler);
                moved->CenterPosition = handler->CenterPosition + shift;
                moved->Item = nullptr;
                handler = std::move(moved);
            }
        }
    }
    if (mode == items::SketchEditMode::Rotate) {
        AddRotateHandlers(handlers);
    }
    return handlers;
}

void SketchPipingSectionHandleBehaviour::AddRotateHandlers(items::HandlerInfoList& handlers) const {
    if (!Rotatable()) {
        return;
    }
    auto* section = EditableSection();
    const piping::PipingValidator& validator = _piping.PipingValidator();
    const auto about = [&](routing::RoutingNode* pivot, const Vector3& lonelyAxis) {
        routing::RoutingNode* turned = section->GetComplementaryNode(pivot);
        if (!validator.CanRotate(_piping.GetNodeProperties(pivot), _piping.GetNodeProperties(turned), section)) {
            return;
        }
        const Vector3 offset = section->GetDirectionRelativeToNode(pivot);
        routing::RoutingSection* neighbour = nullptr;
        for (routing::RoutingSection* linked : _piping.Container().GetLinked(pivot)) {
            if (linked != section) {
                neighbour = linked;
                break;
            }
        }
        std::vector<Vector3> axes;
        if (neighbour != nullptr) {
            const Vector3 along = neighbour->GetDirectionRelativeToNode(pivot).normalized();
            axes.push_back(along);
            const Vector3 across = Vector3::Cross(along, offset.normalized());
            if (across.sqrMagnitude() > 1e-8F) {
                axes.push_back(across.normalized());
            }
        } else {
            axes.push_back(lonelyAxis);
        }
        for (std::size_t i = 0; i < axes.size(); ++i) {
            auto handler = std::make_shared<items::RotateHandlerInfo>();
            handler->Mode = items::SketchEditMode::Rotate;
            handler->Direction = axes[i];
            handler->CenterPosition = pivot->Position();
            handler->Target = SectionItem().Target;
            handler->HandlerOffset = offset;
            handler->PositionCorrection = axes.size() == 2 && i == 0;
            // The angle's zero: the neighbour pipe seen from its far end, or a line across the handle.
            if (neighbour == nullptr || AreCollinear(neighbour->Direction(), axes[i])) {
                const Vector3 d = axes[i].normalized();
                handler->ReferenceDirection =
                    AreCollinear(d, Vector3::up) ? Vector3::forward : Vector3::Cross(Vector3::up, d).normalized();
            } else {
                handler->ReferenceDirection =
                    neighbour->GetDirectionRelativeToNode(neighbour->GetComplementaryNode(pivot));
            }
            if (neighbour != nullptr) {
                handler->NeighbourDirection = neighbour->Direction();
            }
            handlers.push_back(std::move(handler));
        }
    };
    // Without a neighbour, an axis across the pipe: the item's forward (up at the to-node), unless the
    // pipe runs along it.
    const math::types::Quaternion rotation = SectionItem().transform().rotation();
    const auto across = [&](std::initializer_list<Vector3> candidates) {
        for (const Vector3& candidate : candidates) {
            const Vector3 axis = rotation * candidate;
            if (!AreCollinear(axis, section->Direction())) {
                return axis.normalized();
            }
        }
        return Vector3::forward;
    };
    about(section->FromNode(), across({Vector3::forward, Vector3::up, Vector3::right}));
    about(section->ToNode(), across({Vector3::up, Vector3::forward, Vector3::right}));
}

// --- Modification behaviours ---------------------------------------------------------------------------

RoutingModificationBehaviour::RoutingModificationBehaviour(SketchItem& item, SketchRoutingSystem& system,
                                                           modifiers::IModifierEnvironment* environment)
    : SketchModifierTarget(item.transform(), environment), _system(system) {}

routing::IRoutingValidator& RoutingModificationBehaviour::Validator() const {
    return _system.Validator();
}

routing::IRoutingContainer& RoutingModificationBehaviour::Container() const {
    return _system.Container();
}

void RoutingModificationBehaviour::StartTransformation() {
    SuccessTransformation = false;
    ItemStartPosition = ItemTransform().position();
    _system.BeginEdit();
}

bool RoutingModificationBehaviour::SnapToRoutingElement(modifiers::GeneralModifierInformation& info) const {
    SketchItem* hovered = _system.Host().HoveredRoutingItem();
    const auto* element = dynamic_cast<const SketchRoutingElementBase*>(hovered);
    if (element == nullptr || element->IsPreviewItem() || hovered == &info.Item()) {
        return false;
    }
    Vector3 target;
    if (const auto* node = dynamic_cast<const routing::RoutingNode*>(element->DataElement())) {
        target = node->Position();
    } else if (const auto* section = dynamic_cast<const routing::RoutingSection*>(element->DataElement())) {
        target = routing::ProjectOnSegment(CursorSnapPosition(), section->FromNode()->Position(),
                                           section->ToNode()->Position());
    } else {
        return false;
    }
    const Vector3 axis = info.HandleDirection.normalized();
    info.Delta = axis * Vector3::Dot(target - ItemStartPosition, axis);
    return true;
}

Vector3 RoutingModificationBehaviour::ProcessMovementSnapping(modifiers::GeneralModifierInformation& info) {
    if (info.Snap && !SnapToRoutingElement(info) && info.Delta.sqrMagnitude() > 1e-12F) {
        // The item's side facing the handle lands on the snap point, along the drag.
        info.Delta = Vector3::Project(CursorSnapPosition() - ItemStartPosition, info.Delta) -
                     Vector3::Project(Vector3::Scale(info.HandleDirection, info.SketchItemBounds().extents),
                                      info.Delta);
    }
    return info.Delta;
}

void RoutingModificationBehaviour::Move(modifiers::MovementInformation& info) {
    ProcessMovementSnapping(info);
    Preview(info, info.Delta);
}

void RoutingModificationBehaviour::FinishMove(modifiers::MovementInformation& info) {
    FinishMoveWith(info);
}

void RoutingModificationBehaviour::CancelDragging(modifiers::GeneralModifierInformation& /*info*/) {
    Abandon();
}

void RoutingModificationBehaviour::Finish(const routing::RoutingContainerChanges& changes) {
    auto info = _system.ApplyChanges(changes, false);
    // Pipes left lying on each other are merged by a standing move of their nodes.
    // Held, so that a section a fix removes stays readable for the rest of the loop.
    std::vector<std::shared_ptr<routing::RoutingSection>> duplicates;
    for (routing::RoutingSection* section : info->DuplicateSections) {
        duplicates.push_back(routing::SharedElement(section));
    }
    for (const auto& section : duplicates) {
        if (!section || !_system.Container().Contains(section.get())) {
            continue;
        }
        for (const auto& node : {section->FromNodeShared(), section->ToNodeShared()}) {
            if (!_system.Container().Contains(node.get())) {
                continue;
            }
            const auto fix = _system.Container().MoveNode(node.get(), Vector3());
            if (fix.IsValid()) {
                info = _system.ApplyChanges(fix, false);
            } else {
                core::Logger().LogDebug("FixDuplicateSections: " + fix.ToString());
            }
        }
    }
    SuccessTransformation = _system.CheckSystem(info.get());
    RequestScreenUpdate();
}

void RoutingModificationBehaviour::FinishMoveWith(modifiers::MovementInformation& info) {
    ProcessMovementSnapping(info);
    const routing::RoutingContainerChanges changes = Apply(info, info.Delta);
    if (changes.IsValid()) {
        Finish(changes);
        if (SuccessTransformation) {
            Applied(info, changes);
        }
    } else {
        Abandon();
    }
}

void RoutingModificationBehaviour::Abandon() {
    _system.ResetPreview();
    _system.Refresh();
    RequestScreenUpdate();
}

RoutingNodeModificationBehaviour::RoutingNodeModificationBehaviour(
    SketchRoutingElementBase& item, SketchRoutingSystem& system, modifiers::IModifierEnvironment* environment)
    : RoutingModificationBehaviour(item, system, environment), _node(item) {}

void RoutingNodeModificationBehaviour::StartTransformation() {
    RoutingModificationBehaviour::StartTransformation();
    _rolled = false;
    if (auto* node = dynamic_cast<routing::RoutingNode*>(_node.DataElement())) {
        _startOrientation = node->Orientation();
    }
}

void RoutingNodeModificationBehaviour::Rotate(modifiers::RotationInformation& info) {
    auto* node = dynamic_cast<routing::RoutingNode*>(_node.DataElement());
    if (node == nullptr || !RollsAboutItsPipe(_node)) {
        return;
    }
    // Only the turn about the fitting's own axis counts: the handle's axis is its x axis.
    const math::types::Quaternion turn = math::types::Quaternion::Euler(info.FullDelta);
    const float angle = Vector3::SignedAngle(Vector3::up, turn * Vector3::up, Vector3::right);
    node->SetOrientation(_startOrientation * math::types::Quaternion::AngleAxis(angle, Vector3::right));
    _node.Refresh();
    _rolled = true;
    RequestScreenUpdate();
}

void RoutingNodeModificationBehaviour::FinishRotate(modifiers::GeneralModifierInformation& /*info*/) {
    SuccessTransformation = _rolled;
    _rolled = false;
}

void RoutingNodeModificationBehaviour::CancelDragging(modifiers::GeneralModifierInformation& info) {
    if (_rolled) {
        if (auto* node = dynamic_cast<routing::RoutingNode*>(_node.DataElement())) {
            node->SetOrientation(_startOrientation);
            _node.Refresh();
        }
        _rolled = false;
    }
    RoutingModificationBehaviour::CancelDragging(info);
}

void RoutingNodeModificationBehaviour::Preview(const modifiers::MovementInformation& info,
                                               const Vector3& delta) {
    auto* node = dynamic_cast<routing::RoutingNode*>(_node.DataElement());
    if (node == nullptr) {
        return;
    }
    System().PreviewMoveNode(Validator().EvaluateMoveNode(node, delta));
}

routing::RoutingContainerChanges RoutingNodeModificationBehaviour::Apply(
    const modifiers::MovementInformation& info, const Vector3& delta) {
    auto* node = dynamic_cast<routing::RoutingNode*>(_node.DataElement());
    if (node == nullptr || !System().Container().Contains(node)) {
        return {};
    }
    System().ResetPreview(false);
    return Container().MoveNode(node, delta);
}

Vector3 RoutingNodeModificationBehaviour::ProcessScaleSnapping(modifiers::ScaleInformation& info) {
    if (info.Snap && !SnapToRoutingElement(info)) {
        const Vector3 axis = info.HandleDirection.normalized();
        info.Delta = Vector3::Project(CursorSnapPosition() - ItemStartPosition, axis) -
                     Vector3::Scale(info.OriginalBounds.extents, axis);
    }
    return info.Delta;
}

void RoutingNodeModificationBehaviour::Scale(modifiers::ScaleInformation& info) {
    ProcessScaleSnapping(info);
    if (auto* node = dynamic_cast<routing::RoutingNode*>(_node.DataElement())) {
        System().PreviewExtrude(Validator().EvaluateExtrudeNode(node, info.Delta));
    }
}

void RoutingNodeModificationBehaviour::FinishScale(modifiers::ScaleInformation& info) {
    ProcessScaleSnapping(info);
    auto* node = dynamic_cast<routing::RoutingNode*>(_node.DataElement());
    if (node == nullptr || !System().Container().Contains(node)) {
        Abandon();
        return;
    }
    System().ResetPreview(false);
    const routing::RoutingContainerChanges changes = Container().ExtrudeNode(node, info.Delta);
    if (!changes.IsValid()) {
        Abandon();
        return;
    }
    Finish(changes);
    if (!SuccessTransformation) {
        return;
    }
    // The pipe grown from the node is what the user works on next.
    for (const auto& section : changes.NewSections()) {
        if (SketchItem* item = System().FindSketchItemByRoutingElement(section.get())) {
            System().Host().SelectRoutingItem(*item);
            item->UpdateSketchItemProperties();
            return;
        }
    }
}

PipingNodeModificationBehaviour::PipingNodeModificationBehaviour(SketchPipingNode& item,
                                                                 SketchPipingSystem& system,
                                                                 modifiers::IModifierEnvironment* environment)
    : RoutingNodeModificationBehaviour(item, system, environment), _piping(system) {}

SketchPipingNode& PipingNodeModificationBehaviour::SketchNode() const {
    return static_cast<SketchPipingNode&>(_node);
}

void PipingNodeModificationBehaviour::StartTransformation() {
    RoutingNodeModificationBehaviour::StartTransformation();
    System().ShowBoundingBox(false);
    routing::RoutingNode* node = SketchNode().Data();
    _startSections = 0;
    _startPosition = ItemTransform().position();
    _turned = false;
    if (node == nullptr) {
        return;
    }
    _startNodeOrientation = node->Orientation();
    if (piping::INodeProperties* properties = _piping.GetNodeProperties(node)) {
        _startSections = properties->Sections().size();
        _piping.SetCurrentDiameter(properties->Diameter());
    }
}

void PipingNodeModificationBehaviour::FollowPointerAtAnEnd(modifiers::MovementInformation& info) const {
    if (_startSections == 1) {
        info.Delta = info.ItemDelta;
    }
}

void PipingNodeModificationBehaviour::Move(modifiers::MovementInformation& info) {
    FollowPointerAtAnEnd(info);
    RoutingNodeModificationBehaviour::Move(info);
    RefreshProperties();
}

void PipingNodeModificationBehaviour::Scale(modifiers::ScaleInformation& info) {
    auto* node = dynamic_cast<routing::RoutingNode*>(_node.DataElement());
    if (node != nullptr && info.Delta.sqrMagnitude() > 1e-12F) {
        // The new pipe has the node's size on the side it grows from (a reducer's two ends differ).
        if (piping::INodeProperties* properties = _piping.GetNodeProperties(node)) {
            _piping.SetCurrentDiameter(properties->GetDiameter(info.Delta.normalized()));
        }
    }
    RoutingNodeModificationBehaviour::Scale(info);
    if (node != nullptr) {
        if (routing::RoutingPreviewNode* preview = _piping.GetPreviewNode(node)) {
            if (auto* item = dynamic_cast<SketchItem*>(preview->Listener())) {
                item->UpdateSketchItemProperties();
            }
        }
    }
    RefreshProperties();
}

void PipingNodeModificationBehaviour::FinishScale(modifiers::ScaleInformation& info) {
    _startSections = 0;
    RoutingNodeModificationBehaviour::FinishScale(info);
    RefreshProperties();
}

void PipingNodeModificationBehaviour::FinishMove(modifiers::MovementInformation& info) {
    FollowPointerAtAnEnd(info);
    RoutingNodeModificationBehaviour::FinishMove(info);
    RefreshProperties();
}

bool PipingNodeModificationBehaviour::PreviewIsEndNode() const {
    auto* node = dynamic_cast<routing::RoutingNode*>(_node.DataElement());
    if (node == nullptr) {
        return false;
    }
    routing::RoutingNode* shown = _piping.GetPreviewNode(node);
    piping::INodeProperties* properties = _piping.GetNodeProperties(shown != nullptr ? shown : node);
    return properties != nullptr && properties->Type() == piping::PipingNodeType::EndNode;
}

Vector3 PipingNodeModificationBehaviour::ProcessMovementSnapping(
    modifiers::GeneralModifierInformation& info) {
    if (info.Snap && !SnapToRoutingElement(info)) {
        info.Delta = SnapToPlane(info);
        if (!PreviewIsEndNode()) {
            // A fitting lands with its face on the surface, not its centre.
            info.Delta -= GetOffsetPosition(info);
        }
    }
    return info.Delta;
}

Vector3 PipingNodeModificationBehaviour::ProcessScaleSnapping(modifiers::ScaleInformation& info) {
    if (!info.Snap || SnapToRoutingElement(info)) {
        return info.Delta;
    }
    if (PreviewIsEndNode()) {
        info.Delta = SnapToPlane(info);
        return info.Delta;
    }
    return RoutingNodeModificationBehaviour::ProcessScaleSnapping(info);
}

Vector3 PipingNodeModificationBehaviour::GetOffsetPosition(
    const modifiers::GeneralModifierInformation& info) const {
    const auto* node = _node.DataElement();
    const Vector3 axis = info.HandleDirection.normalized();
    const float reach = info.SketchItemBounds().size().magnitude();
    if (node == nullptr || axis.sqrMagnitude() < 1e-12F || reach <= 0.0F) {
        return {};
    }
    const Vector3 origin = ItemStartPosition + axis * reach;
    for (const engine::RaycastHit& hit :
         engine::Physics::RaycastAll(math::types::Ray(origin, -axis), reach)) {
        // Nearest first: the first hit on one of this node's own objects is its surface.
        for (engine::SceneObject* object = hit.sceneObject(); object != nullptr; object = object->parent()) {
            const auto* item = object->GetComponent<SketchPipingNode>();
            if (item != nullptr) {
                if (item->DataElement() == node) {
                    return hit.point - ItemStartPosition;
                }
                break;
            }
        }
    }
    return {};
}

void PipingNodeModificationBehaviour::TurnFreely(const Vector3& fullDelta) {
    routing::RoutingNode* node = SketchNode().Data();
    if (node == nullptr) {
        return;
    }
    // The rotator's axis lies in the node's own frame: the whole turn from the orientation the drag began
    // with, about that axis.
    node->SetOrientation(_startNodeOrientation * math::types::Quaternion::Euler(fullDelta));
    _node.Refresh();
    _turned = true;
    RequestScreenUpdate();
}

void PipingNodeModificationBehaviour::Rotate(modifiers::RotationInformation& info) {
    TurnFreely(info.FullDelta);
}

void PipingNodeModificationBehaviour::FinishRotate(modifiers::GeneralModifierInformation& info) {
    if (const auto* rotation = dynamic_cast<const modifiers::RotationInformation*>(&info)) {
        TurnFreely(rotation->FullDelta);
    }
    SuccessTransformation = _turned;
    _turned = false;
    System().ShowBoundingBox(true);
}

void PipingNodeModificationBehaviour::CancelDragging(modifiers::GeneralModifierInformation& info) {
    RefreshProperties();
    if (_turned) {
        if (auto* node = dynamic_cast<routing::RoutingNode*>(_node.DataElement())) {
            node->SetOrientation(_startNodeOrientation);
            _node.Refresh();
        }
        _turned = false;
    }
    RoutingNodeModificationBehaviour::CancelDragging(info);
    System().ShowBoundingBox(true);
}

SketchItem* PipingNodeModificationBehaviour::GetPreviewSketchItem(SketchItem& item) const {
    routing::IRoutingElement* preview = nullptr;
    if (auto* node = dynamic_cast<SketchPipingNode*>(&item)) {
        preview = node->Data() != nullptr ? _piping.GetPreviewNode(node->Data()) : nullptr;
    } else if (auto* section = dynamic_cast<SketchPipingSection*>(&item)) {
        preview = section->Data() != nullptr ? _piping.GetPreviewSection(section->Data()) : nullptr;
    }
    return preview != nullptr ? dynamic_cast<SketchItem*>(preview->Listener()) : nullptr;
}

void PipingNodeModificationBehaviour::RefreshProperties() {
    // The dragged node is the selection its handles belong to.
    SketchItem* preview = GetPreviewSketchItem(_node);
    if (preview == nullptr || preview == &_node) {
        return;
    }
    preview->UpdateSketchItemProperties();
    auto* shown = preview->GetComponent<properties::SketchProperties>();
    auto* own = _node.GetComponent<properties::SketchProperties>();
    if (shown == nullptr || own == nullptr) {
        return;
    }
    for (const auto& [name, provider] : shown->Attributes().Attributes()) {
        if (properties::IAttributeValueProvider* mine = own->Attributes().Find(name)) {
            mine->SetValueSilently(provider->Value());
        }
    }
}

Vector3 PipingNodeModificationBehaviour::SnapToPlane(
    const modifiers::GeneralModifierInformation& info) const {
    const Vector3 snap = CursorSnapPosition();
    const Vector3 normal = CursorSnapNormal().normalized();
    const Vector3 axis = info.HandleDirection.normalized();
    const math::types::ScenePlane plane(normal, snap);
    std::optional<float> hit = plane.Raycast(math::types::Ray(_startPosition, axis));
    Vector3 along = axis;
    if (!hit) {
        along = -axis;
        hit = plane.Raycast(math::types::Ray(_startPosition, along));
    }
    // The angle at which the axis meets the surface: along the surface 0, straight at it 90.
    const float meeting = 90.0F - Vector3::Angle(axis, normal);
    if (hit && std::fabs(meeting) > 15.0F && *hit < 3.0F) {
        return along * *hit;
    }
    if (info.Delta.sqrMagnitude() < 1e-12F) {
        return info.Delta;
    }
    return Vector3::Project(snap - ItemStartPosition, info.Delta.normalized());
}

RoutingSectionModificationBehaviour::RoutingSectionModificationBehaviour(
    SketchRoutingElementBase& item, SketchRoutingSystem& system, modifiers::IModifierEnvironment* environment)
    : RoutingModificationBehaviour(item, system, environment), _section(item) {}

void RoutingSectionModificationBehaviour::Preview(const modifiers::MovementInformation& /*info*/,
                                                  const Vector3& delta) {
    if (auto* section = dynamic_cast<routing::RoutingSection*>(_section.DataElement())) {
        System().PreviewMoveSection(Validator().EvaluateMoveSection(section, delta));
    }
}

routing::RoutingContainerChanges RoutingSectionModificationBehaviour::Apply(
    const modifiers::MovementInformation& /*info*/, const Vector3& delta) {
    auto* section = dynamic_cast<routing::RoutingSection*>(_section.DataElement());
    if (section == nullptr || !System().Container().Contains(section)) {
        return {};
    }
    System().ResetPreview(false);
    return Container().MoveSection(section, delta);
}

PipingSectionModificationBehaviour::PipingSectionModificationBehaviour(
    SketchPipingSection& item, SketchPipingSystem& system, modifiers::IModifierEnvironment* environment)
    : RoutingSectionModificationBehaviour(item, system, environment), _piping(system) {}

void PipingSectionModificationBehaviour::StartTransformation() {
    RoutingSectionModificationBehaviour::StartTransformation();
    if (auto* section = dynamic_cast<piping::PipingSection*>(_section.DataElement())) {
        _piping.SetCurrentDiameter(section->Diameter);
    }
}

routing::RoutingNode* PipingSectionModificationBehaviour::GetRotatedNode(
    const modifiers::RotationInformation& info) const {
    auto* section = dynamic_cast<routing::RoutingSection*>(_section.DataElement());
    if (section == nullptr) {
        return nullptr;
    }
    for (routing::RoutingNode* node : {section->FromNode(), section->ToNode()}) {
        if (node != nullptr && SamePoint(node->Position(), info.RotationCenter)) {
            return section->GetComplementaryNode(node);
        }
    }
    const Vector3& c = info.RotationCenter;
    core::Logger().LogError("Rotate section possible only around node.  Section: " + section->ToString() +
                            ". Rotation center: (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " +
                            std::to_string(c.z) + ")");
    return nullptr;
}

Vector3 PipingSectionModificationBehaviour::GetSnappingPosition(const Vector3& position) const {
    auto* section = dynamic_cast<routing::RoutingSection*>(_section.DataElement());
    if (section == nullptr) {
        return position;
    }
    routing::RoutingNode* fixed = nullptr;
    for (routing::RoutingNode* node : {section->FromNode(), section->ToNode()}) {
        if (node != nullptr && !SamePoint(node->Position(), position)) {
            fixed = node;
            break;
        }
    }
    if (fixed == nullptr) {
        return position;
    }
    SketchItem* hovered = _piping.Host().HoveredRoutingItem();
    Vector3 d;
    if (auto* node = dynamic_cast<SketchPipingNode*>(hovered)) {
        d = node->transform().position() - fixed->Position();
    } else if (auto* pipe = dynamic_cast<SketchPipingSection*>(hovered);
               pipe != nullptr && dynamic_cast<routing::RoutingSection*>(pipe->DataElement()) != nullptr) {
        d = static_cast<routing::RoutingSection*>(pipe->DataElement())->Direction();
    } else {
        d = CursorSnapPosition() - fixed->Position();
    }
    if (d.sqrMagnitude() < 1e-12F) {
        return position;
    }
    return fixed->Position() + d.normalized() * section->Direction().magnitude();
}

std::optional<Vector3> PipingSectionModificationBehaviour::TargetOf(
    const modifiers::RotationInformation& info, routing::RoutingNode*& node) const {
    node = GetRotatedNode(info);
    if (node == nullptr) {
        return std::nullopt;
    }
    const Vector3 p = node->Position();
    if (info.Snap) {
        return GetSnappingPosition(p);
    }
    return info.RotationCenter + math::types::Quaternion::Euler(info.FullDelta) * (p - info.RotationCenter);
}

void PipingSectionModificationBehaviour::Rotate(modifiers::RotationInformation& info) {
    routing::RoutingNode* node = nullptr;
    const auto target = TargetOf(info, node);
    if (!target) {
        return;
    }
    System().PreviewMoveNode(Validator().EvaluateMoveNode(node, *target - node->Position()));
    RequestScreenUpdate();
}

void PipingSectionModificationBehaviour::FinishRotate(modifiers::GeneralModifierInformation& info) {
    auto* rotation = dynamic_cast<modifiers::RotationInformation*>(&info);
    routing::RoutingNode* node = nullptr;
    const auto target = rotation != nullptr ? TargetOf(*rotation, node) : std::nullopt;
    if (!target || !System().Container().Contains(node)) {
        CancelDragging(info);
        return;
    }
    System().ResetPreview(false);
    const routing::RoutingContainerChanges changes =
        Container().MoveNode(node, *target - node->Position());
    if (changes.IsValid()) {
        Finish(changes);
    } else {
        SuccessTransformation = false;
        Abandon();
    }
}

void PipingSectionModificationBehaviour::CancelDragging(modifiers::GeneralModifierInformation& info) {
    EndRotationAngle();
    RoutingSectionModificationBehaviour::CancelDragging(info);
}

void PipingSectionModificationBehaviour::ShowRotationAngle(std::optional<float> angle) {
    if (auto* properties = _section.GetComponent<PipingSectionSketchProperties>()) {
        properties->ShowTurnAngle(angle);
    }
}

routing::RoutingPreviewSection* PipingSectionModificationBehaviour::PreviewSection() const {
    const auto* section = dynamic_cast<const routing::RoutingSection*>(_section.DataElement());
    return section != nullptr ? _piping.GetPreviewSection(section) : nullptr;
}

void PipingSectionModificationBehaviour::EndRotationAngle() {
    if (auto* properties = _section.GetComponent<PipingSectionSketchProperties>()) {
        properties->EndTurnAngle();
    }
}

// --- PipingNodeFactory ---------------------------------------------------------------------------------

bool PipingNodeFactory::CanCreate(SketchItemType type, const SketchItem* hovered) const {
    if (dynamic_cast<const SketchPipingNode*>(hovered) != nullptr) {
        return false;
    }
    if (type == T::PipingNode) {
        return true;
    }
    if (type == T::PipingParametricSymbol && !IsRoutingItem(hovered)) {
        return Registry().HasFactory(T::ParametricSymbol) &&
               Registry().GetFactory(T::ParametricSymbol).CanCreate(T::ParametricSymbol, hovered);
    }
    return dynamic_cast<const SketchPipingSection*>(hovered) != nullptr;
}

SketchItem* PipingNodeFactory::CreateStandardItem(const Vector3& position, SketchItemType type) {
    SketchItem* hovered = Host().HoveredSketchItem();
    if (type == T::PipingParametricSymbol && !IsRoutingItem(hovered)) {
        return Registry().GetFactory(T::ParametricSymbol).CreateStandardItem(position, T::ParametricSymbol);
    }
    SketchItem* result = nullptr;
    if (auto* section = dynamic_cast<SketchPipingSection*>(hovered)) {
        result = CreateNodeOnSection(type, position, *section);
    } else if (type == T::PipingNode && dynamic_cast<SketchPipingNode*>(hovered) == nullptr) {
        result = CreateNewPipe(position, Host().CursorSurfaceNormal());
    }
    Host().DeactivateCreateMode();
    return result;
}

SketchItem* PipingNodeFactory::CreateNewPipe(const Vector3& position, const Vector3& normal) {
    SketchPipingSystem& system = _facade.Piping();
    routing::RoutingContainer& container = system.Container();
    system.BeginEdit();
    auto a = container.CreateNode(position);
    if (std::dynamic_pointer_cast<piping::PipingNode>(a) == nullptr) {
        if (a) {
            container.DeleteNode(a.get());
        }
        return nullptr;
    }
    auto b = container.CreateNode(position + CorrectNormalToAxe(normal) * InitialPipeLength);
    if (std::dynamic_pointer_cast<piping::PipingNode>(b) == nullptr) {
        if (b) {
            container.DeleteNode(b.get());
        }
        container.DeleteNode(a.get());
        return nullptr;
    }
    auto section = container.CreateSection(a.get(), b.get());
    auto* pipe = dynamic_cast<piping::PipingSection*>(section.get());
    if (pipe == nullptr) {
        if (section) {
            container.DeleteSection(section.get());
        }
        container.DeleteNode(a.get());
        container.DeleteNode(b.get());
        return nullptr;
    }
    routing::RoutingContainerChanges changes;
    changes.AddNew(a);
    changes.AddNew(b);
    changes.AddNew(section);
    system.ApplyChanges(changes, false);
    auto* item = ItemOf<SketchPipingSection>(pipe);
    if (item == nullptr) {
        return nullptr;
    }
    // The colour the pipe is drawn in becomes the model's, so that the file keeps it.
    const math::types::Color color = item->GetColor();
    static_cast<piping::PipingNode&>(*a).Color = color;
    static_cast<piping::PipingNode&>(*b).Color = color;
    pipe->Color = color;
    return item;
}

SketchItem* PipingNodeFactory::CreateNodeOnSection(SketchItemType type, const Vector3& position,
                                                   SketchPipingSection& sectionItem) {
    auto* section = dynamic_cast<piping::PipingSection*>(sectionItem.Data());
    if (section == nullptr) {
        throw base::InvalidOperationError("The item under the cursor is no piping section");
    }
    SketchPipingSystem& system = _facade.Piping();
    routing::RoutingContainer& container = system.Container();
    const Vector3 point =
        routing::ProjectOnSegment(position, section->FromNode()->Position(), section->ToNode()->Position());
    system.SetCurrentDiameter(section->Diameter);
    system.BeginEdit();
    auto created = container.CreateNode(point);
    auto* node = dynamic_cast<piping::PipingNode*>(created.get());
    if (node == nullptr) {
        if (created) {
            container.DeleteNode(created.get());
        }
        return nullptr;
    }
    node->Color = section->Color;
    node->InstantiateSketchType(static_cast<int>(type), math::types::Quaternion::identity,
                                system.CurrentDiameter(), section);
    if (type == T::BallValve) {
        if (auto* valve = dynamic_cast<piping::ValveNodeProperties*>(&node->Properties())) {
            valve->ValveType = piping::EValveType::Ball;
        }
    }
    if (type == T::PipingParametricSymbol) {
        // The symbol workbook the user picked in the catalogue draws the fitting.
        auto* symbol = dynamic_cast<piping::ParametricSymbolNodeProperties*>(&node->Properties());
        catalogue::ISketchCatalogueChoice* choice = Host().Catalogue();
        if (symbol != nullptr && choice != nullptr) {
            symbol->ExcelPath = choice->CustomItemToLoadPath();
        }
    }
    routing::RoutingContainerChanges changes = container.SplitSection(section, node);
    if (!changes.IsValid()) {
        // The pipe may not be split there: nothing of the fitting stays.
        container.DeleteNode(node);
        return nullptr;
    }
    changes.AddNew(created);
    system.ApplyChanges(changes, false);
    return ItemOf<SketchPipingNode>(node);
}

SketchItem* PipingNodeFactory::CreateSceneObject(descriptors::SketchItemClass /*itemClass*/,
                                                 const factories::ISketchItemDescriptor& descriptor) {
    auto* item = MakeRoutingObject<SketchPipingNode, items::SphereRenderInformation>(descriptor, Host());
    if (item != nullptr) {
        item->setSystem(&_facade.Piping());
    }
    return item;
}

void PipingNodeFactory::InitializeModificationBehaviour(SketchItem& item) {
    if (auto* node = dynamic_cast<SketchPipingNode*>(&item)) {
        item.Target = std::make_shared<PipingNodeModificationBehaviour>(*node, _facade.Piping(),
                                                                        Host().ModifierEnvironment());
    }
}

void PipingNodeFactory::InitialiseSketchItemProperties(SketchItem& item,
                                                       const descriptors::DynamicPropertyMap& attributes) {
    GenericSketchItemFactory::InitialiseSketchItemProperties(item, attributes);
    // Each fitting kind has its own property set.
    switch (item.Type) {
        case T::Valve:
        case T::BallValve:
            item.sceneObject().AddComponent<ValveSketchProperties>();
            break;
        case T::PipingParametricSymbol:
            item.sceneObject().AddComponent<PipingParametricSymbolNodeProprties>();
            break;
        case T::PipeReducer:
            item.sceneObject().AddComponent<PipeReducerSketchProperties>();
            break;
        case T::Filter:
            item.sceneObject().AddComponent<PipeFilterSketchProperties>();
            break;
        default:
            item.sceneObject().AddComponent<PipingNodeSketchProperties>();
            break;
    }
}

void PipingNodeFactory::InitialiseHandleBehaviour(SketchItem& item) {
    if (auto* node = dynamic_cast<SketchPipingNode*>(&item)) {
        item.setHandleBehaviour(std::make_shared<SketchPipingNodeHandleBehaviour>(*node, _facade.Piping()));
    }
}

// --- PipingSectionFactory ------------------------------------------------------------------------------

SketchItem* PipingSectionFactory::CreateStandardItem(const Vector3& /*position*/, SketchItemType /*type*/) {
    throw base::NotImplementedError("Sections are not supposed to exist without nodes");
}

SketchItem* PipingSectionFactory::CreateSceneObject(descriptors::SketchItemClass /*itemClass*/,
                                                    const factories::ISketchItemDescriptor& descriptor) {
    auto* item = MakeRoutingObject<SketchPipingSection, items::CylinderRenderInformation>(descriptor, Host());
    if (item != nullptr) {
        item->setSystem(&_facade.Piping());
    }
    return item;
}

void PipingSectionFactory::InitializeModificationBehaviour(SketchItem& item) {
    if (auto* section = dynamic_cast<SketchPipingSection*>(&item)) {
        item.Target = std::make_shared<PipingSectionModificationBehaviour>(*section, _facade.Piping(),
                                                                           Host().ModifierEnvironment());
    }
}

void PipingSectionFactory::InitialiseSketchItemProperties(SketchItem& item,
                                                          const descriptors::DynamicPropertyMap& attributes) {
    GenericSketchItemFactory::InitialiseSketchItemProperties(item, attributes);
    item.sceneObject().AddComponent<PipingSectionSketchProperties>();
}

void PipingSectionFactory::InitialiseHandleBehaviour(SketchItem& item) {
    if (auto* section = dynamic_cast<SketchPipingSection*>(&item)) {
        item.setHandleBehaviour(
            std::make_shared<SketchPipingSectionHandleBehaviour>(*section, _facade.Piping()));
    }
}

// --- Containers ----------------------------------------------------------------------------------------

SketchItem* PipingContainerItemFactory::CreateSceneObject(
    descriptors::SketchItemClass /*itemClass*/, const factories::ISketchItemDescriptor& descriptor) {
    if (descriptor.Type == T::PipingGroup) {
        return MakeRoutingObject<SketchPipingGroup, void>(descriptor, Host());
    }
    if (descriptor.Type == T::PipingSystemContainer) {
        return MakeRoutingObject<PipingSystemContainer, void>(descriptor, Host());
    }
    ThrowInvalidType(descriptor.Type);
}

void PipingContainerItemFactory::InitialiseSketchItemProperties(
    SketchItem& item, const descriptors::DynamicPropertyMap& attributes) {
    ContainerFactory::InitialiseSketchItemProperties(item, attributes);
    if (item.Type == T::PipingGroup) {
        item.sceneObject().AddComponent<SketchPipingGroupProperties>();
    } else {
        item.sceneObject().AddComponent<SketchPipingSystemProperties>();
    }
}

void PipingContainerItemFactory::InitialiseHandleBehaviour(SketchItem& item) {
    item.setHandleBehaviour(std::make_shared<items::SketchAllDisableHandleBehaviour>(item));
}

void RegisterRoutingFactories(factories::SketchItemFactory& registry, SketchRoutingSystemFacade& facade) {
    registry.Register({T::PipingNode, T::Valve, T::BallValve, T::Filter, T::PipeReducer, T::Flange,
                       T::PipingParametricSymbol},
                      std::make_shared<PipingNodeFactory>(registry, facade));
    registry.Register({T::PipingSection}, std::make_shared<PipingSectionFactory>(registry, facade));
    registry.Register({T::PipingGroup, T::PipingSystemContainer},
                      std::make_shared<PipingContainerItemFactory>(registry));
    registry.Register({T::HvacNode}, std::make_shared<HvacNodeFactory>(registry, facade));
    registry.Register({T::HvacSection}, std::make_shared<HvacSectionFactory>(registry, facade));
    registry.Register({T::CablewaysNode}, std::make_shared<CablewaysNodeFactory>(registry, facade));
    registry.Register({T::CablewaysSection}, std::make_shared<CablewaysSectionFactory>(registry, facade));
}

}  // namespace qzr::sketches::sketchrouting
