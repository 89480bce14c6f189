/*
 * Makes, sizes, places and colours the handles of one sketch item. CreateHandles clears the old
 * set, then sends routing items to the RoutingHandleDrawer and others through the directional and
 * additional handles; both ways end in AddHandle. Handles, scales, boxes and start offsets sit in
 * parallel vectors that share an index, so they must grow and clear together. Placing and sizing
 * depend on each other: Place uses the half extent that comes from a handle's scale, while
 * FitToScreen measures the box where the handle stands. A new handle is therefore placed, fitted
 * and placed again, whereas RepositionHandles keeps the scale it has.
 */
#include "sketches/modifiers/SketchItemHandleDrawer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "core/services/DeviceSpecificSettingsController.h"
#include "engine/render/Screen.h"

#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/HandleMarkers.h"
#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchItemHandleBehaviour.h"
#include "sketches/items/SketchItemMaterialBehaviour.h"
#include "sketches/items/SketchUtils.h"
#include "sketches/modifiers/IModifierEnvironment.h"
#include "sketches/modifiers/SketchItemHandles.h"
#include "sketches/modifiers/SketchModifierTarget.h"
#include "sketches/modifiers/SketchParametricSymbolModifier.h"

namespace qzr::sketches::modifiers {

namespace {

template <typename Handle>
SketchItemModifier* MakeHandle(engine::SceneObject& parent) {
    return parent.ownerScene().CreateObject("handle", &parent)->AddComponent<Handle>();
}

// The first component of the direction that is not within 0.0001 of 0, as a unit axis.
Vector3 FirstAxis(const Vector3& direction) {
    // The tolerance keeps rounding noise from choosing the axis: (0.00005, 1, 0) gives (0, 1, 0),
    // not the x axis. A zero vector ends as (0, 0, -1).
    constexpr float kZero = 0.0001F;
    if (std::fabs(direction.x) > kZero) {
        return {direction.x > 0.0F ? 1.0F : -1.0F, 0, 0};
    }
    if (std::fabs(direction.y) > kZero) {
        return {0, direction.y > 0.0F ? 1.0F : -1.0F, 0};
    }
    return {0, 0, direction.z > 0.0F ? 1.0F : -1.0F};
}

// A cube of that edge centred on its object (the box runs along x from its origin).
std::shared_ptr<math::BoxShapeDefinition> BoxOfEdge(float edge) {
    return std::make_shared<math::BoxShapeDefinition>(0, edge, edge, edge, math::Vector3D(),
                                                      math::Vector3D(-edge / 2, 0, 0));
}

// Makes the handles the behaviours ask for under the drawer's object.
class HandleMaker final : public items::IHandleMaker {
public:
    explicit HandleMaker(engine::SceneObject& parent) : _parent(&parent) {}

    engine::Component* InstantiateHandle(const std::string& /*templatePath*/,
                                         items::HandleKind kind) override {
        auto* object = _parent->ownerScene().CreateObject("HANDLEOBJECT", _parent);
        switch (kind) {
            case items::HandleKind::Positioner:
                return object->AddComponent<SketchItemPositioner>();
            case items::HandleKind::Scaler:
                return object->AddComponent<SketchItemScaler>();
            case items::HandleKind::Rotator:
                return object->AddComponent<SketchItemRotator>();
            case items::HandleKind::RoutingNodeExtruder:
                return object->AddComponent<SketchRoutingNodeExtruder>();
            case items::HandleKind::RoutingNodePositioner:
                return object->AddComponent<SketchRoutingNodePositioner>();
            case items::HandleKind::RoutingSectionPositioner:
                return object->AddComponent<SketchRoutingSectionPositioner>();
            case items::HandleKind::PipingNodeExtruder:
                return object->AddComponent<SketchPipingNodeExtruder>();
        }
        return nullptr;
    }

