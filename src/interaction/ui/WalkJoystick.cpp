/*
 * Paints the walk camera's joystick as two discs whose places are read from the camera's current
 * controller on each call. The overlay keeps nothing but the camera pointer, so a switch to
 * another controller ends the joystick without a message. Shown() and paintEvent() put the same
 * question to Walking(), and ToWidget() turns the controller's screen points into Qt's
 * coordinates.
 */
#include "interaction/ui/WalkJoystick.h"

#include <QPainter>

#include "engine/ui/ViewOverlay.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/WalkCameraController.h"

namespace qzr::interaction {

namespace {

class WalkJoystickOverlay final : public engine::ViewOverlay {
public:
    WalkJoystickOverlay(QWidget& view, IMainCameraInterface* camera)
        : ViewOverlay(view, "WalkJoystick"), _camera(camera) {}

private:
    // Null without a camera, without a current controller, or when that controller is of another
    // kind.
    const WalkCameraController* Walking() const {
        return _camera != nullptr ? dynamic_cast<const WalkCameraController*>(_camera->CurrentCameraController())
                                  : nullptr;
    }

    bool Shown() const override {
        const WalkCameraController* walk = Walking();
        return walk != nullptr && walk->JoystickEnabled();
    }

    // A point of the engine's screen (device pixels from the bottom left) in the widget.
    QPointF ToWidget(const math::types::Vector2& screen) const {
        // Qt counts y downwards from the top: at ratio 2 in a widget 400 high, screen (100, 200)
        // becomes (50, 300).
        const double ratio = devicePixelRatioF();
        return {screen.x / ratio, height() - screen.y / ratio};
    }

    void paintEvent(QPaintEvent*) override {
        const WalkCameraController* walk = Walking();
        if (walk == nullptr || !walk->JoystickEnabled()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double ratio = devicePixelRatioF();
        // The zone is twice its radius across, the knob two thirds of the radius.
        const double zone = walk->ZoneRadius / ratio;
        // drawEllipse takes radii: a ZoneRadius of 90 at ratio 1.5 gives a zone of 60 and a knob
        // of 20.
        const double knob = zone / 3.0;
        painter.setPen(QPen(QColor(255, 255, 255, 200), 2));
        painter.setBrush(QColor(255, 255, 255, 50));
        painter.drawEllipse(ToWidget(walk->JoystickCenter()), zone, zone);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 170));
        painter.drawEllipse(ToWidget(walk->JoystickPosition()), knob, knob);
    }

    IMainCameraInterface* _camera;
};

}  // namespace

// The overlay keeps the raw camera pointer, so the camera must outlive it; null is allowed and
// shows nothing.
void InstallWalkJoystick(QWidget& view, IMainCameraInterface* camera) {
    new WalkJoystickOverlay(view, camera);
}

}  // namespace qzr::interaction
