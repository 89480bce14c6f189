#pragma once

// The minimap's panel in the 3D view's top right corner, below the view cube: the density picture of the
// minimap renderer under the window, the field-of-view wedge, and the zoom buttons. A click moves the camera
// to the point, a drag with the left button pans the map, with the right button turns the camera, the wheel
// zooms. Beside it stands the height bar: its marker shows the camera's height over the plant, a click or
// drag there sets it. The zoom buttons and the bar stand out while the pointer is over either. With a mouse,
// the map and the bar take the pointer's presses and the wheel only once it has rested on them for half a
// second; until then these go through to the 3D view beneath.

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdint>

#include "interaction/views/InputBlocker.h"

namespace qzr::interaction {

class MiniMapHeightBar final : public QWidget {
public:
    explicit MiniMapHeightBar(QWidget* view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetHeightAt(const QPointF& point);

    views::InputBlocker _blocker;
    bool _pressed = false;
};

// True when the surface takes the pointer's input now; otherwise the event is left to the view beneath.
bool TakesInput(const views::InputBlocker& blocker, QEvent* event);

class MiniMapPanel final : public QWidget {
public:
    explicit MiniMapPanel(QWidget* view);

    // Follows the renderer after a frame: shown or hidden, placed, repainted when the picture changed.
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // A widget point relative to the texture image's pivot, in user-interface units, y north.
    QPointF Local(const QPointF& point) const;

    views::InputBlocker _blocker;
    MiniMapHeightBar* _heightBar = nullptr;
    QImage _image;
    std::uint64_t _version = 0;
    QPointF _pressed;
    QPointF _last;
    bool _dragging = false;
    int _button = -1;
};

}  // namespace qzr::interaction