    engine::Component* InstantiateParametricHandle(
        const std::string& /*templatePath*/, const std::string& name, items::SketchItem& item,
        const Vector3& direction, std::shared_ptr<const math::ShapeDefinition> shape) override {
        // The type of the shape picks the modifier, and it is tested before an object is created.
        // A null shape, or one of neither type, thus returns null and leaves nothing in the scene.
        SketchParametricSymbolModifier* handle = nullptr;
        if (dynamic_cast<const math::AngularHandleShapeDefinition*>(shape.get()) != nullptr) {
            handle = _parent->ownerScene().CreateObject(name, _parent)->AddComponent<AngularHandleModifier>();
        } else if (dynamic_cast<const math::LinearHandleShapeDefinition*>(shape.get()) != nullptr) {
            handle = _parent->ownerScene().CreateObject(name, _parent)->AddComponent<LinearHandleModifier>();
        }
        if (handle == nullptr) {
            return nullptr;
        }
        // A handle made here and then passed on by CreateAdditionalHandles is initialised a second
        // time in AddHandle, with Vector3::one as its direction, so Initialise has to bear being
        // repeated.
        handle->Initialise(item, direction);
        handle->HandleShape = std::move(shape);
        handle->CreateHandleDimension(false);
        return handle;
    }

private:
    engine::SceneObject* _parent;
};

}  // namespace

namespace {

// The distance along the ray from the origin to where it enters the box; none when it misses.
std::optional<float> RayBox(const math::types::Bounds& box, const Vector3& origin, const Vector3& direction) {
    // The stretch of the ray inside the box, narrowed by one pair of faces after another. For a
    // box from -1 to 1 on each axis, origin (-3, 0, 0) and direction (1, 0, 0), the x faces give 2
    // to 4, y and z change nothing, and the result is 2.
    float near = -std::numeric_limits<float>::infinity();
    float far = std::numeric_limits<float>::infinity();
    const Vector3 min = box.min();
    const Vector3 max = box.max();
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis];
        const float d = direction[axis];
        // A ray parallel to these faces has no crossing to divide for: it misses if it starts
        // outside them, and otherwise they set no limit.
        if (std::fabs(d) < 1e-12F) {
            if (o < min[axis] || o > max[axis]) {
                return std::nullopt;
            }
            continue;
        }
        float t1 = (min[axis] - o) / d;
        float t2 = (max[axis] - o) / d;
        // With a negative direction the max face is met first, so the two distances change places.
        if (t1 > t2) {
            std::swap(t1, t2);
        }
        near = std::max(near, t1);
        far = std::min(far, t2);
    }
    // An empty stretch means the ray passes beside the box; a negative far end means the whole box
    // lies behind the origin.
    if (near > far || far < 0.0F) {
        return std::nullopt;
    }
    // From inside the box the ray meets the face ahead.
    return near < 0.0F ? far : near;
}

}  // namespace

float CalculateHandleOffset(const math::types::Bounds& box, bool reverse, const Vector3& localHandleOffset,
                            const Vector3& localDirection) {
    // Take a box centred on 0 with half sizes of 1 and the direction (1, 0, 0). An offset of 0 in
    // x gives 1, the face ahead. An offset of -3 gives 4, the far face, or 2 with reverse. An
    // offset of 3 gives -2, back to the face at 1.
    const Vector3 origin = box.center + localHandleOffset;
    // RayBox returns multiples of the direction's length, so only a unit direction makes them
    // distances.
    const Vector3 direction = localDirection.normalized();
    if (box.Contains(origin)) {
        // Towards the face ahead: the box seen from the origin against the direction exits there.
        const auto distance = RayBox(box, origin, direction);
        return distance ? std::fabs(*distance) : 0.0F;
    }
    if (const auto ahead = RayBox(box, origin, direction)) {
        const float d = std::fabs(*ahead);
        if (reverse) {
            return d;
        }
        // Stepping 0.001 past the near face puts the second ray inside the box, where RayBox
        // returns the far face; the step is added back to the sum. In a box thinner than the step
        // the second ray finds nothing, and the result is just past the near face.
        const Vector3 inside = origin + direction * (d + 0.001F);
        const auto through = RayBox(box, inside, direction);
        return d + 0.001F + (through ? std::fabs(*through) : 0.0F);
    }
    if (const auto behind = RayBox(box, origin, -direction)) {
        return -std::fabs(*behind);
    }
    return 0.0F;
}

