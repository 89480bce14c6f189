/*
 * Turns the mouse into hover looks and into drags of box handles and grid planes. A press that
 * arrives through the subscription made in Awake picks a target, fixes the plane the drag runs on
 * and takes two halts, one on the camera and one on selection. Update then polls the mouse each
 * frame and passes on moves until the button is up, when PointerUp ends the drag and gives the
 * halts back. At most one of _point and _gridPlane is set at a time, and Dragging reads just these
 * two.
 */
#include "interaction/clipping/ClippingHandleDragger.h"

#include <cmath>
#include <limits>

#include "core/services/InstanceLocator.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/clipping/GridMeasurementController.h"
#include "interaction/clipping/MeasureVolumes.h"
#include "interaction/clipping/VolumeClippingManager.h"
#include "interaction/input/GestureController.h"
#include "interaction/selection/SelectionController.h"
#include "math/types/ScenePlane.h"

namespace qzr::interaction::clipping {

namespace {

using math::types::Vector2;
using math::types::Vector3;

float Axis(const Vector3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

}  // namespace

ClippingHandleDragger::~ClippingHandleDragger() = default;

engine::Camera* ClippingHandleDragger::ViewCamera() const {
    return _camera != nullptr ? _camera->CameraComponent() : nullptr;
}

std::vector<VolumeBehaviour*> ClippingHandleDragger::ShownBoxes() const {
    std::vector<VolumeBehaviour*> boxes;
    VolumeClippingManager* volume = _owners.Volume.Get();
    if (volume != nullptr && volume->Active() && volume->Visible() && volume->Box() != nullptr) {
        boxes.push_back(volume->Box());
    }
    if (auto* other = _furtherBox ? _furtherBox() : nullptr) {
        if (VolumeBehaviour* box = other->DraggableBox()) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

void ClippingHandleDragger::SetHoveredFace(VolumePointBehaviour* face) {
    VolumePointBehaviour* old = _hoveredFace.Get();
    if (old == face) {
        return;
    }
    _hoveredFace = face;
    // The old face is left before the new one is entered, so the last call made is the one for the
    // face now under the pointer.
    if (old != nullptr) {
        old->SetHovered(false);
    }
    if (face != nullptr) {
        face->SetHovered(true);
    }
}

// Intersects the pointer's ray with the plane of each shown face and keeps the smallest t. With
// faces at x = 1 and x = -1 and a ray from (5, 0, 0) along (-1, 0, 0), t is (1 - 5) / -1 = 4 and
// 6, so the face at x = 1 wins.
VolumePointBehaviour* ClippingHandleDragger::HoverFace(const Vector2& position) {
    engine::Camera* camera = ViewCamera();
    VolumePointBehaviour* nearestFace = nullptr;
    if (camera != nullptr) {
        const math::types::Ray ray = camera->ScreenPointToRay({position.x, position.y, 0.0F});
        float nearest = std::numeric_limits<float>::max();
        for (VolumeBehaviour* box : ShownBoxes()) {
            const math::types::Bounds bounds = box->GetBounds();
            const Vector3 lo = bounds.min();
            const Vector3 hi = bounds.max();
            for (VolumePointBehaviour* face : box->Planes()) {
                if (!face->sceneObject().activeInHierarchy()) {
                    continue;
                }
                // A face lies across the one axis of its direction, at its object's position on that axis.
                const Vector3 direction = face->Direction();
                const int axis = direction.x != 0.0F ? 0 : (direction.y != 0.0F ? 1 : 2);
                const float along = Axis(ray.direction(), axis);
                // A ray that runs along the face's plane would make the division below blow up.
                if (std::fabs(along) < 1e-6F) {
                    continue;
                }
                const float t = (Axis(face->Position(), axis) - Axis(ray.origin(), axis)) / along;
                // Drops faces behind the origin and, on a tie, keeps the one found first.
                if (t <= 0.0F || t >= nearest) {
                    continue;
                }
                const Vector3 hit = ray.GetPoint(t);
                bool inside = true;
                for (int other = 0; other < 3 && inside; ++other) {
                    constexpr float kEdge = 1e-4F;
                    // The face's own axis is left out, as the hit lies on it by construction; on
                    // the other two kEdge forgives rounding at the box's edges.
                    inside = other == axis || (Axis(hit, other) >= Axis(lo, other) - kEdge &&
                                               Axis(hit, other) <= Axis(hi, other) + kEdge);
                }
                if (inside) {
                    nearest = t;
                    nearestFace = face;
                }
            }
        }
    }
    // Runs for null too, so the hover look goes when the pointer leaves the boxes or there is no
    // camera.
    SetHoveredFace(nearestFace);
    return nearestFace;
}

void ClippingHandleDragger::Awake() {
    _downToken = GestureController::OnModelPointerDown().Subscribe([this](const PointerEventData& data) {
        if (data.button == 0) {
            PointerDown(data.position);
        }
    });
}

void ClippingHandleDragger::OnDestroy() {
    SetHoveredFace(nullptr);
    // The callback holds this, so it must not outlive the component.
    if (_downToken) {
        GestureController::OnModelPointerDown().Unsubscribe(*_downToken);
        _downToken.reset();
    }
    if (Dragging()) {
        PointerUp();
    }
}

// The plane passes through _planeOrigin and faces the camera, so PointerDown has to set the origin
// before it asks for the first point.
std::optional<Vector3> ClippingHandleDragger::PointOnDragPlane(const Vector2& position) const {
    engine::Camera* camera = ViewCamera();
    if (camera == nullptr) {
        return std::nullopt;
    }
    const math::types::Ray ray = camera->ScreenPointToRay({position.x, position.y, 0.0F});
    const math::types::ScenePlane plane(camera->transform().forward() * -1.0F, _planeOrigin);
    const auto distance = plane.Raycast(ray);
    if (!distance) {
        return std::nullopt;
    }
    return ray.GetPoint(*distance);
}

bool ClippingHandleDragger::PointerDown(const Vector2& position) {
    engine::Camera* camera = ViewCamera();
    if (camera == nullptr || Dragging()) {
        return false;
    }
    // Read once at the press and kept, so that BeginDrag, Drag and EndDrag get the same value even
    // if the key changes in between.
    _shift = engine::Input::GetKey(engine::KeyCode::LeftShift);
    float best = PickRadiusPixels;
    // best shrinks with each handle taken: a corner 10 pixels away is replaced by a movement
    // handle at 6, while a handle at 15 is not taken at all. At equal distance the later one wins,
    // so a movement handle beats a corner of the same box.
    auto consider = [&](VolumePointBehaviour* point) {
        if (!point->sceneObject().activeInHierarchy()) {
            return;
        }
        const Vector3 screen = camera->WorldToScreenPoint(point->Position());
        const float d = std::hypot(screen.x - position.x, screen.y - position.y);
        // Points behind the camera also project to a screen position, so the depth has to be
        // positive.
        if (screen.z > 0.0F && d <= best) {
            best = d;
            _point = point;
        }
    };
    for (VolumeBehaviour* box : ShownBoxes()) {
        for (VolumePointBehaviour* point : box->Points()) {
            consider(point);
        }
        for (VolumeMovementHandleBehaviour* handle : box->MovementHandles()) {
            consider(handle);
        }
    }
    // Away from the corners and the movement handles, a press on a face drags that face along its normal
    // (with Left Shift the face moves the box within its own plane).
    if (_point == nullptr) {
        _point = HoverFace(position);
    }
    if (_point == nullptr) {
        GridMeasurementController* grid = _owners.Grid.Get();
        MeasureGridBehaviour* measurement = grid != nullptr ? grid->MeasurementGrid() : nullptr;
        if (measurement == nullptr || !grid->EditModeActive()) {
            return false;
        }
        const auto hit = measurement->RaycastPlanes(camera->ScreenPointToRay({position.x, position.y, 0.0F}));
        if (!hit) {
            return false;
        }
        // The plane that was hit is the one whose coordinate the hit shares with the crossing point.
        const Vector3 crossing = measurement->Position();
        float nearest = std::numeric_limits<float>::max();
        int hitAxis = 0;
        // A hit 0 from the crossing on x, 3 on y and 2 on z belongs to the plane of axis 0.
        for (int axis = 0; axis < 3; ++axis) {
            const float d = std::fabs(Axis(*hit, axis) - Axis(crossing, axis));
            if (d < nearest) {
                nearest = d;
                hitAxis = axis;
            }
        }
        AxisPlaneBehaviour* plane = measurement->AxisPlane(hitAxis);
        if (plane == nullptr || !plane->OnBeginDrag(0, position, *hit, *camera)) {
            return false;
        }
        _gridPlane = plane;
        _planeOrigin = *hit;
    } else {
        _planeOrigin = _point->Position();
    }
    const auto start = PointOnDragPlane(position);
    if (!start) {
        // The grid plane has already begun its drag and has to be told of the end; the point has
        // not, so dropping it is enough.
        _point = nullptr;
        if (_gridPlane != nullptr) {
            _gridPlane->OnEndDrag(0);
            _gridPlane = nullptr;
        }
        return false;
    }
    _last = *start;
    if (_camera != nullptr) {
        _cameraHalt = _camera->HaltCameraMovement();
    }
    _selectionHalt = SelectionController::HaltSelectable();
    if (_point != nullptr) {
        // The dragged handle's look takes over from the hovered face's.
        SetHoveredFace(nullptr);
        _point->BeginDrag(_shift);
    }
    return true;
}

void ClippingHandleDragger::PointerMove(const Vector2& position) {
    if (_gridPlane != nullptr) {
        _gridPlane->OnDrag(0, position);
        return;
    }
    const auto now = PointOnDragPlane(position);
    if (!now || _point == nullptr) {
        return;
    }
    // The offset is the step since the last move, not since the press: going from 2 to 5 and on to
    // 6 gives 3, then 1.
    const Vector3 offset = *now - _last;
    _last = *now;
    if (offset.sqrMagnitude() == 0.0F) {
        return;
    }
    _point->Drag(offset, _shift);
}

void ClippingHandleDragger::PointerUp() {
    if (_point != nullptr) {
        VolumePointBehaviour* point = _point;
        // Cleared before EndDrag, so Dragging already reads false for whatever that call sets off.
        _point = nullptr;
        point->EndDrag(_shift);
        // The pointer leaves the handle with the release: the box drops its hover look.
        point->SetHovered(false);
    }
    if (_gridPlane != nullptr) {
        AxisPlaneBehaviour* plane = _gridPlane;
        _gridPlane = nullptr;
        plane->OnEndDrag(0);
    }
    _cameraHalt.reset();
    _selectionHalt.reset();
}

void ClippingHandleDragger::Update() {
    const Vector3 mouse = engine::Input::mousePosition();
    if (!Dragging()) {
        HoverFace({mouse.x, mouse.y});
        return;
    }
    // The move comes before the button check, so the position at the release still counts.
    PointerMove({mouse.x, mouse.y});
    if (!engine::Input::GetMouseButton(0)) {
        PointerUp();
    }
}

}  // namespace qzr::interaction::clipping
