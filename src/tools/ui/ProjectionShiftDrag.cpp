/*
 * Filters the events of the 3D view and turns a Control and left-button press on a mapped plane
 * into a drag. The press casts a ray to find the nearest plane with a handler and keeps that
 * handler in `_held`; moves and the release depend on it and pass on to the view while nothing is
 * held. Handled mouse events are swallowed, so the view does not also act on them, while key
 * events are only watched.
 */
#include "tools/ui/ProjectionShiftDrag.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <limits>

#include "engine/render/Camera.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/MainCameraController.h"
#include "math/types/ScenePlane.h"
#include "tools/mapping/TwoDToThreeDMapper.h"
#include "tools/measuring/MeasureController.h"

namespace qzr::tools {

using math::types::Vector3;

ProjectionShiftDrag::ProjectionShiftDrag(engine::EngineView& view,
                                         std::function<const TwoDToThreeDMapper*()> mapper,
                                         std::function<engine::Camera*()> camera)
    : QObject(&view), _view(view), _mapper(std::move(mapper)), _camera(std::move(camera)) {
    setObjectName("ProjectionShiftDrag");
    view.installEventFilter(this);
}

// Asks the getter each time, so a changed camera is picked up; an empty getter and a null answer
// both fall back to the main camera.
engine::Camera* ProjectionShiftDrag::ViewCamera() const {
    if (engine::Camera* camera = _camera ? _camera() : nullptr) {
        return camera;
    }
    return engine::Camera::main();
}

// Qt counts logical pixels from the top, the camera device pixels from the bottom: in a view 600
// high with ratio 2, the point (100, 150) becomes (200, 900).
AxisPinningPointerEvent ProjectionShiftDrag::Event(const QPoint& viewPoint) const {
    const double ratio = _view.devicePixelRatioF();
    AxisPinningPointerEvent e;
    e.Button = 0;
    e.PressPosition = _pressPosition;
    e.Position = math::types::Vector2(static_cast<float>(viewPoint.x() * ratio),
                                      static_cast<float>((_view.height() - viewPoint.y()) * ratio));
    e.PressCamera = ViewCamera();
    return e;
}

AxisPinningOffsetDragHandler* ProjectionShiftDrag::HandleAt(const QPoint& viewPoint) const {
    const TwoDToThreeDMapper* mapper = _mapper ? _mapper() : nullptr;
    const engine::Camera* camera = ViewCamera();
    if (mapper == nullptr || camera == nullptr) {
        return nullptr;
    }
    const AxisPinningPointerEvent at = Event(viewPoint);
    math::types::Ray ray = camera->ScreenPointToRay(Vector3(at.Position.x, at.Position.y, 0));
    // Distances then count from the camera's position, so they compare alike for every plane.
    ray.SetOrigin(camera->transform().position());
    AxisPinningOffsetDragHandler* best = nullptr;
    float nearest = std::numeric_limits<float>::max();
    for (const auto& [identifier, projection] : mapper->ActiveProjections()) {
        for (const ProjectionPlane& plane : projection.ProjectionQuads) {
            engine::SceneObject* object = plane.Get();
            auto* handler =
                object != nullptr ? object->GetComponent<AxisPinningOffsetDragHandler>() : nullptr;
            if (handler == nullptr) {
                continue;
            }
            const auto& transform = object->transform();
            const math::types::ScenePlane surface(transform.forward(), transform.position());
            const auto distance = surface.Raycast(ray);
            // Skips planes the ray misses or meets no nearer than the best hit so far; at equal
            // distance the first one found stays.
            if (!distance || *distance >= nearest) {
                continue;
            }
            const Vector3 local = transform.InverseTransformPoint(ray.GetPoint(*distance));
            // In local space the quad spans -0.5 to 0.5 whatever its scale, edges included.
            // `nearest` changes only on a real hit, so a plane missed beside its edge does not
            // hide one behind it.
            if (std::abs(local.x) <= 0.5F && std::abs(local.y) <= 0.5F) {
                best = handler;
                nearest = *distance;
            }
        }
    }
    return best;
}

bool ProjectionShiftDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &_view) {
        return false;
    }
    const auto type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control) {
            _controlKey = type == QEvent::KeyPress;
        }
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint point = mouse->position().toPoint();
    if (type == QEvent::MouseButtonPress) {
        if (mouse->button() != Qt::LeftButton || (mouse->modifiers() & Qt::ControlModifier) == 0) {
            return false;
        }
        AxisPinningOffsetDragHandler* handler = HandleAt(point);
        if (handler == nullptr) {
            return false;
        }
        *_control = true;
        // The handler gets a share of the flag, not a pointer to this filter, so its question
        // stays valid even if the filter goes first.
        handler->ControlHeld = [control = _control] { return *control; };
        // Must be set before OnBeginDrag, because Event copies `_pressPosition` into what it
        // builds; the drag thus begins with press and current position equal.
        _pressPosition = Event(point).Position;
        handler->OnBeginDrag(Event(point));
        _held = handler;
        return true;
    }
    AxisPinningOffsetDragHandler* held = _held.Get();
    if (held == nullptr) {
        return false;
    }
    if (type == QEvent::MouseMove) {
        // With Control let go the view moves the camera as usual; the end still counts what was moved.
        *_control = (mouse->modifiers() & Qt::ControlModifier) != 0 || _controlKey;
        // The handler stays held here, so pressing Control again before the release resumes the
        // same drag.
        if (!*_control) {
            return false;
        }
        held->OnDrag(Event(point));
        return true;
    }
    // Ends the drag even when Control is already up; releasing another button leaves it running.
    if (mouse->button() == Qt::LeftButton) {
        held->OnEndDrag(Event(point));
        _held.Reset();
        return true;
    }
    return false;
}

}  // namespace qzr::tools
