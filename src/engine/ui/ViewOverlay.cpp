#include "engine/ui/ViewOverlay.h"

#include <QTimer>

namespace qzr::engine {

ViewOverlay::ViewOverlay(QWidget& view, const char* name) : QWidget(&view) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    auto* timer = new QTimer(this);
    QObject::connect(timer, &QTimer::timeout, this, [this] { Follow(); });
    timer->start(33);
}

void ViewOverlay::Follow() {
    const bool shown = Shown();
    if (shown != isVisible()) {
        setVisible(shown);
    }
    if (shown) {
        setGeometry(parentWidget()->rect());
        raise();
        update();
    }
}

}  // namespace qzr::engine
