#include "shell/ui/ScrollViews.h"

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace qzr::shell {

namespace {

void Forward(const QWheelEvent& wheel, QWidget* to) {
    const QPointF at = to->mapFromGlobal(wheel.globalPosition());
    QWheelEvent copy(at, wheel.globalPosition(), wheel.pixelDelta(), wheel.angleDelta(), wheel.buttons(),
                     wheel.modifiers(), wheel.phase(), wheel.inverted());
    QApplication::sendEvent(to, &copy);
}

}  // namespace

double VerticalNormalizedPosition(const QAbstractScrollArea* view) {
    const QScrollBar* bar = view->verticalScrollBar();
    const int range = bar->maximum() - bar->minimum();
    return range <= 0 ? 1.0 : 1.0 - static_cast<double>(bar->value() - bar->minimum()) / range;
}

void SetVerticalNormalizedPosition(QAbstractScrollArea* view, double position) {
    QScrollBar* bar = view->verticalScrollBar();
    const int range = bar->maximum() - bar->minimum();
    bar->setValue(bar->minimum() +
                  static_cast<int>(std::lround((1.0 - std::clamp(position, 0.0, 1.0)) * range)));
}

CustomScrollRect::CustomScrollRect(QWidget* parent) : QScrollArea(parent) {}

void CustomScrollRect::wheelEvent(QWheelEvent* event) {
    if (!ScrollingEnabled) {
        event->ignore();
        return;
    }
    QScrollArea::wheelEvent(event);
}

bool CustomScrollRect::viewportEvent(QEvent* event) {
    // A left drag on the content moves it, as on a touch screen, while dragging is on.
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (DraggingEnabled && press->button() == Qt::LeftButton) {
                _dragging = true;
                _last = press->position().toPoint();
            }
            break;
        }
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (_dragging && DraggingEnabled) {
                const QPoint delta = move->position().toPoint() - _last;
                _last = move->position().toPoint();
                verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
                horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            _dragging = false;
            break;
        default:
            break;
    }
    return QScrollArea::viewportEvent(event);
}

DragEventForwarderWorkaround::DragEventForwarderWorkaround(QAbstractScrollArea* outer,
                                                           CustomScrollRect* inner)
    : QObject(outer), _outer(outer), _inner(inner) {
    inner->viewport()->installEventFilter(this);
    outer->viewport()->installEventFilter(this);
    GiveControl(false);
}

void DragEventForwarderWorkaround::GiveControl(bool inner) {
    _innerHasControl = inner;
    if (_inner) {
        _inner->ScrollingEnabled = inner;
        _inner->DraggingEnabled = inner;
    }
}

bool DragEventForwarderWorkaround::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || !_outer || !_inner) {
        return false;
    }
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const int delta = wheel->angleDelta().y();
    const double outerPosition = VerticalNormalizedPosition(_outer);
    const double innerPosition = VerticalNormalizedPosition(_inner);
    if (!_innerHasControl && outerPosition < Tolerance && delta < 0) {
        GiveControl(true);
    } else if (_innerHasControl && innerPosition > 1.0 - Tolerance && delta > 0) {
        GiveControl(false);
    }
    if (_innerHasControl) {
        if (watched == _outer->viewport()) {
            // Over the page but the table has control: the table scrolls.
            Forward(*wheel, _inner->viewport());
            return true;
        }
        return false;
    }
    if (watched == _inner->viewport()) {
        Forward(*wheel, _outer->viewport());
        return true;
    }
    return false;
}

void DragEventForwarderWorkaround::HideScrollbar() {
    if (!_outer || !_inner) {
        return;
    }
    _outer->verticalScrollBar()->setFixedWidth(_innerHasControl ? 0 : OuterScrollBarWidth);
    _inner->verticalScrollBar()->setFixedWidth(_innerHasControl ? InnerScrollBarWidth : 0);
}

EventSensitiveScrollRect::EventSensitiveScrollRect(QScrollArea* view) : QObject(view), _view(view) {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { OnUpdateSelected(now); });
}

double EventSensitiveScrollRect::TargetPosition(double contentHeight, double viewportHeight, double position,
                                                double y, double h) {
    const double H = contentHeight;
    const double V = viewportHeight;
    if (H <= V) {
        return position;
    }
    // In the panels' own measure the content's top is 0 and positions below it are negative.
    const double centre = -y;
    const double top = centre + h / 2;
    const double bottom = centre - h / 2;
    const double c = (H - V) * position - H;
    double target = 0;
    if (top > V + c) {
        target = top - V + h * SCROLL_MARGIN;
    } else if (bottom < c) {
        target = bottom - h * SCROLL_MARGIN;
    } else {
        return position;
    }
    return std::clamp((H + target) / (H - V), 0.0, 1.0);
}

