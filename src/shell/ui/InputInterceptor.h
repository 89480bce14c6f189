#pragma once

// Two ways of rerouting input: a full-screen blocker whose presses and drags become hits in the 3D view,
// and a control whose selection is forwarded to a listener.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "engine/scene/Component.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::shell {

// A pointer event of the blocker. WorldPosition is the first hit of the 3D view under the pointer;
// without a hit it stays none and the event is as the pointer gave it.
struct InterceptedPointerEvent {
    int button = 0;
    // Screen pixels from the bottom left.
    math::types::Vector2 position;
    std::optional<math::types::Vector3> WorldPosition;
};

class InputInterceptor : public engine::Component {
public:
    using Handler = std::function<void(const InterceptedPointerEvent&)>;

    Handler OnPointerDownHandler;
    Handler OnPointerUpHandler;
    Handler OnDragHandler;
    // The blocker's image: a fully transparent layer over the screen.
    QPointer<QWidget> Image;

    // Makes the "Blocker" over the screen canvas and returns its interceptor; the caller sets handlers.
    static InputInterceptor* Create();

    // What the blocker calls for a press (0), a release (1) and a drag (2) at a widget position.
    void Intercept(int kind, int button, QPoint position);

protected:
    void OnDestroy() override;

private:
    void Rewrite(InterceptedPointerEvent& event) const;
};

class FocusInterceptor;

class IFocusInterceptorListener {
public:
    virtual ~IFocusInterceptorListener() = default;
    virtual void OnSelect(FocusInterceptor& interceptor, bool isInteractable) = 0;
};

// Tells a listener when its control gets the keyboard focus or is clicked.
class FocusInterceptor : public QObject {
    Q_OBJECT

public:
    FocusInterceptor(QWidget* selectable, IFocusInterceptorListener* listener);

    bool SuppressSelectEvents = false;
    IFocusInterceptorListener* Listener() const { return _listenerComponent; }
    QWidget* selectable() const { return _selectable.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSelect();
    void OnPointerClick();

    QPointer<QWidget> _selectable;
    IFocusInterceptorListener* _listenerComponent;
};

}  // namespace qzr::shell