void SketchItemHandleDrawer::CreateHandles(items::SketchItem& item, items::SketchEditMode mode,
                                           std::shared_ptr<SketchModifierTarget> target) {
    DestroyHandles();
    // Stored ahead of the directional handles, which pass None to CreateHandle and so rely on this
    // value.
    editMode = mode;
    auto* behaviour = item.HandleBehaviour();
    if (behaviour == nullptr || !target) {
        return;
    }
    if (const auto* routing = dynamic_cast<const items::SketchRoutingHandleBehaviour*>(behaviour)) {
        _routingHandleDrawer.CreateHandles(item, mode, *routing, target);
    } else {
        CreateDirectionalHandles(item, target);
        CreateAdditionalHandles(item, target);
    }
    SetHandlesVisible(_visible);
}

void SketchItemHandleDrawer::CreateDirectionalHandles(items::SketchItem& item,
                                                      const std::shared_ptr<SketchModifierTarget>& target) {
    auto* behaviour = item.HandleBehaviour();
    if (behaviour == nullptr) {
        return;
    }
    _axisAngle = AxisAngle::Of(item.transform().position(), item.transform().rotation());
    for (const Vector3& direction : items::SketchUtils::DefaultDirections()) {
        // The behaviour is told the direction before CreateHandle asks it for a handle, so the two
        // calls must stay in this order and in the same pass.
        behaviour->setCurrentModifierBuildDirection(direction);
        CreateHandle(item, direction, items::SketchEditMode::None, target);
    }
}

void SketchItemHandleDrawer::CreateAdditionalHandles(items::SketchItem& item,
                                                     const std::shared_ptr<SketchModifierTarget>& target) {
    auto* behaviour = item.HandleBehaviour();
    if (behaviour == nullptr) {
        return;
    }
    HandleMaker maker(*_parent);
    for (engine::Component* made : behaviour->InstantiateAdditionalHandles(maker)) {
        if (auto* handle = dynamic_cast<SketchItemModifier*>(made)) {
            // Parametric handles place themselves, so Place does not use this direction for them.
            // Another kind of handle on an item that is no routing element would go by its first
            // axis, to the +x side.
            AddHandle(*handle, item, Vector3::one, target);
        }
    }
}

SketchItemModifier* SketchItemHandleDrawer::CreateHandle(
    items::SketchItem& item, const Vector3& direction, items::SketchEditMode mode,
    const std::shared_ptr<SketchModifierTarget>& target) {
    for (SketchItemModifier* handle : _handles) {
        // Directions less than 0.00001 apart count as the same. Calling CreateDirectionalHandles
        // again without clearing therefore places and fits the existing handles anew instead of
        // stacking second ones on them.
        if ((handle->Direction() - direction).sqrMagnitude() < 1e-10F) {
            Place(*handle, item);
            FitToScreen(*handle);
            Place(*handle, item);
            return handle;
        }
    }
    auto* behaviour = item.HandleBehaviour();
    if (behaviour == nullptr) {
        return nullptr;
    }
    HandleMaker maker(*_parent);
    // The cast also passes a null result through, so a direction for which the behaviour makes
    // nothing adds no entry to the lists.
    auto* handle = dynamic_cast<SketchItemModifier*>(behaviour->InstantiateHandle(
        mode == items::SketchEditMode::None ? editMode : mode, direction, maker));
    if (handle != nullptr) {
        AddHandle(*handle, item, direction, target);
    }
    return handle;
}

