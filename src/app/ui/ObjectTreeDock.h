#pragma once

// The object tree panel docked beside the 3D view: the user object tree of the open package with its
// buttons, shown and hidden by Alt+Ctrl+Shift+T, the side menu's "Object tree" button and the dock's own
// close button.

class QMainWindow;

namespace qzr::engine {
class EngineView;
}

namespace qzr::app {

// Docks the panel (hidden) and gives it the tree manager of every package that opens (looked for after
// every frame of the view).
void AddObjectTreeDock(QMainWindow& window, engine::EngineView& view);

}  // namespace qzr::app
