#pragma once

// The saved views and the view aids of the main window: Ctrl+Shift+V saves the current view as a view
// object of the user object tree (after the save dialog, which asks for its name and what it keeps), and
// the statistics overlay (Left Shift + Caps Lock + S) shows its text over the 3D view, and the minimap's
// panel sits in its top right corner, below the view cube, while it is switched on.

class QMainWindow;

namespace qzr::engine {
class EngineView;
}

namespace qzr::app {

void InstallViewCommands(QMainWindow& window, engine::EngineView& view);

}  // namespace qzr::app
