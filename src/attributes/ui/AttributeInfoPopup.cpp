/*
 * Shows a text box over a view, either near the resting pointer or below the selected objects. In
 * tooltip mode the event filter restarts a timer on pointer moves, and its timeout passes the
 * position to the viewer; in selection mode the selection event passes the selected ids instead.
 * In both modes the text comes back through InfoTextChanged to Show, which fills, places or hides
 * the box. SetUseTooltip chooses the mode and with it whether the selection is subscribed to.
 */
#include "attributes/ui/AttributeInfoPopup.h"

#include <QEvent>
#include <QInputDevice>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <utility>

#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/selection/Selection.h"
#include "model/render/IViewCamera.h"

namespace qzr::attributes {

// Looks at the devices known at the time of the call; the constructor asks once, so a mouse
// plugged in later does not change the mode by itself.
bool AttributeInfoPopup::MousePresent() {
    const auto devices = QInputDevice::devices();
    return std::any_of(devices.begin(), devices.end(), [](const QInputDevice* device) {
        return device != nullptr && device->type() == QInputDevice::DeviceType::Mouse;
    });
}

// The label has no parent, so whoever calls this must delete it. As a window of its own it is
// placed in global coordinates and can reach beyond the view's edges.
QLabel* InfoViewCreator::CreateNewInfoView() const {
    auto* box = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    box->setObjectName("AttributeInfoView");
    // Values come from the package: shown as typed, never as markup.
    box->setTextFormat(Qt::PlainText);
    box->setMargin(4);
    box->setAutoFillBackground(true);
    box->hide();
    return box;
}

AttributeInfoPopup::AttributeInfoPopup(QWidget* view, interaction::Selection& selection,
                                       const interaction::IMainCameraInterface* camera,
                                       AttributesPanelServices services, AttributeSource source)
    : QObject(view),
      _view(view),
      _camera(camera),
      _box(InfoViewCreator().CreateNewInfoView()),
      _viewer(std::move(services), source),
      _selection(selection) {
    // Restarting a single-shot timer on each move makes it fire once, after the pointer has stayed
    // still for the whole interval.
    _rest.setSingleShot(true);
    _rest.setInterval(static_cast<int>(AttributeInfoViewer::RestSeconds * 1000));
    connect(&_rest, &QTimer::timeout, this, [this] {
        if (!_view) {
            return;
        }
        // Qt gives logical pixels with y down, while the viewer is given device pixels with y up.
        // At ratio 2 in a view 600 high, the pointer at (100, 150) becomes (200, 900).
        const double ratio = _view->devicePixelRatioF();
        _viewer.PointerRested({static_cast<float>(_pointer.x() * ratio),
                               static_cast<float>((_view->height() - _pointer.y()) * ratio)});
    });
    _textToken = _viewer.InfoTextChanged.Subscribe([this](const std::string& text) { Show(text); });
    // In selection mode the box follows the object while the camera moves.
    _follow.setInterval(50);
    connect(&_follow, &QTimer::timeout, this, [this] { PlaceBelowSelection(); });
    // Without tracking, Qt sends move events only while a button is held, and a resting pointer
    // would go unnoticed.
    view->setMouseTracking(true);
    view->installEventFilter(this);
    SetUseTooltip(source == AttributeSource::SorviPid || MousePresent());
}

AttributeInfoPopup::~AttributeInfoPopup() {
    // Both subscriptions call back into this object, so they end before the box is deleted; the
    // box has no parent to delete it.
    _selectionEvents.Reset();
    _viewer.InfoTextChanged.Unsubscribe(_textToken);
    delete _box;
}

void AttributeInfoPopup::SetUseTooltip(bool useTooltip) {
    _rest.stop();
    _viewer.SetUseTooltip(useTooltip);
    // The mode is read back from the viewer, which has the last word on it. The Active check below
    // keeps a repeated call from subscribing twice.
    if (_viewer.UseTooltip()) {
        _selectionEvents.Reset();
    } else if (!_selectionEvents.Active()) {
        _selectionEvents =
            _selection.SubscribeSelectionChanged([this](const interaction::SelectionChangedEventArgs& e) {
                std::vector<ElementIdentifier> ids(e.SelectedObjects.begin(), e.SelectedObjects.end());
                _viewer.OnSelectionChanged(ids);
            });
    }
}

// Does nothing while the box is hidden, so Show must make it visible before calling this.
void AttributeInfoPopup::PlaceBelowSelection() {
    const auto bounds = _selection.GetSelectionWorldBounds();
    const auto* cameras = _camera;
    const engine::Camera* camera = cameras != nullptr ? cameras->CameraComponent() : nullptr;
    if (!_view || !bounds || camera == nullptr || _box->isHidden()) {
        return;
    }
    // The lowest of the eight projected corners (y up), under the projected centre.
    float lowest = std::numeric_limits<float>::max();
    // Each bit of the number picks the maximum on one axis: corner 5 is binary 101, so it takes
    // the largest x, the smallest y and the largest z. Which corner is lowest on screen depends on
    // the camera, so all are projected.
    for (int corner = 0; corner < 8; ++corner) {
        const math::types::Vector3 point((corner & 1) ? bounds->max().x : bounds->min().x,
                                         (corner & 2) ? bounds->max().y : bounds->min().y,
                                         (corner & 4) ? bounds->max().z : bounds->min().z);
        lowest = std::min(lowest, camera->WorldToScreenPoint(point).y);
    }
    const auto centre = camera->WorldToScreenPoint(bounds->center);
    const double ratio = _view->devicePixelRatioF();
    // Goes back to logical pixels with y down: at ratio 2 in a view 600 high, a lowest y of 300
    // gives 600 - 150 = 450.
    const QPoint anchor(static_cast<int>(centre.x / ratio),
                        _view->height() - static_cast<int>(lowest / ratio));
    QPoint at = _view->mapToGlobal(anchor) - QPoint(_box->width() / 2, 0);
    if (const QScreen* screen = _view->screen()) {
        const QRect area = screen->availableGeometry();
        // std::clamp needs its lower bound not above its upper one. The inner max ensures that
        // when the box is wider than the screen, and the box then starts at the left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - _box->width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - _box->height())));
    }
    _box->move(at);
}

bool AttributeInfoPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _view) {
        switch (event->type()) {
            case QEvent::MouseMove: {
                const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();
                // A repeated event at the same position does not restart a running wait; once the
                // timer has stopped, even an unmoved position starts a new one.
                if (position != _pointer || !_rest.isActive()) {
                    _pointer = position;
                    _viewer.PointerMoved();
                    _rest.start();
                }
                break;
            }
            // Each of these ends the rest, so a wait already begun cannot open a box after the
            // pointer has left or the view is in use.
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
    // The event is only observed here and goes on to the base class, so the view still handles its
    // own mouse input.
    return QObject::eventFilter(watched, event);
}

void AttributeInfoPopup::Show(const std::string& text) {
    if (text.empty() || !_view) {
        _follow.stop();
        _box->hide();
        return;
    }
    _box->setText(QString::fromStdString(text));
    // The placing below uses the box's width and height, so it must first be sized to the new
    // text.
    _box->adjustSize();
    if (!_viewer.UseTooltip()) {
        _box->show();
        PlaceBelowSelection();
        _follow.start();
        return;
    }
    // The offset keeps the box's corner clear of the pointer, unless the screen edge pushes it
    // back.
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
