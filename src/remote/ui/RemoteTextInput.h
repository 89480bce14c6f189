#pragma once

// A streaming client's key strokes typed into the window's focused text field (a Qt line or text edit, or
// any widget that takes text input), as key presses and releases of Qt.

namespace qzr::remote::streaming {
struct RemoteKeyEventArgs;
}

namespace qzr::remote::ui {

// False (nothing sent) when no text field has the focus.
bool TypeIntoFocusedField(const streaming::RemoteKeyEventArgs& key);

}  // namespace qzr::remote::ui
