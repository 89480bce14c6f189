#pragma once

// The model hierarchy's panel docked beside the 3D view, with the package's drawings, P&ID sheets and
// documents as its further top-level folders.

class QMainWindow;

namespace qzr::engine {
class EngineView;
}

namespace qzr::app {

// Docks the panel once the start-up has registered the model hierarchy; it follows the view's frames.
void AddHierarchyDock(QMainWindow& window, engine::EngineView& view);

}  // namespace qzr::app
