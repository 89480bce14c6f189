/*
 * Turns handle drags on routing nodes and sections into live previews and, on release, into
 * changes of the routing container. A drag begins with StartTransformation, which stores the start
 * values that the later snapping and rotation steps measure from, so it has to run first. Move,
 * Scale and Rotate then show the intermediate state, the finishing calls commit it, and
 * CancelDragging puts the view back. The base class holds the common move flow and leaves Preview
 * and Apply to the node and section classes. The piping classes add pipe diameters, snapping to
 * surfaces, free turning and copying of property values from the preview.
 */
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
#include "sketches/sketchrouting/RoutingBehaviourHelpers.h"
#include "sketches/sketchrouting/SketchDuctSystems.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/sketchrouting/SketchRoutingSystem.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"

namespace qzr::sketches::sketchrouting {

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

// Clears the success flag, so a drag that ends in Abandon reports failure without further work.
// ItemStartPosition stays fixed for the whole drag, and the snapping code measures its deltas from
// it.
void RoutingModificationBehaviour::StartTransformation() {
    SuccessTransformation = false;
    ItemStartPosition = ItemTransform().position();
    _system.BeginEdit();
}

// Replaces info.Delta only when it returns true, so callers can fall back to another kind of
// snapping on false. The result stays on the handle's axis: with a start at (1,0,0), an x handle
// and a hovered node at (4,2,0), the dot product is 3 and the delta becomes (3,0,0), not the full
// way to the node.
bool RoutingModificationBehaviour::SnapToRoutingElement(modifiers::GeneralModifierInformation& info) const {
    SketchItem* hovered = _system.Host().HoveredRoutingItem();
    const auto* element = dynamic_cast<const SketchRoutingElementBase*>(hovered);
    // Preview items and the dragged item are excluded because they belong to the drag itself;
    // snapping to them would make the result depend on its own last position.
    if (element == nullptr || element->IsPreviewItem() || hovered == &info.Item()) {
        return false;
    }
    Vector3 target;
    if (const auto* node = dynamic_cast<const routing::RoutingNode*>(element->DataElement())) {
        target = node->Position();
    } else if (const auto* section = dynamic_cast<const routing::RoutingSection*>(element->DataElement())) {
        // A section has no single target point, so the point on the segment between its two end
        // nodes that belongs to the cursor's snap position is used.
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
    // A hovered routing element takes precedence over the surface under the cursor. The squared
    // length test keeps a near-zero delta out of the projection, which needs a direction. With the
    // start at 0, a drag along +x, the cursor at x = 5 and an extent of 0.5, the delta becomes 5 -
    // 0.5 = 4.5.
    if (info.Snap && !SnapToRoutingElement(info) && info.Delta.sqrMagnitude() > 1e-12F) {
        // The item's side facing the handle lands on the snap point, along the drag.
        info.Delta = Vector3::Project(CursorSnapPosition() - ItemStartPosition, info.Delta) -
                     Vector3::Project(Vector3::Scale(info.HandleDirection, info.SketchItemBounds().extents),
                                      info.Delta);
    }
    return info.Delta;
}

void RoutingModificationBehaviour::Move(modifiers::MovementInformation& info) {
    // Snapping writes its result into info.Delta, which is why the returned value can be ignored
    // here and the field passed on in the next line.
    ProcessMovementSnapping(info);
    Preview(info, info.Delta);
}

void RoutingModificationBehaviour::FinishMove(modifiers::MovementInformation& info) {
    FinishMoveWith(info);
}

void RoutingModificationBehaviour::CancelDragging(modifiers::GeneralModifierInformation& /*info*/) {
    Abandon();
}

// Commits a change, then repairs overlaps it caused, and only then checks the system, so the
// success flag describes the repaired state. The duplicates are copied out of the first result
// because info is replaced while the loop runs.
void RoutingModificationBehaviour::Finish(const routing::RoutingContainerChanges& changes) {
    auto info = _system.ApplyChanges(changes, false);
    // Pipes left lying on each other are merged by a standing move of their nodes.
    // Held, so that a section a fix removes stays readable for the rest of the loop.
    std::vector<std::shared_ptr<routing::RoutingSection>> duplicates;
    for (routing::RoutingSection* section : info->DuplicateSections) {
        duplicates.push_back(routing::SharedElement(section));
    }
    for (const auto& section : duplicates) {
        // A fix for an earlier duplicate may already have taken this section out of the container,
        // so membership is tested again for each entry.
        if (!section || !_system.Container().Contains(section.get())) {
            continue;
        }
        // The shared pointers keep both end nodes alive through the inner loop, even if the fix
        // for the first one removes the second from the container; the membership test then skips
        // it.
        for (const auto& node : {section->FromNodeShared(), section->ToNodeShared()}) {
            if (!_system.Container().Contains(node.get())) {
                continue;
            }
            // The zero vector keeps the node where it is; the call is made for the merging that
            // comes with a move, not for a new position.
            const auto fix = _system.Container().MoveNode(node.get(), Vector3());
            if (fix.IsValid()) {
                info = _system.ApplyChanges(fix, false);
            } else {
                // A refused fix is logged and skipped. The user's own change has already been
                // applied at this point and stays in place.
                core::Logger().LogDebug("FixDuplicateSections: " + fix.ToString());
            }
        }
    }
    SuccessTransformation = _system.CheckSystem(info.get());
    RequestScreenUpdate();
}

// Snapping is done again here because info carries the delta of the release, which need not be the
// one last previewed. Applied is called only after the system check in Finish has passed.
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

// Common way out for cancelled drags and refused changes: the preview is dropped before the system
// is refreshed. It leaves SuccessTransformation untouched, so that keeps the false set at the
// start of the drag unless a caller changed it.
void RoutingModificationBehaviour::Abandon() {
    _system.ResetPreview();
    _system.Refresh();
    RequestScreenUpdate();
}

RoutingNodeModificationBehaviour::RoutingNodeModificationBehaviour(
    SketchRoutingElementBase& item, SketchRoutingSystem& system, modifiers::IModifierEnvironment* environment)
    : RoutingModificationBehaviour(item, system, environment), _node(item) {}

// The start orientation serves two purposes: Rotate computes from it, so that steps do not add up,
// and CancelDragging restores it.
void RoutingNodeModificationBehaviour::StartTransformation() {
    RoutingModificationBehaviour::StartTransformation();
    _rolled = false;
    if (auto* node = dynamic_cast<routing::RoutingNode*>(_node.DataElement())) {
        _startOrientation = node->Orientation();
    }
}

// Turns the node directly instead of going through a preview, so there is nothing left to commit
// on release but CancelDragging has to undo it. Nodes for which RollsAboutItsPipe is false do not
// react.
void RoutingNodeModificationBehaviour::Rotate(modifiers::RotationInformation& info) {
    auto* node = dynamic_cast<routing::RoutingNode*>(_node.DataElement());
    if (node == nullptr || !RollsAboutItsPipe(_node)) {
        return;
    }
    // Only the turn about the fitting's own axis counts: the handle's axis is its x axis.
    const math::types::Quaternion turn = math::types::Quaternion::Euler(info.FullDelta);
    // Extracts the roll by looking at where the turn takes the up vector, measured about the x
    // axis. A turn purely about the up axis leaves that vector in place, so it yields angle 0 and
    // the fitting stays as it was.
    const float angle = Vector3::SignedAngle(Vector3::up, turn * Vector3::up, Vector3::right);
    node->SetOrientation(_startOrientation * math::types::Quaternion::AngleAxis(angle, Vector3::right));
    _node.Refresh();
    _rolled = true;
    RequestScreenUpdate();
}

// The orientation was already written by Rotate; success therefore means that at least one Rotate
// call took effect since the drag began.
void RoutingNodeModificationBehaviour::FinishRotate(modifiers::GeneralModifierInformation& /*info*/) {
    SuccessTransformation = _rolled;
    _rolled = false;
}

void RoutingNodeModificationBehaviour::CancelDragging(modifiers::GeneralModifierInformation& info) {
    // The orientation is restored before the base class runs Abandon, so that the refresh there
    // already sees the old value.
    if (_rolled) {
        if (auto* node = dynamic_cast<routing::RoutingNode*>(_node.DataElement())) {
            node->SetOrientation(_startOrientation);
            _node.Refresh();
        }
        _rolled = false;
    }
    RoutingModificationBehaviour::CancelDragging(info);
}

// Asks the validator what the move would lead to and shows that, while Apply has the container
// carry it out.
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
    // The container has to own the node before it is asked to move it; otherwise an empty change
    // set is returned and FinishMoveWith decides what follows from its IsValid.
    if (node == nullptr || !System().Container().Contains(node)) {
        return {};
    }
    // The preview is taken down before the container changes, so that the two do not overlap.
    // FinishScale and the section classes keep the same order.
    System().ResetPreview(false);
    return Container().MoveNode(node, delta);
}

// Unlike movement snapping this projects on the handle's axis and not on the current delta, so it
// needs no minimum drag. The extents are scaled by the signed axis, which shortens the delta both
// ways: with extent 0.1, a cursor at 2 gives 1.9 on a +x handle, and one at -2 gives -1.9 on a -x
// handle.
Vector3 RoutingNodeModificationBehaviour::ProcessScaleSnapping(modifiers::ScaleInformation& info) {
    if (info.Snap && !SnapToRoutingElement(info)) {
        const Vector3 axis = info.HandleDirection.normalized();
        info.Delta = Vector3::Project(CursorSnapPosition() - ItemStartPosition, axis) -
                     Vector3::Scale(info.OriginalBounds.extents, axis);
    }
    return info.Delta;
}

// Scaling a node does not resize it: the delta is read as the length and direction of a pipe to
// grow out of the node.
void RoutingNodeModificationBehaviour::Scale(modifiers::ScaleInformation& info) {
    ProcessScaleSnapping(info);
    if (auto* node = dynamic_cast<routing::RoutingNode*>(_node.DataElement())) {
        System().PreviewExtrude(Validator().EvaluateExtrudeNode(node, info.Delta));
    }
}

// Follows the same steps as FinishMoveWith, but with ExtrudeNode, and selects a new pipe at the
// end. Both a node outside the container and an invalid change lead to Abandon, and a failed
// system check leaves the selection alone.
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
        // New sections without a sketch item are passed over; the first one that has an item is
        // selected and ends the search.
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
    // The static cast holds because the constructor accepts only a SketchPipingNode for the item
    // stored in _node.
    return static_cast<SketchPipingNode&>(_node);
}

