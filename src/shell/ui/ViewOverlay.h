#pragma once

// A transparent layer over the 3D view that draws in Qt what follows the scene (labels, handles, guides).
// It covers the view's screen canvas (or the view itself without one) below the canvas's other children,
// lets the pointer through to the view, watches the view's events through its eventFilter and hears of
// every frame the view draws.

#include <QColor>
#include <QPointF>
#include <QWidget>

#include "math/types/Color32.h"
#include "math/types/Vector2.h"

namespace qzr::engine {
class EngineView;
}

namespace qzr::shell {

class ViewOverlay : public QWidget {
public:
    // The layer, named `name`, shown over `view`.
    ViewOverlay(engine::EngineView& view, const char* name);

protected:
    // After each frame the view drew: the layer asks for a repaint when its picture may have changed.
    virtual void FollowFrame() = 0;
    // A point of the view's screen (device pixels, y up) in the view's Qt coordinates, and back.
    QPointF FromScreen(float x, float y) const;
    math::types::Vector2 ToScreen(const QPoint& viewPoint) const;
    // A point in the view's Qt coordinates in this layer's.
    QPointF ToWidget(const QPointF& viewPoint) const;

    engine::EngineView& _view;
};

// A scene colour as Qt's.
QColor ToQColor(const math::types::Color32& colour);

}  // namespace qzr::shell
