#pragma once

// The sketch tab's tool bars over the 3D view (create commands, file commands, routes), shown while a
// sketch is in front, and the cross pointer of create mode.

#include <memory>

#include <QPointer>
#include <QToolBar>

namespace qzr::engine {
class EngineView;
}
namespace qzr::sketches::edit {
class ISketchBackgroundCanvas;
}

namespace qzr::sketches {

struct SketchToolBars {
    QPointer<QToolBar> Items;
    QPointer<QToolBar> Files;
    QPointer<QToolBar> Routes;
    // Each bar shown while a sketch is in front (`inFront`), hidden otherwise.
    void Show(bool inFront) const;
};

// Adds the "Sketch items", "Sketch file" and "Sketch routes" tool bars to the view's main window, hidden.
SketchToolBars AddSketchToolBars(engine::EngineView& view);

// The create layer as the 3D view shows it: a cross pointer over `view` while create mode is on.
std::unique_ptr<edit::ISketchBackgroundCanvas> MakeViewCreatePointer(QWidget& view);

}  // namespace qzr::sketches
