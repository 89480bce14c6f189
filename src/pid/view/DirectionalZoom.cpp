/*
 * Zooms an image element by changing its local scale and then shifting its anchored position, so
 * that the image point under the given canvas position stays there. Gestures arrive in LateUpdate
 * and go through ZoomElement to ZoomElementBy, which Fit uses as well after centring. Init must
 * have recorded the unzoomed size first, since the scale is worked out from it. The drag component
 * moves its element through OnDrag both while the button is held and while coasting.
 */
#include "pid/view/DirectionalZoom.h"

#include <algorithm>
#include <cmath>

#include <algorithm>
#include <cmath>

#include "core/time/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/view/SorviPidZoomHandler.h"

namespace qzr::pid {

engine::RectTransform& DirectionalZoom::Layout() {
    auto* layout = GetComponent<engine::RectTransform>();
    if (layout == nullptr) {
        layout = sceneObject().AddComponent<engine::RectTransform>();
    }
    return *layout;
}

Vector2 DirectionalZoom::CanvasSize() {
    // Asked of the screen once and then kept until RootCanvasSize is assigned anew.
    if (!RootCanvasSize) {
        RootCanvasSize = Vector2(static_cast<float>(engine::Screen::width()),
                                 static_cast<float>(engine::Screen::height()));
    }
    return *RootCanvasSize;
}

void DirectionalZoom::Init() {
    const auto r = Layout().rect();
    _originalSize = Vector2(r.width, r.height);
}

void DirectionalZoom::LateUpdate() {
    const ISheetGestureSource* source = Gestures.get();
    if (source == nullptr) {
        return;
    }
    const SheetGesture gesture = source->CurrentGesture();
    // Zero must not get through: ZoomElement would make it factor 0, which the clamp turns into
    // the smallest zoom.
    if (gesture.Zoom != 0.0F) {
        ZoomElement(gesture.Zoom, gesture.ZoomPosition);
    }
}

void DirectionalZoom::ZoomElement(float zoom, const Vector2& position) {
    // With Speed 0.1, +1 gives 1.1 and -1 gives -1.1, inverted below to 1 / 1.1, so opposite steps
    // cancel out.
    const float z = zoom * Speed + (zoom > 0 ? 1.0F : (zoom < 0 ? -1.0F : 0.0F));
    const float factor = z >= 0 ? z : -1.0F / z;
    ZoomElementBy(factor, position);
}

void DirectionalZoom::ZoomElementBy(float factor, const Vector2& position) {
    const float old = _currentZoom;
    const float next = std::clamp(old * factor, MinZoomLevel, MaxZoomLevel);
    _currentZoom = next;
    if (next == old || _originalSize.x == 0.0F) {
        return;
    }
    engine::RectTransform& layout = Layout();
    const Vector2 before = GetPointOnImage(position);
    // At the recorded width this is simply the new zoom: 200 * 1 * 1.1 / 200 = 1.1.
    const float s = layout.rect().width * transform().localScale().x * (next / old) / _originalSize.x;
    transform().setLocalScale({s, s, 1.0F});
    const Vector2 after = GetPointOnImage(position);
    // Image units times zoom are canvas units. Pointer at x 120, element at 50, zoom 1 to 1.1: the
    // point slips from 70 to 63.64, so the element moves by -7 to 43, and (120 - 43) / 1.1 is 70
    // again.
    layout.setAnchoredPosition(layout.anchoredPosition() + (after - before) * _currentZoom);
}

Vector2 DirectionalZoom::GetPointOnImage(const Vector2& point) {
    const auto scale = transform().localScale();
    const auto world = transform().position();
    const Vector2 inverse(1.0F / scale.x, 1.0F / scale.y);
    return Vector2(point.x * inverse.x, point.y * inverse.y) +
           Vector2(-world.x * inverse.x, -world.y * inverse.y) + Vector2(0, Layout().rect().height);
}

void DirectionalZoom::Center(const Vector2& point) {
    const Vector2 d = point - GetPointOnImage(CanvasSize() * 0.5F);
    engine::RectTransform& layout = Layout();
    // The image moves against the offset: a point 10 units right of the centre at scale 2 shifts
    // it 20 to the left.
    layout.setAnchoredPosition(layout.anchoredPosition() - d * transform().localScale().x);
}

void DirectionalZoom::Fit(const math::types::Rect& bounds) {
    Center(Vector2(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2));
    const Vector2 canvas = CanvasSize();
    const float target = std::clamp(std::min(canvas.x / 3 / bounds.width, canvas.y / 3 / bounds.height),
                                    MinZoomLevel, MaxZoomLevel);
    // Turns the absolute target into a factor: from zoom 1.6 to 2 it is 1.25. Zooming about the
    // canvas centre keeps the region centred, which is why Center comes first.
    ZoomElementBy(target / _currentZoom, canvas * 0.5F);
}

void DrawingDrag::OnDrag(int button, const Vector2& delta) {
    if (button != 0) {
        return;
    }
    if (auto* layout = GetComponent<engine::RectTransform>()) {
        layout->setAnchoredPosition(layout->anchoredPosition() + delta);
        return;
    }
    const auto p = transform().position();
    transform().setPosition({p.x + delta.x, p.y + delta.y, p.z});
}

void DrawingDrag::Update() {
    const auto mouse = engine::Input::mousePosition();
    Step(engine::Input::GetMouseButton(0), {mouse.x, mouse.y}, static_cast<float>(core::Time::DeltaTime()));
}

void DrawingDrag::Step(bool held, const Vector2& pointer, float deltaTime) {
    if (held) {
        if (_last) {
            const Vector2 delta = pointer - *_last;
            OnDrag(0, delta);
            if (deltaTime > 0.0F && _inertia) {
                // The speed of the last frames: a flick coasts, a pointer that came to rest does not. A
                // drag made while the inertia is off leaves no speed to coast on with.
                const float weight = std::min(1.0F, deltaTime * 10.0F);
                _velocity = _velocity + (delta * (1.0F / deltaTime) - _velocity) * weight;
            }
        } else {
            // First frame of a press: nothing to measure from yet, and any coasting ends.
            _velocity = {};
        }
        _last = pointer;
        return;
    }
    _last.reset();
    if (!_inertia || deltaTime <= 0.0F || _velocity.magnitude() < 1.0F) {
        _velocity = {};
        return;
    }
    // Raising to the frame time makes the slowdown independent of the frame rate; 0.02 s keeps
    // about 96 % of the speed.
    _velocity = _velocity * std::pow(DecelerationRate, deltaTime);
    OnDrag(0, _velocity * deltaTime);
}

void DrawingDrag::SetInertia(bool inertia) {
    _inertia = inertia;
    if (!inertia) {
        _velocity = {};
    }
}

}  // namespace qzr::pid
