#include "sketches/ui/SketchCreateDrag.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include "math/types/Vector2.h"
#include "sketches/ui/SketchViewsController.h"

namespace qzr::sketches {

namespace {

using items::SketchItemType;
using KindAt = std::function<std::optional<SketchItemType>(QPoint)>;

// What a create toggle carries while it is dragged: the kind's number.
constexpr const char* kCreateKindMime = "application/x-qzr-sketch-create-kind";

std::optional<SketchItemType> DraggedKind(const QMimeData* data) {
    if (data == nullptr || !data->hasFormat(kCreateKindMime)) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = QString::fromLatin1(data->data(kCreateKindMime)).toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return static_cast<SketchItemType>(value);
}

// While a create kind is dragged, a press of the right mouse button anywhere cancels the drag: nothing is
// placed and create mode ends, as with Escape.
class RightPressCancels final : public QObject {
public:
    explicit RightPressCancels(SketchWorkspaceGetter views) : _views(std::move(views)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton) {
            if (auto* views = _views()) {
                views->CancelDragPreview();
            }
            QDrag::cancel();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    SketchWorkspaceGetter _views;
};

// A press moved past the drag distance drags the kind under the press; a click still acts as one.
class CreateKindDrag final : public QObject {
public:
    CreateKindDrag(QWidget& source, SketchWorkspaceGetter views, KindAt kindAt)
        : QObject(&source), _views(std::move(views)), _kindAt(std::move(kindAt)) {
        source.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* source = static_cast<QWidget*>(watched);
        auto* button = qobject_cast<QAbstractButton*>(source);
        const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
        if (mouse == nullptr) {
            return false;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            _pressed = mouse->button() == Qt::LeftButton;
            _dragged = false;
            _pressAt = mouse->position().toPoint();
        } else if (event->type() == QEvent::MouseMove && _dragged) {
            // After a drag the press makes no click: the button stays up until the release.
            return true;
        } else if (event->type() == QEvent::MouseMove && _pressed &&
                   (mouse->position().toPoint() - _pressAt).manhattanLength() >=
                       QApplication::startDragDistance()) {
            _pressed = false;
            const std::optional<SketchItemType> kind = _kindAt(_pressAt);
            if (!kind) {
                return false;
            }
            _dragged = true;
            if (button != nullptr) {
                button->setDown(false);
            }
            auto* data = new QMimeData;
            data->setData(kCreateKindMime, QByteArray::number(static_cast<int>(*kind)));
            auto* drag = new QDrag(source);
            drag->setMimeData(data);
            // Installed once the drag runs, so that it hears presses before the drag's own handling.
            QPointer<RightPressCancels> cancels = new RightPressCancels(_views);
            QTimer::singleShot(0, cancels, [cancels] {
                if (cancels) {
                    qApp->installEventFilter(cancels);
                }
            });
            drag->exec(Qt::CopyAction);
            delete cancels;
            if (button != nullptr) {
                button->setDown(false);
            }
            return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // Only after a drag is the button let up before it hears the release, so that the drag makes
            // no click; a plain click reaches it down and toggles it.
            if (_dragged && button != nullptr) {
                button->setDown(false);
            }
            _pressed = false;
            _dragged = false;
        }
        return false;
    }

private:
    SketchWorkspaceGetter _views;
    KindAt _kindAt;
    bool _pressed = false;
    bool _dragged = false;
    QPoint _pressAt;
};

// The 3D view takes dragged create kinds: their preview follows the pointer, the drop places the item,
// leaving the view or Escape cancels.
class CreateKindDrop final : public QObject {
public:
    CreateKindDrop(QWidget& view, SketchWorkspaceGetter views) : QObject(&view), _view(view), _views(std::move(views)) {
        view.setAcceptDrops(true);
        view.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        SketchViewsController* views = _views();
        if (views == nullptr) {
            return QObject::eventFilter(watched, event);
        }
        if (type == QEvent::DragLeave) {
            views->CancelDragPreview();
            return false;
        }
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
            return QObject::eventFilter(watched, event);
        }
        // DragEnter and DragMove are drop events too.
        auto* over = static_cast<QDropEvent*>(event);
        const auto kind = DraggedKind(over->mimeData());
        if (!kind) {
            return false;
        }
        const math::types::Vector2 at = ToView(over->position());
        if (type == QEvent::Drop) {
            over->setDropAction(Qt::CopyAction);
            over->accept();
            views->DropDragPreview(at);
            return true;
        }
        if (views->DragPreview() == nullptr && !views->BeginDragPreview(*kind)) {
            over->ignore();
            return true;
        }
        views->MoveDragPreview(at);
        over->setDropAction(Qt::CopyAction);
        over->accept();
        return true;
    }

private:
    // Screen pixels from the bottom left, as the view's input gives the mouse.
    math::types::Vector2 ToView(const QPointF& position) const {
        const double ratio = _view.devicePixelRatioF();
        return {static_cast<float>(position.x() * ratio),
                static_cast<float>((_view.height() - position.y()) * ratio)};
    }

    QWidget& _view;
    SketchWorkspaceGetter _views;
};

}  // namespace

void DragCreateKinds(QWidget& source, SketchWorkspaceGetter views,
                     std::function<std::optional<items::SketchItemType>(QPoint)> kindAt) {
    new CreateKindDrag(source, std::move(views), std::move(kindAt));
}

void AcceptCreateKindDrops(QWidget& view, SketchWorkspaceGetter views) {
    new CreateKindDrop(view, std::move(views));
}

}  // namespace qzr::sketches