void EventSensitiveScrollRect::OnUpdateSelected(QWidget* focused) {
    if (!_view || focused == nullptr || _view->widget() == nullptr ||
        !_view->widget()->isAncestorOf(focused)) {
        return;
    }
    QWidget* content = _view->widget();
    const QRect box(focused->mapTo(content, QPoint(0, 0)), focused->size());
    const double position =
        TargetPosition(content->height(), _view->viewport()->height(), VerticalNormalizedPosition(_view),
                       box.center().y() + 0.5, box.height());
    SetVerticalNormalizedPosition(_view, position);
}

DockScrollArea::DockScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setObjectName("DockScrollArea");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(content);
    content->installEventFilter(this);
}

bool DockScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        // The dock's layout keeps the size this area asked for until told that it changed.
        updateGeometry();
        GiveRoomLater();
    }
    return QScrollArea::eventFilter(watched, event);
}

void DockScrollArea::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // A dock opened again gets its room again.
    _heightGiven = 0;
    GiveRoomLater();
}

void DockScrollArea::GiveRoomLater() {
    if (_roomAsked) {
        return;
    }
    _roomAsked = true;
    QTimer::singleShot(0, this, [this] {
        _roomAsked = false;
        GiveRoom();
    });
}

void DockScrollArea::GiveRoom() {
    auto* dock = qobject_cast<QDockWidget*>(parentWidget());
    auto* window = dock != nullptr ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    if (window == nullptr || dock->isFloating() || !dock->isVisible() || widget() == nullptr) {
        return;
    }
    const Qt::DockWidgetArea area = window->dockWidgetArea(dock);
    if (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea) {
        return;
    }
    const int wanted = std::min(sizeHint().height(), window->height() / 2);
    // Only a content that asks for more than it was given before moves the docks: a dock the user made
    // smaller stays so until its content grows.
    if (wanted <= height() || wanted <= _heightGiven) {
        return;
    }
    _heightGiven = wanted;
    // The docks above and below it in its column give up the height, each in proportion to its own and
    // none below its least height; the dock's title bar comes on top of the content's height.
    const QRect column(dock->x(), 0, dock->width(), window->height());
    QList<QDockWidget*> docks;
    QList<int> heights;
    int others = 0;
    for (QDockWidget* other : window->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != dock && other->isVisible() && !other->isFloating() &&
            window->dockWidgetArea(other) == area && column.intersects(other->geometry())) {
            docks.append(other);
            heights.append(other->height());
            others += other->height();
        }
    }
    const int target = dock->height() - height() + wanted;
    const int spare = others - (target - dock->height());
    for (int i = 0; i < docks.size(); ++i) {
        const int share =
            others > 0 ? static_cast<int>(static_cast<long long>(heights[i]) * spare / others) : 0;
        heights[i] = std::max(share, docks[i]->minimumSizeHint().height());
    }
    docks.append(dock);
    heights.append(target);
    window->resizeDocks(docks, heights, Qt::Vertical);
}

QSize DockScrollArea::sizeHint() const {
    const QWidget* content = widget();
    if (content == nullptr) {
        return QScrollArea::sizeHint();
    }
    // The content's whole size, with room for the vertical bar should the dock be shorter; sideways at most
    // a third of the screen (a wider content scrolls), so that the view beside the docks keeps its room.
    const QSize wanted = content->sizeHint().expandedTo(content->minimumSizeHint());
    int width = wanted.width() + verticalScrollBar()->sizeHint().width();
    if (const QScreen* display = screen()) {
        width =
            std::min(width, std::max(minimumSizeHint().width(), display->availableGeometry().width() / 3));
    }
    return {width, wanted.height()};
}

QSize DockScrollArea::minimumSizeHint() const {
    const QWidget* content = widget();
    if (content == nullptr) {
        return QScrollArea::minimumSizeHint();
    }
    // Sideways the content keeps its own least width while that is at most a third of the screen, and else
    // the width of a few words; up and down a few lines.
    constexpr int kLeastLines = 4;
    constexpr int kLeastCharacters = 24;
    const QSize least = content->minimumSizeHint();
    int widest = fontMetrics().averageCharWidth() * kLeastCharacters;
    if (const QScreen* display = screen()) {
        widest = std::max(widest, display->availableGeometry().width() / 3);
    }
    return {std::min(least.width(), widest) + verticalScrollBar()->sizeHint().width(),
            std::min(least.height(), fontMetrics().height() * kLeastLines)};
}

}  // namespace qzr::shell