void RoutingHandleDrawer::CreateHandles(items::SketchItem& item, items::SketchEditMode mode,
                                        const items::SketchRoutingHandleBehaviour& behaviour,
                                        const std::shared_ptr<SketchModifierTarget>& target) {
    HandleMaker maker(*_drawer->_parent);
    for (const auto& handler : behaviour.GetHandlers(mode)) {
        // A section's scale handles belong to its end nodes: made by their behaviours, driving their targets.
        items::SketchItem& handled = handler->Item != nullptr ? *handler->Item : item;
        items::SketchItemHandleBehaviour* handledBehaviour = handled.HandleBehaviour();
        auto handlerTarget = std::dynamic_pointer_cast<SketchModifierTarget>(handler->Target);
        // The caller's target belongs to the selected item, so it stands in only when the handler
        // works on that same item. A handler for another item without a target of its own is
        // skipped below rather than made to drive the wrong item.
        if (!handlerTarget && &handled == &item) {
            handlerTarget = target;
        }
        if (handledBehaviour == nullptr || !handlerTarget) {
            continue;
        }
        handledBehaviour->setCurrentModifierBuildDirection(handler->Direction);
        // A handler with a pivot gets its rotator built directly, not by the behaviour. The static
        // cast holds because MakeHandle has just added exactly that component.
        if (const auto* pivot = dynamic_cast<const items::RotateHandlerInfo*>(handler.get())) {
            auto* handle =
                static_cast<SketchPipingNodeRotator*>(MakeHandle<SketchPipingNodeRotator>(*_drawer->_parent));
            // The pivot has to be set before AddHandle, whose Place call asks HasPivot to choose
            // how the handle is placed.
            handle->SetPivot(pivot->CenterPosition, pivot->HandlerOffset, pivot->ReferenceDirection,
                             pivot->NeighbourDirection);
            handle->setGuidePlane(_drawer->MakeGuidePlane(*handle));
            handle->Mode = handler->Mode;
            _drawer->AddHandle(*handle, handled, pivot->Direction, handlerTarget);
            continue;
        }
        auto* handle = dynamic_cast<SketchItemModifier*>(
            handledBehaviour->InstantiateHandle(handler->Mode, handler->Direction, maker));
        if (handle == nullptr) {
            continue;
        }
        handle->Mode = handler->Mode;
        // The start is kept relative to the item, and Place adds the item's current position back,
        // so it follows when the item moves. A centre at x = 2 on an item at x = 0.5 is stored as
        // 1.5.
        _drawer->AddHandle(*handle, handled, handler->Direction, handlerTarget,
                           handler->CenterPosition - handled.transform().position());
    }
}

void SketchItemHandleDrawer::AddHandle(SketchItemModifier& handle, items::SketchItem& item,
                                       const Vector3& direction,
                                       const std::shared_ptr<SketchModifierTarget>& target,
                                       std::optional<Vector3> startOffset) {
    auto* solidObject = _parent->ownerScene().CreateObject("solid", &handle.sceneObject());
    solidObject->AddComponent<engine::MeshFilter>();
    solidObject->AddComponent<engine::MeshRenderer>();
    auto* solid = solidObject->AddComponent<items::BoxRenderInformation>();
    solid->setServices(_services);
    // This edge matches the scale of 1 stored below; FitToScreen takes the two to agree when it
    // measures the box.
    solid->InitialShapeDefinition = BoxOfEdge(kHandleSize);
    solid->InitialColor = kHandleColour;
    solid->Initialize();
    handle.Initialise(item, direction);
    handle.Attach(*_environment, target);
    // The four lists get their entries together, and before the first Place: MaxExtent,
    // FitToScreen and ShowLook find the handle's data through its index in _handles.
    _handles.push_back(&handle);
    _scales.push_back(1.0F);
    _boxes.push_back(solid);
    _startOffsets.push_back(startOffset);
    // Placed, sized where it stands, and placed again, as its extent changed with its size.
    Place(handle, item);
    FitToScreen(handle);
    Place(handle, item);
    ShowLook(handle);
}

