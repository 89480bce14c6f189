#pragma once

// The minimap's panel in the 3D view's top right corner, below the view cube: the density picture of the
// minimap renderer under the window, the field-of-view wedge, and the zoom buttons. A click moves the camera
// to the point, a drag with the left button pans the map, with the right button turns the camera, the wheel
// zooms. Beside it stands the height bar: its marker shows the camera's height over the plant, a click or
// drag there sets it. The zoom buttons and the bar stand out while the pointer is over either. With a mouse,
// the map and the bar take the pointer's presses and the wheel only once it has rested on them for half a
// second; until then these go through to the 3D view beneath.
//
// The map's picture, its wedge and frame and the bar with its marker are drawn inside the 3D view's own
// frame after the main camera's render, and shown with the model's picture: the picture is one texture of
// the view, uploaded again only when the map builds a new one. The panel and the bar are Qt widgets that
// take the pointer and paint nothing themselves; only the zoom buttons are painted by Qt.

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "core/messages/Event.h"
#include "interaction/views/InputBlocker.h"
#include "interaction/views/MiniMapServices.h"

namespace qzr::engine {
class Camera;
class EngineView;
class Material;
class Mesh;
class Texture2D;
}  // namespace qzr::engine

namespace qzr::interaction {

class MiniMapHeightBar final : public QWidget {
public:
    // Sets the height of `bar`'s marker.
    MiniMapHeightBar(QWidget* view, std::function<views::MinimapHeightRenderer*()> bar);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetHeightAt(const QPointF& point);
    views::MinimapHeightRenderer* Bar() const { return _bar ? _bar() : nullptr; }

    std::function<views::MinimapHeightRenderer*()> _bar;
    views::InputBlocker _blocker;
    bool _pressed = false;
};

// True when the surface takes the pointer's input now; otherwise the event is left to the view beneath.
bool TakesInput(const views::InputBlocker& blocker, QEvent* event);

class MiniMapPanel final : public QWidget {
public:
    // Over `view`; drawn in its frames when it is the 3D view. Shows the map and the bar of `services`.
    MiniMapPanel(QWidget* view, views::MiniMapServices services);
    ~MiniMapPanel() override;

    // Follows the renderer after a frame: shown or hidden and placed; asks for a new picture of the view
    // when what the map shows changed since the picture shown last.
    void Refresh();
    // The texture the map's picture is drawn from in the view's frame; none before it was drawn.
    std::weak_ptr<engine::Texture2D> PictureTexture() const { return _picture; }

    // What the view's frame shows of the map and its bar, in the view's Qt coordinates.
    struct Look {
        bool Shown = false;
        QRect Map;
        QRect Bar;
        bool BarShown = false;
        double Ratio = 1.0;
        std::uint64_t PictureVersion = 0;
        QRectF Picture;
        float WedgeA = 0.0F;
        float WedgeB = 0.0F;
        float WedgeFade = 0.0F;
        float BarAlpha = 0.0F;
        // The height marker's middle row, from the bar's top.
        float Marker = 0.0F;
        bool operator==(const Look&) const = default;
    };
    // What the map shows now.
    Look Current() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // A widget point relative to the texture image's pivot, in user-interface units, y north.
    QPointF Local(const QPointF& point) const;
    // After the main camera's render: the map and its bar over the model.
    void DrawInFrame(engine::Camera& camera);
    views::MiniMapRenderer* Map() const { return _services.Map ? _services.Map() : nullptr; }
    views::MinimapHeightRenderer* Bar() const { return _services.Bar ? _services.Bar() : nullptr; }

    views::MiniMapServices _services;
    views::InputBlocker _blocker;
    MiniMapHeightBar* _heightBar = nullptr;
    // The 3D view the panel is drawn in, or null over another widget.
    engine::EngineView* _engineView = nullptr;
    // The map's picture as a texture of the view, and the map's picture version it holds.
    std::shared_ptr<engine::Texture2D> _picture;
    std::uint64_t _version = 0;
    std::shared_ptr<engine::Material> _pictureMaterial;
    std::shared_ptr<engine::Material> _shapeMaterial;
    std::shared_ptr<engine::Mesh> _under;
    std::shared_ptr<engine::Mesh> _image;
    std::shared_ptr<engine::Mesh> _over;
    // What the view's frame drew last, what the picture shown last holds (and the view's count of shown
    // pictures then), and what a new picture was asked for last.
    Look _drawn;
    Look _shown;
    Look _asked;
    std::int64_t _seenPresents = -1;
    core::ScopedSubscription<engine::Camera&> _frameDrawn;
    QPointF _pressed;
    QPointF _last;
    bool _dragging = false;
    int _button = -1;
};

}  // namespace qzr::interaction