void PipingNodeModificationBehaviour::StartTransformation() {
    RoutingNodeModificationBehaviour::StartTransformation();
    System().ShowBoundingBox(false);
    routing::RoutingNode* node = SketchNode().Data();
    // These fields are reset ahead of the null check, so that a node without data does not inherit
    // the section count or turn flag of the previous drag.
    _startSections = 0;
    _startPosition = ItemTransform().position();
    _turned = false;
    if (node == nullptr) {
        return;
    }
    _startNodeOrientation = node->Orientation();
    if (piping::INodeProperties* properties = _piping.GetNodeProperties(node)) {
        // The count is taken once, at the start, so the node keeps behaving as a pipe end or as a
        // joint for the whole drag, whatever the preview does to its connections.
        _startSections = properties->Sections().size();
        _piping.SetCurrentDiameter(properties->Diameter());
    }
}

void PipingNodeModificationBehaviour::FollowPointerAtAnEnd(modifiers::MovementInformation& info) const {
    // A node with exactly one section is a loose end and may leave the handle's axis, so ItemDelta
    // replaces Delta. With no section, or two and more, Delta stays. This has to precede snapping,
    // which may overwrite Delta again.
    if (_startSections == 1) {
        info.Delta = info.ItemDelta;
    }
}

void PipingNodeModificationBehaviour::Move(modifiers::MovementInformation& info) {
    FollowPointerAtAnEnd(info);
    RoutingNodeModificationBehaviour::Move(info);
    // Runs after the base Move because the values are read from the preview which that call has
    // just brought up to date.
    RefreshProperties();
}