engine::SceneObject* SketchItemHandleDrawer::MakeGuidePlane(SketchItemModifier& handle) {
    // A unit square a millimetre thick, red and 40 % opaque; the rotator sizes and shows it while dragged.
    auto* plane = _parent->ownerScene().CreateObject("guide plane", &handle.sceneObject());
    plane->AddComponent<engine::MeshFilter>();
    plane->AddComponent<engine::MeshRenderer>();
    auto* solid = plane->AddComponent<items::BoxRenderInformation>();
    solid->setServices(_services);
    solid->InitialShapeDefinition = std::make_shared<math::BoxShapeDefinition>(
        0, 1.0, 1.0, 0.001, math::Vector3D(), math::Vector3D(-0.5, 0, 0));
    solid->InitialColor = math::types::Color(0.5F, 0.0F, 0.0F, 0.4F);
    solid->Initialize();
    // The object is switched off, not its renderer, because the visibility and culling methods set
    // the renderers they find under a handle and could switch one on again.
    plane->SetActive(false);
    return plane;
}

void SketchItemHandleDrawer::DestroyHandles() {
    for (auto* handle : _handles) {
        if (!handle->isDestroyed()) {
            handle->sceneObject().ownerScene().Destroy(&handle->sceneObject());
        }
    }
    // Clearing only some of these lists would pair later handles with the scale, box or offset of
    // a destroyed one.
    _handles.clear();
    _scales.clear();
    _boxes.clear();
    _startOffsets.clear();
}

float SketchItemHandleDrawer::HandleSizeInPixels() {
    const float reported = engine::Screen::dpi();
    const float dpi = reported > 0.0F ? reported : 96.0F;
    const float millimetres = core::DeviceSpecificSettingsController::MobileDisplayMode()
                                  ? kHandleSizeInMM * 1.2F
                                  : kHandleSizeInMM;
    // An inch is 25.4 mm. At 96 dots per inch 5 mm comes to about 18.9 pixels, and the 6 mm of the
    // mobile mode to about 22.7.
    return dpi * millimetres / 25.4F;
}

float SketchItemHandleDrawer::MaxExtent(const SketchItemModifier& handle) const {
    const auto at = std::find(_handles.begin(), _handles.end(), &handle);
    // A handle not in the list counts as unscaled, with a half extent of 0.075; at scale 2 it is
    // 0.15.
    const float scale =
        at != _handles.end() ? _scales[static_cast<std::size_t>(at - _handles.begin())] : 1.0F;
    return kHandleSize * scale / 2;
}

void SketchItemHandleDrawer::FitToScreen(SketchItemModifier& handle) {
    const auto at = std::find(_handles.begin(), _handles.end(), &handle);
    if (at == _handles.end()) {
        return;
    }
    const auto index = static_cast<std::size_t>(at - _handles.begin());
    // A reference into the vector, so nothing in this method may add or remove handles while it is
    // in use.
    float& scale = _scales[index];
    items::BoxRenderInformation* box = _boxes[index];
    // The edge's length on the screen: the longest of the three axes through the handle's place.
    const Vector3 centre = handle.transform().position();
    const Vector3 onScreen = _environment->WorldToScreenPoint(centre);
    // The edge is measured at the present scale, so fitting again corrects what is left of the
    // error instead of applying the whole factor twice.
    const float edge = kHandleSize * scale;
    // An axis that points at the camera shows almost no length, which is why one axis alone would
    // not do as a measure.
    float pixels = 0.0F;
    for (const Vector3& axis : {Vector3::right, Vector3::up, Vector3::forward}) {
        const Vector3 end = _environment->WorldToScreenPoint(centre + axis * edge);
        pixels = std::max(pixels, std::hypot(end.x - onScreen.x, end.y - onScreen.y));
    }
    // Zero pixels would divide by zero and an infinite length would shrink the box to its minimum;
    // in both cases the old size stays.
    if (!(pixels > 0.0F) || !std::isfinite(pixels)) {
        return;
    }
    // The scale changes by the ratio of wanted to measured pixels: at scale 1, with 18.9 wanted
    // and 40 measured, it becomes about 0.47 and the edge about 0.071. The limits hold the edge
    // between 0.0075 and 0.75.
    scale = std::clamp(scale * HandleSizeInPixels() / pixels, kMinHandleScale, kMaxHandleScale);
    if (!box->isDestroyed()) {
        const float sized = kHandleSize * scale;
        box->setShapeDefinition(BoxOfEdge(sized));
        // The box runs along x from its object, which stays half an edge back: the cube keeps its centre on
        // the handle's point, however the handle is turned.
        box->transform().setLocalPosition({-sized / 2, 0.0F, 0.0F});
    }
}

