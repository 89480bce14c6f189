/*
 * Ties a Qt widget tree to the life of a scene component, and holds the helpers that place widgets
 * over the 3D view. SetWidget hands over the root widget; the enable, disable and destroy
 * callbacks then show, hide and delete it. The pointer is a QPointer, which Qt clears when the
 * widget dies with its parent, so the callbacks test it before use.
 */
#include "shell/ui/WidgetComponent.h"

#include <QApplication>
#include <QEvent>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/ScreenCanvas.h"

namespace qzr::shell {

namespace {

// Owned by the widget it stretches, so it goes when the widget does, and Qt then drops the event
// filter by itself.
class Stretcher : public QObject {
public:
    Stretcher(QWidget* widget) : QObject(widget), _widget(widget) {
        if (QWidget* parent = widget->parentWidget()) {
            parent->installEventFilter(this);
            widget->setGeometry(parent->rect());
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == _widget->parentWidget()) {
            _widget->setGeometry(_widget->parentWidget()->rect());
        }
        // False lets the parent handle its own resize as well.
        return false;
    }

private:
    QWidget* _widget;
};

}  // namespace

// Covers a component that goes without OnDestroy; after OnDestroy the pointer is null and nothing
// happens here.
WidgetComponent::~WidgetComponent() {
    if (_widget) {
        _widget->hide();
        _widget->deleteLater();
    }
}

void WidgetComponent::DestroyWindow() {
    if (_widget) {
        _widget->hide();
    }
    if (!sceneObject().isDestroyed()) {
        sceneObject().ownerScene().Destroy(&sceneObject());
    }
}

void WidgetComponent::SetWidget(QWidget* widget, bool stretch) {
    _widget = widget;
    if (stretch) {
        StretchOverParent(widget);
    }
    // OnEnable may have run before there was a widget, so the present state is applied here.
    widget->setVisible(isActiveAndEnabled());
}

void WidgetComponent::OnEnable() {
    if (_widget && !sceneObject().isDestroyed()) {
        _widget->show();
        _widget->raise();
    }
}

void WidgetComponent::OnDisable() {
    if (_widget) {
        _widget->hide();
    }
}

void WidgetComponent::OnDestroy() {
    if (_widget) {
        _widget->hide();
        _widget->deleteLater();
        // The deletion waits for the event loop; clearing the pointer now makes widget() return
        // null at once.
        _widget = nullptr;
    }
}

// Climbs from the widget to its window and compares geometries among siblings, which share their
// parent's coordinates. One sibling must cover the whole area: two that cover half each do not
// count.
bool CoveredInItsWindow(const QWidget& widget) {
    for (const QWidget* at = &widget; !at->isWindow() && at->parentWidget() != nullptr;
         at = at->parentWidget()) {
        const QObjectList& siblings = at->parentWidget()->children();
        // Later children are drawn above earlier ones.
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(at)) + 1; i < siblings.size(); ++i) {
            const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
            if (sibling != nullptr && !sibling->isWindow() && sibling->isVisible() &&
                !sibling->testAttribute(Qt::WA_TransparentForMouseEvents) &&
                sibling->geometry().contains(at->geometry())) {
                return true;
            }
        }
    }
    return false;
}

QWidget* ScreenCanvasWidget() {
    const auto canvasOf = [](const QWidget* window) -> QWidget* {
        return window != nullptr ? window->findChild<engine::ScreenCanvas*>() : nullptr;
    };
    // The canvas of the window the user works in, else that of the first window with a 3D view.
    if (QWidget* canvas = canvasOf(QApplication::activeWindow())) {
        return canvas;
    }
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (QWidget* canvas = canvasOf(window)) {
            return canvas;
        }
    }
    return nullptr;
}

void StretchOverParent(QWidget* widget) {
    new Stretcher(widget);
}

}  // namespace qzr::shell