void PipingNodeModificationBehaviour::Scale(modifiers::ScaleInformation& info) {
    auto* node = dynamic_cast<routing::RoutingNode*>(_node.DataElement());
    // The diameter has to be set before the base Scale builds its preview. A near-zero delta has
    // no direction from which to pick a side, so the current diameter is then left as it is.
    if (node != nullptr && info.Delta.sqrMagnitude() > 1e-12F) {
        // The new pipe has the node's size on the side it grows from (a reducer's two ends differ).
        if (piping::INodeProperties* properties = _piping.GetNodeProperties(node)) {
            _piping.SetCurrentDiameter(properties->GetDiameter(info.Delta.normalized()));
        }
    }
    RoutingNodeModificationBehaviour::Scale(info);
    if (node != nullptr) {
        if (routing::RoutingPreviewNode* preview = _piping.GetPreviewNode(node)) {
            // The listener of a preview node is the sketch item that displays it, if there is one;
            // its properties are updated before RefreshProperties copies them to the dragged node.
            if (auto* item = dynamic_cast<SketchItem*>(preview->Listener())) {
                item->UpdateSketchItemProperties();
            }
        }
    }
    RefreshProperties();
}

void PipingNodeModificationBehaviour::FinishScale(modifiers::ScaleInformation& info) {
    // Once the node has grown a pipe the count from the start no longer describes it, so the
    // loose-end rule is switched off until the next StartTransformation.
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
    // The preview node is asked first, since its type can differ from that of the stored node
    // during a drag. Without a preview the stored node decides.
    routing::RoutingNode* shown = _piping.GetPreviewNode(node);
    piping::INodeProperties* properties = _piping.GetNodeProperties(shown != nullptr ? shown : node);
    return properties != nullptr && properties->Type() == piping::PipingNodeType::EndNode;
}