void SketchItemHandleDrawer::Place(SketchItemModifier& handle, items::SketchItem& item) {
    if (auto* parametric = dynamic_cast<SketchParametricSymbolModifier*>(&handle)) {
        parametric->UpdateHandlePosition();
        return;
    }
    math::types::Bounds bounds = item.ItemBounds();
    // Tested before the routing case below, which would otherwise take a pivoted rotator whose
    // item is a routing element and ignore its pivot.
    if (auto* pivoted = dynamic_cast<SketchPipingNodeRotator*>(&handle);
        pivoted != nullptr && pivoted->HasPivot()) {
        // Beside the pipe's middle, out along the rotation axis until it clears the pipe.
        const Vector3 axis = handle.Direction().normalized();
        const Vector3 middle = pivoted->PivotCentre() + pivoted->PivotOffset() * 0.5F;
        const float offset = CalculateHandleOffset(bounds, false, middle - bounds.center, axis);
        // The maximum drops a negative offset, which means the box lies behind the middle, so the
        // handle is not drawn back along the axis. With an offset of 0.1 at scale 1 it stands
        // 0.175 out.
        handle.transform().setPosition(middle + axis * (MaxExtent(handle) + std::max(offset, 0.0F)));
        AxisAngle pivot;
        // The turn is about the pivot's centre, although the handle was placed from the middle,
        // half the pivot offset away.
        pivot.Point = pivoted->PivotCentre();
        pivot.Axis = axis;
        handle.HandleSpecialPositioning(bounds, pivoted->PivotOffset(), pivot);
        return;
    }
    if (item.RoutingElement()) {
        // From the node, or the pipe's middle, out along the direction until the handle clears the item.
        const auto at = std::find(_handles.begin(), _handles.end(), &handle);
        // A handle without a stored offset, or not yet in the list, starts from the item's own
        // position.
        const std::optional<Vector3> startOffset =
            at != _handles.end() ? _startOffsets[static_cast<std::size_t>(at - _handles.begin())]
                                 : std::nullopt;
        const Vector3 start = item.transform().position() + startOffset.value_or(Vector3::zero);
        const Vector3 direction = handle.Direction().normalized();
        const float offset = CalculateHandleOffset(bounds, false, start - bounds.center, direction);
        // Here the offset keeps its sign. With a start at 3, a face at 1 behind it and an offset
        // of -2, a handle at scale 1 lands at 1.075, just outside that face.
        handle.transform().setPosition(start + direction * (MaxExtent(handle) + offset));
        handle.HandleSpecialPositioning(bounds, handle.Direction(),
                                        AxisAngle::Of(start, item.transform().rotation()));
        return;
    }
    // Taken afresh on each placing, as the item may have moved or turned since its handles were
    // made.
    _axisAngle = AxisAngle::Of(item.transform().position(), item.transform().rotation());
    RepositionHandle(bounds, handle.Direction(), handle);
}

