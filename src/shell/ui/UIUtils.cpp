/*
 * Static helpers for text focus, for placing widgets on their screen and for converting positions.
 * The placement functions build on ScreenOf: GetScreenCorners maps a widget into that screen,
 * ShiftIntoScreen computes the correction and EnsureVisibilityOnScreen applies one axis of it. The
 * only state kept here is the flag that stops nested focus changes.
 */
#include "shell/ui/UIUtils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/ui/ScreenCanvas.h"
#include "shell/ui/WidgetComponent.h"

namespace qzr::shell {

namespace {

// QPlainTextEdit does not derive from QTextEdit, so it needs its own test. Subclasses of all three
// count as well.
bool IsInputField(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr;
}

// Set while a focus change runs, so a focus request from inside one does not start another.
bool g_changingFocus = false;

}  // namespace

void UIUtils::SetAndStretchToParentSize(QWidget* rect, QWidget* parent) {
    rect->setParent(parent);
    StretchOverParent(rect);
    // setParent hides a widget, so it has to be shown again.
    rect->show();
}

bool UIUtils::IsAnyInputFieldFocused() {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && IsInputField(focus) && focus->hasFocus();
}

bool UIUtils::SendTextToInputField(QKeyEvent& keyboardEvent) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || !IsInputField(focus)) {
        return false;
    }
    QApplication::sendEvent(focus, &keyboardEvent);
    // True means that the event was delivered, not that the field made use of it.
    return true;
}

math::types::Vector3 UIUtils::GetWorldToCanvasPosition(const math::types::Vector3& worldPosition,
                                                       const QWidget* canvas) {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr || canvas == nullptr) {
        return {};
    }
    // A viewport x of 0.25 on a canvas 640 wide becomes 160. y is scaled but not flipped to Qt's
    // downward direction.
    math::types::Vector3 point = camera->WorldToViewportPoint(worldPosition);
    point.x *= static_cast<float>(canvas->width());
    point.y *= static_cast<float>(canvas->height());
    return point;
}

QWidget* UIUtils::ScreenOf(const QWidget* widget) {
    if (widget == nullptr) {
        return nullptr;
    }
    // The search starts at the parent, so a canvas is not its own screen, and the nearest canvas
    // above wins.
    for (QWidget* p = widget->parentWidget(); p != nullptr; p = p->parentWidget()) {
        if (qobject_cast<engine::ScreenCanvas*>(p) != nullptr) {
            return p;
        }
    }
    return widget->parentWidget() == nullptr ? nullptr : widget->window();
}

bool UIUtils::GetScreenCorners(const QWidget* rect, std::array<QPoint, 4>& corners) {
    const QWidget* screen = ScreenOf(rect);
    if (screen == nullptr) {
        return false;
    }
    const QPoint topLeft = rect->mapTo(screen, QPoint(0, 0));
    const int w = rect->width();
    const int h = rect->height();
    // The right and bottom values are left + width and top + height, one more than QRect::right()
    // and bottom() give.
    corners = {QPoint(topLeft.x(), topLeft.y() + h), topLeft, QPoint(topLeft.x() + w, topLeft.y()),
               QPoint(topLeft.x() + w, topLeft.y() + h)};
    return true;
}

// A right edge at 670 on a width of 640 gives dx = -30, and a left edge at -20 gives +20; a corner
// exactly on the border counts as inside. If a rectangle sticks out on both sides, the last
// corner, bottom right, decides: -10 to 650 gives -10, which aligns the right edge.
QPoint UIUtils::ShiftIntoScreen(const std::array<QPoint, 4>& corners, int width, int height) {
    int dx = 0;
    int dy = 0;
    for (const QPoint& c : corners) {
        if (c.x() < 0) {
            dx = std::max(dx, -c.x());
        } else if (c.x() > width) {
            dx = std::min(dx, width - c.x());
        }
        if (c.y() < 0) {
            dy = std::max(dy, -c.y());
        } else if (c.y() > height) {
            dy = std::min(dy, height - c.y());
        }
    }
    return {dx, dy};
}

void UIUtils::EnsureVisibilityOnScreen(Axis axis, QWidget* rect) {
    std::array<QPoint, 4> corners;
    if (!GetScreenCorners(rect, corners)) {
        return;
    }
    const QWidget* screen = ScreenOf(rect);
    const QPoint shift = ShiftIntoScreen(corners, screen->width(), screen->height());
    if (axis == Axis::Horizontal && shift.x() != 0) {
        // pos() is relative to the parent and the shift to the screen. Child widgets are only
        // offset from each other, so the same difference holds in both.
        rect->move(rect->pos() + QPoint(shift.x(), 0));
    } else if (axis == Axis::Vertical && shift.y() != 0) {
        rect->move(rect->pos() + QPoint(0, shift.y()));
    }
}

void UIUtils::MoveAnchorPosition(QWidget* rect, QPoint screenOffset) {
    if (ScreenOf(rect) != nullptr) {
        rect->move(rect->pos() + screenOffset);
    }
}

QWidget* UIUtils::GetInputFieldAtPosition(QPoint globalPosition) {
    // The hit widget is often an inner one, such as the viewport of a multi-line edit, so the
    // parents are searched too.
    for (QWidget* w = QApplication::widgetAt(globalPosition); w != nullptr; w = w->parentWidget()) {
        if (IsInputField(w)) {
            return w;
        }
    }
    return nullptr;
}

QRect UIUtils::RectTransformToScreenSpace(const QWidget* rect) {
    const QWidget* screen = ScreenOf(rect);
    if (screen == nullptr) {
        return rect->geometry();
    }
    return {rect->mapTo(screen, QPoint(0, 0)), rect->size()};
}

void UiExtensions::SetFontStyle(QLabel* label, bool bold, bool italic) {
    QFont font = label->font();
    font.setBold(bold);
    font.setItalic(italic);
    label->setFont(font);
}

// setFocus runs focus handlers before it returns. A request made from one of them is dropped, not
// kept for later.
void UIFocusAction::SetFocusToObject(QWidget* widget) {
    if (g_changingFocus || widget == nullptr) {
        return;
    }
    g_changingFocus = true;
    widget->setFocus(Qt::OtherFocusReason);
    g_changingFocus = false;
}

}  // namespace qzr::shell