Vector3 PipingNodeModificationBehaviour::ProcessMovementSnapping(
    modifiers::GeneralModifierInformation& info) {
    // Loose ends are put with their centre on the surface, so only other nodes get the offset. The
    // offset is measured from the start position and subtracted from the delta that SnapToPlane
    // found.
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
    // An end node has no body to keep clear of the surface, so the new pipe reaches the plane
    // itself; other nodes use the base version, which takes off the extents.
    if (PreviewIsEndNode()) {
        info.Delta = SnapToPlane(info);
        return info.Delta;
    }
    return RoutingNodeModificationBehaviour::ProcessScaleSnapping(info);
}

// Measures how far the node's surface lies from its start position along the handle. The ray
// starts outside, one bounding-box diagonal away, and runs back towards the start. With a diagonal
// of 0.7 and a face 0.2 from the centre on +x, it starts at 0.7, hits at 0.2 and returns
// (0.2,0,0). Without a hit the offset is zero.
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
            // The object hit may be a child part of the fitting, so the nearest SketchPipingNode
            // up the parent chain decides. If that is another node, the climb stops and the next
            // hit is tried.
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

// Computes from the start orientation and not the current one, so calling it twice with the same
// delta gives the same result. FinishRotate relies on this when it repeats the last turn.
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
    // Only a RotationInformation carries a final delta; with any other kind the orientation from
    // the last Rotate call is kept.
    if (const auto* rotation = dynamic_cast<const modifiers::RotationInformation*>(&info)) {
        TurnFreely(rotation->FullDelta);
    }
    SuccessTransformation = _turned;
    _turned = false;
    System().ShowBoundingBox(true);
}

