#pragma once

// Zoom and drag of a flat image element on a canvas: DirectionalZoom scales the element about the point
// under the pointer (or the pinch centre) within fixed limits and can centre or fit a region of the image;
// DrawingDrag moves it with the primary pointer button. Both work in canvas units.

#include <memory>
#include <optional>

#include "engine/scene/Component.h"
#include "math/types/Rect.h"
#include "math/types/Vector2.h"

namespace qzr::engine {
class RectTransform;
}

namespace qzr::pid {

class ISheetGestureSource;

using math::types::Vector2;

class DirectionalZoom final : public engine::Component {
public:
    float Speed = 0.1F;
    float MaxZoomLevel = 5.0F;
    float MinZoomLevel = 0.5F;
    // The canvas's pixel size (divided by its scale factor); taken from the screen on first use.
    std::optional<Vector2> RootCanvasSize;
    // The gesture that zooms the element; none: it zooms only when asked.
    std::shared_ptr<const ISheetGestureSource> Gestures;

    float CurrentZoom() const { return _currentZoom; }
    // Keeps the element's present size as its unzoomed size.
    void Init();
    // A gesture's zoom value: +1 zooms in by 1.1, -1 out by the same.
    void ZoomElement(float zoom, const Vector2& position);
    void ZoomElementBy(float factor, const Vector2& position);
    Vector2 GetPointOnImage(const Vector2& point);
    void Center(const Vector2& point);
    // Centres the region and zooms so that it fills a third of the canvas.
    void Fit(const math::types::Rect& bounds);

protected:
    void Start() override { Init(); }
    void LateUpdate() override;

private:
    engine::RectTransform& Layout();
    Vector2 CanvasSize();

    float _currentZoom = 1.0F;
    Vector2 _originalSize;
};

class DrawingDrag final : public engine::Component {
public:
    // The part of its speed a coasting element keeps after a second.
    static constexpr float DecelerationRate = 0.135F;

    // A drag of the pointer by delta; only the primary button moves the element.
    void OnDrag(int button, const Vector2& delta);
    // One frame: while the primary button is held the element follows the pointer; once it is let go the
    // element coasts on, slowing down, while inertia is on.
    void Step(bool held, const Vector2& pointer, float deltaTime);
    // Off, the element stops where the pointer lets it go (and a coasting element stops at once).
    void SetInertia(bool inertia);
    bool Inertia() const { return _inertia; }
    bool Coasting() const { return !_last && _velocity.magnitude() > 0.0F; }
    void StopCoasting() { _velocity = {}; }

protected:
    void Update() override;

private:
    std::optional<Vector2> _last;
    bool _inertia = false;
    Vector2 _velocity;
};

}  // namespace qzr::pid
