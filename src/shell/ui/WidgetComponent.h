#pragma once

// The base of the shell's handlers: a scene component that holds the widgets of its window or panel.
// The widgets follow the component: shown while it is active and enabled, hidden when it is disabled
// and deleted (deleteLater) when it is destroyed.

#include <QPointer>
#include <QWidget>

#include "engine/scene/Component.h"

class QEvent;

namespace qzr::shell {

class WidgetComponent : public engine::Component {
public:
    ~WidgetComponent() override;

    QWidget* widget() const { return _widget.data(); }

    // Hides the widgets and destroys the scene object (at the end of the frame).
    void DestroyWindow();

protected:
    // Takes the root widget; with stretch it covers its parent widget and follows its size.
    void SetWidget(QWidget* widget, bool stretch);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    QPointer<QWidget> _widget;
};

// The parent widget of windows made under the screen canvas: the canvas of the active window's 3D view (or
// of the first window that has one), or none (a window of its own) while there is no canvas.
QWidget* ScreenCanvasWidget();

// Whether a widget that takes the pointer lies over the whole of `widget` in its window, so that the user
// does not see it: a tab that shows over the 3D view (a report, a document) covers the screen canvas.
bool CoveredInItsWindow(const QWidget& widget);

// Keeps `widget` covering its parent from now on.
void StretchOverParent(QWidget* widget);

}  // namespace qzr::shell
