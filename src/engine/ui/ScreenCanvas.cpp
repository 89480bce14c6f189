#include "engine/ui/ScreenCanvas.h"

#include <QPointer>

namespace qzr::engine {

namespace {

QPointer<ScreenCanvas>& current() {
    static QPointer<ScreenCanvas> canvas;
    return canvas;
}

}  // namespace

ScreenCanvas::ScreenCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName("ScreenCanvas");
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // Pointer and touch events the canvas's children leave alone pass on to the 3D view beneath.
    setMouseTracking(true);
    current() = this;
}

ScreenCanvas* ScreenCanvas::Instance() {
    return current().data();
}

void ScreenCanvas::paintEvent(QPaintEvent*) {
    // Nothing of its own: only its children draw.
}

}  // namespace qzr::engine
