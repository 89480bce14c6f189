/*
 * Keeps a transparent widget stretched over the view and converts points between three systems:
 * the view's screen, its Qt coordinates and this layer's own.
 */
#include "shell/ui/ViewOverlay.h"

#include "engine/ui/EngineView.h"
#include "engine/ui/ScreenCanvas.h"
#include "shell/ui/WidgetComponent.h"

namespace qzr::shell {

ViewOverlay::ViewOverlay(engine::EngineView& view, const char* name)
    : QWidget(view.screenCanvas() != nullptr ? static_cast<QWidget*>(view.screenCanvas()) : &view),
      _view(view) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    StretchOverParent(this);
    lower();
    show();
    _view.installEventFilter(this);
    connect(&_view, &engine::EngineView::frameFinished, this, [this] { FollowFrame(); });
}

QPointF ViewOverlay::FromScreen(float x, float y) const {
    const double ratio = _view.devicePixelRatioF();
    // With ratio 2 and a view 600 high, screen point (200, 300) becomes (100, 450); ToScreen turns
    // that back into (200, 300).
    return {x / ratio, _view.height() - y / ratio};
}

math::types::Vector2 ViewOverlay::ToScreen(const QPoint& viewPoint) const {
    const double ratio = _view.devicePixelRatioF();
    return {static_cast<float>(viewPoint.x() * ratio),
            static_cast<float>((_view.height() - viewPoint.y()) * ratio)};
}

QPointF ViewOverlay::ToWidget(const QPointF& viewPoint) const {
    // The whole-pixel part is mapped and the rounding remainder added back, so labels keep their
    // sub-pixel position.
    return mapFrom(&_view, viewPoint.toPoint()) + (viewPoint - viewPoint.toPoint());
}

QColor ToQColor(const math::types::Color32& colour) {
    return QColor(colour.r, colour.g, colour.b, colour.a);
}

}  // namespace qzr::shell
