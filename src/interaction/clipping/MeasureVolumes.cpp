/*
 * Turns pointer drags and camera movement into new places for the grid's parts, then notifies the
 * grid through SendObjectMoved. A drag runs from OnBeginDrag through OnDrag to OnEndDrag, and a
 * non-null _camera marks it as running. A cube works in two steps: Follow notices that the camera
 * came in and rearranges the planes, and LateUpdate sends the notice.
 */
#include "interaction/clipping/MeasureVolumes.h"

#include "core/services/InstanceLocator.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/clipping/GridMeasurementController.h"
#include "model/render/IViewCamera.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"

namespace qzr::interaction::clipping {

using math::types::Vector2;
using math::types::Vector3;

void SendObjectMoved(engine::SceneObject& object) {
    for (engine::SceneObject* at = &object; at != nullptr; at = at->parent()) {
        if (auto* grid = at->GetComponent<MeasureGridBehaviour>()) {
            grid->ObjectMoved();
        }
    }
}

// --- AxisPlaneBehaviour -----------------------------------------------------------------------------

void AxisPlaneBehaviour::Start() {
    // Update returns the plane to this layer once Left Shift is up.
    _currentLayer = sceneObject().layer();
}

// Must record the new layer as well, because Update puts back any layer that differs from
// _currentLayer.
void AxisPlaneBehaviour::SetVisible(bool isVisible) {
    sceneObject().setLayer(isVisible ? 0 : DefaultLayer);
    _currentLayer = sceneObject().layer();
}

void AxisPlaneBehaviour::Update() {
    // While Left Shift is held the plane is on its hidden layer, so the pointer reaches what lies behind.
    if (engine::Input::GetKeyDown(engine::KeyCode::LeftShift)) {
        sceneObject().setLayer(DefaultLayer);
    }
    if (sceneObject().layer() != _currentLayer && !engine::Input::GetKey(engine::KeyCode::LeftShift)) {
        sceneObject().setLayer(_currentLayer);
    }
}

bool AxisPlaneBehaviour::OnBeginDrag(std::int32_t button, const Vector2& screen, const Vector3& pressPoint,
                                     engine::Camera& camera) {
    if (button != 0 || MoveTarget == nullptr) {
        return false;
    }
    _initialObjectPosition = MoveTarget->transform().position();
    // The plane is fixed at the press and faces against the view direction; turning the camera
    // during the drag does not turn it.
    _dragPlane = math::types::ScenePlane(camera.transform().forward() * -1.0F, pressPoint);
    const math::types::Ray ray = camera.ScreenPointToRay({screen.x, screen.y, 0.0F});
    _dragOffset = Vector3::zero;
    if (const auto t = _dragPlane.Raycast(ray)) {
        // Keeps the target from jumping to the pointer: with the target at (0, 0, 0) and a hit at
        // (2, 1, 0) the offset is (-2, -1, 0), so an unmoved pointer gives no movement.
        _dragOffset = _initialObjectPosition - (ray.origin() + ray.direction() * *t);
    }
    _camera = &camera;
    return true;
}

void AxisPlaneBehaviour::OnDrag(std::int32_t button, const Vector2& screen) {
    if (button != 0 || _camera == nullptr) {
        return;
    }
    const math::types::Ray ray = _camera->ScreenPointToRay({screen.x, screen.y, 0.0F});
    if (const auto t = _dragPlane.Raycast(ray); t && MoveTarget != nullptr) {
        const Vector3 pointer = ray.origin() + ray.direction() * *t;
        const Vector3 movement = pointer + _dragOffset - _initialObjectPosition;
        // Always counted from the position at the press, so steps do not add up rounding errors.
        // With Direction (1, 0, 0), a start at (5, 0, 0) and a movement of (3, 2, 0), the target
        // goes to (8, 0, 0).
        MoveTarget->transform().setPosition(_initialObjectPosition + Vector3::Scale(movement, Direction));
    }
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
    // Sent after the target has moved, so that the grid works with the new position.
    SendObjectMoved(sceneObject());
}

void AxisPlaneBehaviour::OnEndDrag(std::int32_t button) {
    if (button != 0 || _camera == nullptr) {
        return;
    }
    // Ends the drag: later OnDrag calls return early until the next OnBeginDrag.
    _camera = nullptr;
    model::render::MeshController::ForceUpdate();
}

// --- MeasureVolumeBehaviour -------------------------------------------------------------------------

void MeasureVolumeBehaviour::SetVisible(bool visible) {
    for (AxisPlaneBehaviour* plane : {XAxisPlane, YAxisPlane, ZAxisPlane}) {
        if (plane != nullptr) {
            plane->SetVisible(visible);
        }
    }
}

void MeasureVolumeBehaviour::UpdateAxisAndPlanes() {
    const Vector3& c = CornerPoint;
    if (XYPlane != nullptr) {
        // Each plane shifts along its own two axes and stays at 0 along its normal: a corner at
        // (-5, -5, -5) puts this one at (5, 5, 0).
        XYPlane->transform().setLocalPosition({-c.x, -c.y, 0.0F});
    }
    if (ZYPlane != nullptr) {
        ZYPlane->transform().setLocalPosition({0.0F, -c.y, -c.z});
    }
    if (XZPlane != nullptr) {
        XZPlane->transform().setLocalPosition({-c.x, 0.0F, -c.z});
    }
    for (AxisPlaneBehaviour* plane : {XAxisPlane, YAxisPlane, ZAxisPlane}) {
        if (plane != nullptr) {
            // Replaces the cube entered before; leaving a cube does not clear it.
            plane->SetActiveVolume(this);
        }
    }
    // The cut-out edges reach away from the corner, to the side the cube does not lie on.
    const auto edge = [](float v) { return v < 0.0F ? 500.0F : -500.0F; };
    // A corner coordinate of -5 gives 500, while 5 or exactly 0 gives -500.
    if (XCutOutEdge != nullptr) {
        XCutOutEdge->transform().setLocalPosition({edge(c.x), 0.0F, 0.0F});
    }
    if (YCutOutEdge != nullptr) {
        YCutOutEdge->transform().setLocalPosition({0.0F, edge(c.y), 0.0F});
    }
    if (ZCutOutEdge != nullptr) {
        ZCutOutEdge->transform().setLocalPosition({0.0F, 0.0F, edge(c.z)});
    }
}

math::types::Bounds MeasureVolumeBehaviour::WorldBounds() const {
    return math::types::Bounds(transform().position(), Size);
}

void MeasureVolumeBehaviour::Follow(const Vector3& camera) {
    if (WorldBounds().Contains(camera)) {
        // Only the step from outside to inside does any work; staying inside changes nothing, and
        // leaving just clears the flag so that the next entry counts again.
        if (!CurrentlyActive) {
            CurrentlyActive = true;
            UpdateAxisAndPlanes();
            _needSendUpdate = true;
        }
    } else {
        CurrentlyActive = false;
    }
}

void MeasureVolumeBehaviour::Update() {
    if (_camera != nullptr) {
        Follow(_camera->Position());
    }
}

void MeasureVolumeBehaviour::LateUpdate() {
    if (_needSendUpdate) {
        // Cleared before the call, so each request is sent once.
        _needSendUpdate = false;
        SendObjectMoved(sceneObject());
    }
}

}  // namespace qzr::interaction::clipping
