#pragma once

// A streaming client's key strokes typed into the window's focused text field (a Qt line or text edit, or
// any widget that takes text input), as key presses and releases of Qt; and the text field under a
// client's touch.

#include <optional>

#include "math/types/Vector2.h"

class QWidget;

namespace qzr::remote::streaming {
struct RemoteKeyEventArgs;
struct RemoteTextField;
}

namespace qzr::remote::ui {

// False (nothing sent) when no text field has the focus.
bool TypeIntoFocusedField(const streaming::RemoteKeyEventArgs& key);

// The text field (a Qt line, text or plain text edit that takes input) shown at a point of the view that
// `canvas` covers (pixels from the bottom left), with its rectangle in the canvas from the top left and its
// text; none where there is none, or for a disabled or read-only field.
std::optional<streaming::RemoteTextField> TextFieldAt(const QWidget* canvas, math::types::Vector2 viewPosition);

}  // namespace qzr::remote::ui
