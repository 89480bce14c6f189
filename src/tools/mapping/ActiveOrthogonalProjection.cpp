/*
 * Turns an axis pinning and its centimetre offset into a scene vector, and lets the user change
 * that offset by dragging a plane. Init has to supply the normal and the planes first. OnBeginDrag
 * then fixes the grab point and its depth, OnDrag shifts the planes along the normal, and
 * OnEndDrag reports the whole distance through AddAxisOffset. Drags and scrolls that are not taken
 * go to the camera callbacks.
 */
#include "tools/mapping/ActiveOrthogonalProjection.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "model/render/RenderController.h"

namespace qzr::tools {

using math::types::Vector3;

namespace {

void RequestIdleUpdate() {
    model::render::RenderController::ForceScreenUpdate(model::render::RenderController::UpdateType::Idle);
}

}  // namespace

// The result lies on one scene axis: 250 cm with YZ pinning gives (2.5, 0, 0). With None the
// offset is ignored.
Vector3 ActiveOrthogonalProjection::CalculateAxisPinningOffset(OrthogonalMappingAxisPinning axisPinning,
                                                               float axisOffset) {
    const float o = axisOffset / 100.0F;
    switch (axisPinning) {
        case OrthogonalMappingAxisPinning::XZ:
            return Vector3(0, 0, o);
        case OrthogonalMappingAxisPinning::YZ:
            return Vector3(o, 0, 0);
        case OrthogonalMappingAxisPinning::XY:
            return Vector3(0, o, 0);
        case OrthogonalMappingAxisPinning::None:
            break;
    }
    return Vector3::zero;
}

Vector3 ActiveOrthogonalProjection::AxisPinningOffset(const ProjectionConfiguration* configuration) {
    return configuration != nullptr
               ? CalculateAxisPinningOffset(configuration->AxisPinning, configuration->AxisOffset)
               : Vector3::zero;
}

// --- The drag handle ----------------------------------------------------------------------------------

void AxisPinningOffsetDragHandler::Init(const Vector3& normalVector, std::vector<ProjectionPlane> planes,
                                        bool shiftItself) {
    _projectionTextures = std::move(planes);
    _normalVector = normalVector.normalized();
    _shiftItself = shiftItself;
}

bool AxisPinningOffsetDragHandler::Control() const {
    return ControlHeld ? ControlHeld() : engine::Input::GetKey(engine::KeyCode::LeftControl);
}

void AxisPinningOffsetDragHandler::Update() {
    const bool control = Control();
    if (_colliderActive != control) {
        _colliderActive = control;
    }
}

void AxisPinningOffsetDragHandler::OnBeginDrag(const AxisPinningPointerEvent& e) {
    if (e.Button != 0 || !Control() || e.PressCamera == nullptr) {
        return;
    }
    const Vector3 p = sceneObject().transform().position();
    // The screen z is the plane's depth from the camera. It is kept for the whole drag, because
    // ScreenToWorldPoint needs a depth to turn a pixel into a scene point.
    _mouseScreenPosition = e.PressCamera->WorldToScreenPoint(p);
    _clickOffset = p - e.PressCamera->ScreenToWorldPoint(
                           Vector3(e.PressPosition.x, e.PressPosition.y, _mouseScreenPosition.z));
    _isDragging = true;
    _startDragPosition = p;
}

void AxisPinningOffsetDragHandler::OnDrag(const AxisPinningPointerEvent& e) {
    if (e.Button != 0 || !Control() || e.PressCamera == nullptr) {
        if (PassDragToCamera) {
            PassDragToCamera(e);
        }
    } else {
        const Vector3 here = sceneObject().transform().position();
        // Measured from the present position, not from the start, so this plane has to move with
        // each event, through the list or through _shiftItself; otherwise the same distance would
        // be added again.
        Vector3 move =
            e.PressCamera->ScreenToWorldPoint(Vector3(e.Position.x, e.Position.y, _mouseScreenPosition.z)) +
            _clickOffset - here;
        move = AlignVectorAlongNormalVector(move, _normalVector);
        if (_shiftItself) {
            sceneObject().transform().setPosition(here + move);
        }
        for (const ProjectionPlane& plane : _projectionTextures) {
            if (engine::SceneObject* p = plane.Get()) {
                p->transform().setPosition(p->transform().position() + move);
            }
        }
    }
    RequestIdleUpdate();
}

void AxisPinningOffsetDragHandler::OnEndDrag(const AxisPinningPointerEvent& e) {
    // Control is not asked for here, so a drag that began with it still reports its distance when
    // the key is released first.
    if (e.Button != 0 || !_isDragging) {
        return;
    }
    _isDragging = false;
    const Vector3 d = AlignVectorAlongNormalVector(sceneObject().transform().position() - _startDragPosition,
                                                   _normalVector);
    // The magnitude has no sign, so the direction supplies it: normal (0, 0, 1) and d (0, 0,
    // -0.123) give -0.123, reported as -12.
    const float length = VectorDirectionMatches(_normalVector, d) ? d.magnitude() : -d.magnitude();
    if (AddAxisOffset) {
        AddAxisOffset(std::nearbyint(length * 100.0F));
    }
    RequestIdleUpdate();
}

void AxisPinningOffsetDragHandler::OnScroll(float delta) {
    if (PassScrollToCamera) {
        PassScrollToCamera(delta);
    }
}

Vector3 AxisPinningOffsetDragHandler::AlignVectorAlongNormalVector(const Vector3& m, const Vector3& n) {
    // Only the product with the largest absolute value is kept, with its sign. For n (0, 0, -1)
    // and m (0.2, 0.1, 0.5) that is -0.5, and the result is (0, 0, 0.5).
    const Vector3 p(m.x * n.x, m.y * n.y, m.z * n.z);
    float s = p.x;
    if (std::abs(p.y) > std::abs(s)) {
        s = p.y;
    }
    if (std::abs(p.z) > std::abs(s)) {
        s = p.z;
    }
    return n.normalized() * s;
}

bool AxisPinningOffsetDragHandler::VectorDirectionMatches(const Vector3& a, const Vector3& b) {
    // An axis on which both vectors are 0 gives NaN, which is not below 0 and so does not speak
    // against a match.
    const float r[] = {a.x / b.x, a.y / b.y, a.z / b.z};
    for (const float v : r) {
        if (v < 0) {
            return false;
        }
    }
    return true;
}

}  // namespace qzr::tools
