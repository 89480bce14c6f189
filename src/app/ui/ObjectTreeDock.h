#pragma once

// The object tree panel docked beside the 3D view: the user object tree of the open package with its
// buttons, shown and hidden by Alt+Ctrl+Shift+T, the side menu's "Object tree" button and the dock's own
// close button.

class QMainWindow;

namespace qzr::engine {
class EngineView;
}
namespace qzr::shell {
class CommandTable;
}

namespace qzr::app {

class OpenPackage;

// Docks the panel (hidden) and gives it the tree manager of every package that `open` opens (looked for
// after every frame of the view); the panel's shown state goes to the open package's GUI state. The side
// menu's command is a row of `commands`, which outlives the window.
void AddObjectTreeDock(QMainWindow& window, engine::EngineView& view, const OpenPackage& open,
                       shell::CommandTable& commands);

}  // namespace qzr::app