void PipingNodeModificationBehaviour::CancelDragging(modifiers::GeneralModifierInformation& info) {
    RefreshProperties();
    // This class sets _turned in its own Rotate and never the base class's _rolled, so the base
    // CancelDragging would not restore the orientation by itself.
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

// Goes from the item's routing element to its preview element and from there, by way of the
// listener, to the item shown on screen. The result is null when any link in that chain is absent.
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
    // Without a separate preview item there is nothing to copy; copying the item's values onto
    // itself would be pointless.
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
        // Values are matched by attribute name, and a name that the dragged node does not have is
        // skipped, because preview and node may carry different sets.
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
    // The ray looks only forwards from the start position, so a plane behind it is searched for
    // with the reversed axis below.
    std::optional<float> hit = plane.Raycast(math::types::Ray(_startPosition, axis));
    Vector3 along = axis;
    if (!hit) {
        along = -axis;
        hit = plane.Raycast(math::types::Ray(_startPosition, along));
    }
    // The angle at which the axis meets the surface: along the surface 0, straight at it 90.
    const float meeting = 90.0F - Vector3::Angle(axis, normal);
    // The plane crossing counts only at more than 15 degrees and less than 3 units away. At
    // shallow angles the crossing runs far off: at 15 degrees it is nearly four times as distant
    // as the plane. An axis 80 degrees from the normal meets the surface at 10 and falls through
    // to the projection of the snap point on the drag.
    if (hit && std::fabs(meeting) > 15.0F && *hit < 3.0F) {
        return along * *hit;
    }
    // Without a drag direction the snap point cannot be projected, so the tiny delta is returned
    // unchanged.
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
    // As for nodes, a section that the container does not hold gives an empty change set instead
    // of a move.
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

// Turning a pipe is carried out as moving one of its ends, and this returns the end that moves.
// For a pipe from A to B with the rotation centre at A it is B. A centre at neither end is logged
// and gives null, which stops the rotation.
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

// Finds where the moving end lands when the pipe points at what the cursor is on, keeping its
// length. The fixed end is the one not at the given position. With the fixed end at the origin,
// length 2 and a hovered node at (3,4,0), the direction is (0.6,0.8,0) and the result (1.2,1.6,0).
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
        // Over another pipe the direction of that pipe is taken, which turns this one parallel to
        // it instead of towards a point on it.
        d = static_cast<routing::RoutingSection*>(pipe->DataElement())->Direction();
    } else {
        d = CursorSnapPosition() - fixed->Position();
    }
    if (d.sqrMagnitude() < 1e-12F) {
        return position;
    }
    return fixed->Position() + d.normalized() * section->Direction().magnitude();
}

// Whenever a target is returned, node is set and not null, so callers may use node after testing
// the target alone. With snapping on, the turn angle in info is not used.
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
    // The centre is subtracted before the turn and added back after it, so the end circles around
    // the centre at an unchanged distance.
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
    // Any kind of information other than a rotation gives no target and is handled as a cancel.
    // The target test comes before Contains, because node is null without a target.
    const auto target = rotation != nullptr ? TargetOf(*rotation, node) : std::nullopt;
    if (!target || !System().Container().Contains(node)) {
        CancelDragging(info);
        return;
    }
    System().ResetPreview(false);
    const routing::RoutingContainerChanges changes = Container().MoveNode(node, *target - node->Position());
    if (changes.IsValid()) {
        Finish(changes);
    } else {
        SuccessTransformation = false;
        Abandon();
    }
}

void PipingSectionModificationBehaviour::CancelDragging(modifiers::GeneralModifierInformation& info) {
    // The angle display is ended before the base class drops the preview and refreshes.
    EndRotationAngle();
    RoutingSectionModificationBehaviour::CancelDragging(info);
}

// The angle is shown through the section item's own property component; without that component the
// call does nothing, as in EndRotationAngle.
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

}  // namespace qzr::sketches::sketchrouting
