/*
 * Catches mouse input over the whole screen canvas and, separately, watches focus and clicks of a
 * single widget. Create lays a widget over the canvas whose mouse events go to Intercept; that
 * converts the position, lets Rewrite add the point hit in the 3D scene, and calls the handler for
 * press, release or drag. FocusInterceptor is an event filter that tells its listener when its
 * widget gains focus or is clicked.
 */
#include "shell/ui/InputInterceptor.h"

#include <QEvent>
#include <QMouseEvent>

#include <string>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "interaction/picking/RaycastManager.h"
#include "shell/ui/ShellTemplates.h"
#include "shell/ui/UIUtils.h"
#include "shell/ui/WidgetComponent.h"

namespace qzr::shell {

namespace {

// Forwards its mouse events to the interceptor as kind 0 for press, 1 for release and 2 for move.
// It keeps a plain pointer to the interceptor, which removes it in OnDestroy.
class BlockerImage : public QWidget {
public:
    BlockerImage(QWidget* parent, InputInterceptor* interceptor)
        : QWidget(parent), _interceptor(interceptor) {
        setObjectName("blockerimage");
        setAttribute(Qt::WA_NoSystemBackground);
        // Without tracking, Qt sends moves only while a button is held, which is why a move can be
        // treated as a drag.
        setMouseTracking(false);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { Send(0, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Send(1, e); }
    void mouseMoveEvent(QMouseEvent* e) override { Send(2, e); }

private:
    void Send(int kind, QMouseEvent* e) {
        // Left is 0, right 1 and middle 2. Qt names no button in a move event, so a drag carries
        // 0.
        const int button = e->button() == Qt::RightButton ? 1 : e->button() == Qt::MiddleButton ? 2 : 0;
        _interceptor->Intercept(kind, button, e->position().toPoint());
        // An accepted event is not passed on to the parent widget, so the canvas beneath does not
        // react to it.
        e->accept();
    }

    InputInterceptor* _interceptor;
};

}  // namespace

InputInterceptor* InputInterceptor::Create() {
    engine::SceneObject* blocker = engine::SceneObject::Create("Blocker", ScreenCanvasObject());
    auto* interceptor = blocker->AddComponent<InputInterceptor>();
    QWidget* screen = ScreenCanvasWidget();
    auto* image = new BlockerImage(screen, interceptor);
    if (screen != nullptr) {
        UIUtils::SetAndStretchToParentSize(image, screen);
        // Raised above its siblings, since a widget on top of it would get the mouse events first.
        image->raise();
    }
    interceptor->Image = image;
    return interceptor;
}

void InputInterceptor::OnDestroy() {
    if (Image) {
        Image->hide();
        // Deleted later and not at once, because the interceptor may be destroyed by a handler
        // that runs inside this widget's own mouse event.
        Image->deleteLater();
    }
}

void InputInterceptor::Intercept(int kind, int button, QPoint position) {
    const Handler& handler = kind == 0   ? OnPointerDownHandler
                             : kind == 1 ? OnPointerUpHandler
                                         : OnDragHandler;
    // Checked first, so no ray is cast for an event nobody handles.
    if (!handler) {
        return;
    }
    const int height = Image ? Image->height() : 0;
    InterceptedPointerEvent event;
    event.button = button;
    // Qt counts y from the top, the event from the bottom: in an image 600 high, a click at y =
    // 100 becomes 500.
    event.position = {static_cast<float>(position.x()), static_cast<float>(height - position.y())};
    Rewrite(event);
    handler(event);
}

// Without a raycast manager, a camera or a hit, WorldPosition keeps its initial value, and the
// handler is still called.
void InputInterceptor::Rewrite(InterceptedPointerEvent& event) const {
    auto raycast = core::InstanceLocator::Resolve<interaction::RaycastManager>();
    const engine::Camera* camera = engine::Camera::main();
    if (raycast == nullptr || camera == nullptr) {
        return;
    }
    const math::types::Ray ray = camera->ScreenPointToRay({event.position.x, event.position.y, 0.0F});
    // Uses the first hit in the list and leaves; an empty list skips the loop.
    for (const interaction::RayHitInfo& hit : raycast->Raycast(ray)) {
        event.WorldPosition = hit.Location;
        return;
    }
}

// The watched widget becomes the QObject parent and so deletes this filter together with itself.
FocusInterceptor::FocusInterceptor(QWidget* selectable, IFocusInterceptorListener* listener)
    : QObject(selectable), _selectable(selectable), _listenerComponent(listener) {
    selectable->installEventFilter(this);
}

bool FocusInterceptor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _selectable) {
        if (event->type() == QEvent::FocusIn) {
            OnSelect();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            OnPointerClick();
        }
    }
    // False lets the widget handle the event as usual; the filter only watches.
    return false;
}

void FocusInterceptor::OnSelect() {
    // Suppresses just the notice for gained focus; a click still reaches the listener through
    // OnPointerClick.
    if (SuppressSelectEvents) {
        return;
    }
    if (_listenerComponent != nullptr && _selectable) {
        _listenerComponent->OnSelect(*this, true);
        return;
    }
    core::Logger().LogWarning(std::string("Selectable ") + (_selectable ? "set" : "null") +
                              " or ListenerComponent " + (_listenerComponent != nullptr ? "set" : "null") +
                              "are null ");
}

void FocusInterceptor::OnPointerClick() {
    if (_listenerComponent != nullptr) {
        // A click passes on whether the widget is enabled, while gained focus always passes true.
        // A click that also brings focus therefore notifies the listener twice.
        _listenerComponent->OnSelect(*this, _selectable && _selectable->isEnabled());
    }
}

}  // namespace qzr::shell
