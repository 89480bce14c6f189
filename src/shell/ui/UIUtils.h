#pragma once

// Layout, focus and coordinate functions that every panel shares. "Screen" is the screen canvas over the
// 3D view (the top-level window when a widget has no canvas above it); Qt's coordinates have their origin
// at the top left, the engine's screen points at the bottom left.

#include <QPoint>
#include <QRect>

#include <array>

#include "math/types/Vector3.h"

class QKeyEvent;
class QLabel;
class QWidget;

namespace qzr::shell {

enum class Axis { Horizontal = 0, Vertical = 1 };

class UIUtils {
public:
    // Puts `rect` under `parent` covering it, and keeps it covering it.
    static void SetAndStretchToParentSize(QWidget* rect, QWidget* parent);
    // True when the focused widget is a text input (single- or multi-line).
    static bool IsAnyInputFieldFocused();
    // Hands a key event (from a remote client) to the focused text input; false when there is none.
    static bool SendTextToInputField(QKeyEvent& keyboardEvent);
    // The main camera's viewport point of the position, scaled by the canvas's size (z unchanged).
    static math::types::Vector3 GetWorldToCanvasPosition(const math::types::Vector3& worldPosition,
                                                         const QWidget* canvas);
    // Moves the widget back onto its screen along one axis; nothing without a screen above it.
    static void EnsureVisibilityOnScreen(Axis axis, QWidget* rect);
    // The four corners in screen coordinates (bottom left, top left, top right, bottom right); false
    // without a screen above the widget.
    static bool GetScreenCorners(const QWidget* rect, std::array<QPoint, 4>& corners);
    // Moves the widget by a screen offset.
    static void MoveAnchorPosition(QWidget* rect, QPoint screenOffset);
    // The text input under a screen position, or null.
    static QWidget* GetInputFieldAtPosition(QPoint globalPosition);
    // The widget's rectangle in screen coordinates.
    static QRect RectTransformToScreenSpace(const QWidget* rect);
    // The screen canvas above the widget, else its window; null for a widget without parent.
    static QWidget* ScreenOf(const QWidget* widget);

    // How far a rectangle with these corners must move to lie within 0..width, 0..height.
    static QPoint ShiftIntoScreen(const std::array<QPoint, 4>& corners, int width, int height);
};

struct UiExtensions {
    static void SetFontStyle(QLabel* label, bool bold, bool italic);
};

struct UIFocusAction {
    // Gives the widget the keyboard focus unless the focus is changing right now.
    static void SetFocusToObject(QWidget* widget);
};

}  // namespace qzr::shell
