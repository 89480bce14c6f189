#include "attributes/ui/AttributeInfoPopup.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

namespace qzr::attributes {

AttributeInfoPopup::AttributeInfoPopup(QWidget* view)
    : QObject(view), _view(view), _box(new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)) {
    _box->setObjectName("AttributeInfoView");
    // Values come from the package: shown as typed, never as markup.
    _box->setTextFormat(Qt::PlainText);
    _box->setMargin(4);
    _box->setAutoFillBackground(true);
    _box->hide();
    _rest.setSingleShot(true);
    _rest.setInterval(static_cast<int>(AttributeInfoViewer::RestSeconds * 1000));
    connect(&_rest, &QTimer::timeout, this, [this] {
        if (!_view) {
            return;
        }
        const double ratio = _view->devicePixelRatioF();
        _viewer.PointerRested({static_cast<float>(_pointer.x() * ratio),
                               static_cast<float>((_view->height() - _pointer.y()) * ratio)});
    });
    _textToken = _viewer.InfoTextChanged.Subscribe([this](const std::string& text) { Show(text); });
    view->setMouseTracking(true);
    view->installEventFilter(this);
}

AttributeInfoPopup::~AttributeInfoPopup() {
    _viewer.InfoTextChanged.Unsubscribe(_textToken);
    delete _box;
}

bool AttributeInfoPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _view) {
        switch (event->type()) {
            case QEvent::MouseMove: {
                const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();
                if (position != _pointer || !_rest.isActive()) {
                    _pointer = position;
                    _viewer.PointerMoved();
                    _rest.start();
                }
                break;
            }
            case QEvent::Leave:
            case QEvent::MouseButtonPress:
            case QEvent::Wheel:
            case QEvent::Hide:
                _rest.stop();
                _viewer.PointerMoved();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void AttributeInfoPopup::Show(const std::string& text) {
    if (text.empty() || !_view) {
        _box->hide();
        return;
    }
    _box->setText(QString::fromStdString(text));
    _box->adjustSize();
    QPoint at = _view->mapToGlobal(_pointer + QPoint(10, 10));
    if (const QScreen* screen = _view->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - _box->width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - _box->height())));
    }
    _box->move(at);
    _box->show();
}

}  // namespace qzr::attributes
