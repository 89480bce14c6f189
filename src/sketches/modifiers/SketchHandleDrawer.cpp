/*
 * Builds a set of box handles around one sketch item and keeps them placed and shown. DrawHandles
 * clears the old set, makes one modifier object per wanted direction with a box on a child object,
 * binds it to the item and target, and hands it to Place. The handles stay in one list of plain
 * pointers, which repositioning, visibility and culling walk until DestroyHandles empties it. The
 * last visibility asked for is remembered, so a new set starts in that state and culling does
 * nothing while the handles are hidden.
 */
#include "sketches/modifiers/SketchHandleDrawer.h"

#include <utility>

#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchItemHandleBehaviour.h"
#include "sketches/modifiers/SketchItemModifier.h"
#include "sketches/modifiers/SketchModifierTarget.h"

namespace qzr::sketches::modifiers {

namespace {

template <typename Handle>
SketchItemModifier* MakeHandle(engine::SceneObject& parent) {
    return parent.ownerScene().CreateObject("handle", &parent)->AddComponent<Handle>();
}

// The first non-zero component of the direction, as a unit axis.
Vector3 FirstAxis(const Vector3& direction) {
    // The test is exact and the order x, y, z decides: (0, -2, 3) gives (0, -1, 0). A zero vector
    // falls through to (0, 0, -1).
    if (direction.x != 0.0F) {
        return {direction.x > 0.0F ? 1.0F : -1.0F, 0, 0};
    }
    if (direction.y != 0.0F) {
        return {0, direction.y > 0.0F ? 1.0F : -1.0F, 0};
    }
    return {0, 0, direction.z > 0.0F ? 1.0F : -1.0F};
}

}  // namespace

void SketchHandleDrawer::DrawHandles(items::SketchItem& item, items::SketchEditMode mode,
                                     std::shared_ptr<SketchModifierTarget> target) {
    // The old handles go before the checks below, so a null behaviour or target leaves none on
    // display.
    DestroyHandles();
    const auto* behaviour = item.HandleBehaviour();
    if (behaviour == nullptr || !target) {
        return;
    }
    for (const Vector3& direction : items::SketchItemHandleBehaviour::DefaultDirections()) {
        if (!behaviour->WantsHandle(mode, direction)) {
            continue;
        }
        SketchItemModifier* handle = nullptr;
        switch (mode) {
            case items::SketchEditMode::Move:
                handle = MakeHandle<SketchItemPositioner>(*_parent);
                break;
            case items::SketchEditMode::Scale:
                // A routing element grows its route instead of being sized.
                handle = item.RoutingElement() ? MakeHandle<SketchRoutingNodeExtruder>(*_parent)
                                               : MakeHandle<SketchItemScaler>(*_parent);
                break;
            case items::SketchEditMode::Rotate:
                handle = MakeHandle<SketchItemRotator>(*_parent);
                break;
            default:
                // This moves on to the next direction, so the code below does not meet a null
                // handle.
                continue;
        }
        auto* solidObject = _parent->ownerScene().CreateObject("solid", &handle->sceneObject());
        solidObject->AddComponent<engine::MeshFilter>();
        solidObject->AddComponent<engine::MeshRenderer>();
        auto* solid = solidObject->AddComponent<items::BoxRenderInformation>();
        solid->setServices(_services);
        // Centred on the handle's object (the box runs along x from its origin).
        solid->InitialShapeDefinition = std::make_shared<math::BoxShapeDefinition>(
            0, kHandleSize, kHandleSize, kHandleSize, math::Vector3D(),
            math::Vector3D(-kHandleSize / 2, 0, 0));
        solid->InitialColor = math::types::Color(1.0F, 0.8F, 0.0F, 1.0F);
        solid->Initialize();
        // The item and direction go in first, as Place below reads the direction back from the
        // handle.
        handle->Initialise(item, direction);
        handle->Attach(*_environment, target);
        _handles.push_back(handle);
        Place(*handle, item);
    }
    // New renderers take the remembered state here; without this a redraw while hidden would bring
    // handles into view.
    SetHandlesVisible(_visible);
}

void SketchHandleDrawer::DestroyHandles() {
    for (auto* handle : _handles) {
        // A handle may already be destroyed by other means; its scene object must not be destroyed
        // a second time.
        if (!handle->isDestroyed()) {
            handle->sceneObject().ownerScene().Destroy(&handle->sceneObject());
        }
    }
    _handles.clear();
}

void SketchHandleDrawer::Place(SketchItemModifier& handle, items::SketchItem& item) {
    math::types::Bounds bounds = item.ItemBounds();
    const Vector3 axis = FirstAxis(handle.Direction());
    // Squaring the axis drops its sign, so the dot product picks the positive half size along it.
    // With axis (-1, 0, 0) and a half size of 0.5 the handle's centre lies at -0.575 in x from the
    // bounds' centre, its box just touching the face.
    const float extent =
        Vector3::Dot(bounds.extents, Vector3{axis.x * axis.x, axis.y * axis.y, axis.z * axis.z});
    handle.transform().setPosition(bounds.center + axis * (extent + kHandleSize / 2));
    handle.HandleSpecialPositioning(bounds, handle.Direction(),
                                    AxisAngle::Of(item.transform().position(), item.transform().rotation()));
}

void SketchHandleDrawer::RepositionHandles(items::SketchItem& item) {
    for (auto* handle : _handles) {
        if (handle->Item() == &item) {
            Place(*handle, item);
        }
    }
}

void SketchHandleDrawer::SetHandlesVisible(bool visible) {
    _visible = visible;
    for (auto* handle : _handles) {
        for (auto* renderer : handle->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            renderer->setEnabled(visible);
        }
    }
}

void SketchHandleDrawer::UpdateBackFaceCulling(const math::types::Vector3& cameraPosition) {
    // Without this return the loop would switch on renderers that SetHandlesVisible had switched
    // off.
    if (!_visible) {
        return;
    }
    for (auto* handle : _handles) {
        if (handle->IsDragging() || handle->Item() == nullptr) {
            continue;
        }
        const Vector3 toCamera = cameraPosition - handle->Item()->ItemBounds().center;
        // The camera is measured from the centre of the item, not from the handle. With look
        // direction (1, 0, 0) and the camera at -2 in x from that centre the product is -2 and the
        // handle hides; at exactly 0 it stays.
        const bool shown = !handle->SupportsBackFaceCulling() ||
                           Vector3::Dot(toCamera, handle->HandleLookDirection()) >= 0.0F;
        for (auto* renderer : handle->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            renderer->setEnabled(shown);
        }
    }
}

}  // namespace qzr::sketches::modifiers