void SketchItemHandleDrawer::RepositionHandle(math::types::Bounds bounds, const Vector3& direction,
                                              SketchItemModifier& modifier) {
    const Vector3 axis = FirstAxis(direction);
    const float extent =
        Vector3::Dot(bounds.extents, Vector3{axis.x * axis.x, axis.y * axis.y, axis.z * axis.z});
    // The sign of the axis picks the side, while its square above picks the half size. For axis
    // (0, -1, 0), a half size of 0.3 in y and a handle at scale 2, the centre lies 0.45 below that
    // of the bounds.
    modifier.transform().setPosition(bounds.center + axis * (extent + MaxExtent(modifier)));
    // This uses _axisAngle as last set by Place or CreateDirectionalHandles, so a direct caller
    // gets the position and rotation of the item handled there.
    modifier.HandleSpecialPositioning(bounds, direction, _axisAngle);
}

math::types::Color SketchItemHandleDrawer::LookColour(const SketchItemModifier& handle) {
    const auto& look = handle.LookDirection();
    if (!look) {
        return kHandleColour;
    }
    // The sign plays no part, so (0, -1, 0) is green like (0, 1, 0). A slanted look takes the
    // colour of its first axis: (0.5, 0.5, 0) is red.
    const Vector3 axis = FirstAxis(*look);
    if (axis.x != 0.0F) {
        return {0.9F, 0.2F, 0.15F, 1.0F};
    }
    if (axis.y != 0.0F) {
        return {0.2F, 0.75F, 0.2F, 1.0F};
    }
    return {0.2F, 0.4F, 0.95F, 1.0F};
}

void SketchItemHandleDrawer::ShowLook(SketchItemModifier& handle) {
    const auto at = std::find(_handles.begin(), _handles.end(), &handle);
    if (at == _handles.end()) {
        return;
    }
    items::BoxRenderInformation* box = _boxes[static_cast<std::size_t>(at - _handles.begin())];
    // The handle may outlive its box, and a box may have no material behaviour; either way there
    // is nothing to colour.
    if (!box->isDestroyed() && box->materialBehaviour() != nullptr) {
        box->materialBehaviour()->SetColor(LookColour(handle), false);
    }
}

void SketchItemHandleDrawer::RepositionHandles(items::SketchItem& item) {
    // A symbol drawn again (a parameter typed in its properties) has new handle shapes: its handles take
    // them before they place themselves.
    for (auto* handle : _handles) {
        if (auto* parametric = dynamic_cast<SketchParametricSymbolModifier*>(handle);
            parametric != nullptr && handle->Item() == &item) {
            parametric->UpdateAllModifiers();
            // Stopping at the item's first parametric handle makes the update run once, however
            // many such handles the item has.
            break;
        }
    }
    for (auto* handle : _handles) {
        if (handle->Item() == &item) {
            Place(*handle, item);
            ShowLook(*handle);
        }
    }
}

void SketchItemHandleDrawer::SetHandlesVisible(bool visible) {
    // Kept for handles made later: CreateHandles passes it back in here once its new renderers
    // exist.
    _visible = visible;
    for (auto* handle : _handles) {
        for (auto* renderer : handle->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            renderer->setEnabled(visible);
        }
    }
}

void SketchItemHandleDrawer::UpdateBackFaceCulling(const math::types::Vector3& cameraPosition) {
    // Culling would otherwise enable the renderers of handles that are meant to be hidden.
    if (!_visible) {
        return;
    }
    for (auto* handle : _handles) {
        // A dragged handle keeps the state it has, so it does not vanish in mid-drag when the
        // camera or the item passes the turning point.
        if (handle->IsDragging() || handle->Item() == nullptr) {
            continue;
        }
        const Vector3 toCamera = cameraPosition - handle->Item()->ItemBounds().center;
        // Without a mouse every handle stays: a finger cannot turn the view just to reach one.
        const bool shown = !handle->SupportsBackFaceCulling() ||
                           core::DeviceSpecificSettingsController::MobileDisplayMode() ||
                           Vector3::Dot(toCamera, handle->HandleLookDirection()) >= 0.0F;
        for (auto* renderer : handle->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            renderer->setEnabled(shown);
        }
    }
}

}  // namespace qzr::sketches::modifiers
