#include "engine/ui/ScreenCanvas.h"

namespace qzr::engine {

ScreenCanvas::ScreenCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName("ScreenCanvas");
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // Pointer and touch events the canvas's children leave alone pass on to the 3D view beneath.
    setMouseTracking(true);
}

void ScreenCanvas::paintEvent(QPaintEvent*) {
    // Nothing of its own: only its children draw.
}

}  // namespace qzr::engine
