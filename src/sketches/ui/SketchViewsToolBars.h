#pragma once

// The sketch tab's tool bars over the 3D view (create commands, file commands, routes), shown while a
// sketch is in front, and the cross pointer of create mode.

#include <functional>
#include <memory>

#include <QPointer>
#include <QToolBar>

namespace qzr::engine {
class EngineView;
}
namespace qzr::shell {
class CommandTable;
}
namespace qzr::sketches::edit {
class ISketchBackgroundCanvas;
}

namespace qzr::sketches {

class SketchViewsController;

struct SketchToolBars {
    QPointer<QToolBar> Items;
    QPointer<QToolBar> Files;
    QPointer<QToolBar> Routes;
    // Each bar shown while a sketch is in front (`inFront`), hidden otherwise.
    void Show(bool inFront) const;
};

// The sketch workspace while it is there, else null.
using SketchWorkspace = std::function<SketchViewsController*()>;

// Adds the "Sketch items", "Sketch file" and "Sketch routes" tool bars to the view's main window, hidden;
// their commands act on the workspace's sketch in front (the file commands run the workspace's rows of
// `commands`, the menu's command table, which outlives the bars).
SketchToolBars AddSketchToolBars(engine::EngineView& view, const SketchWorkspace& workspace,
                                 shell::CommandTable& commands);

// The create layer as the 3D view shows it: a cross pointer over `view` while create mode is on.
std::unique_ptr<edit::ISketchBackgroundCanvas> MakeViewCreatePointer(QWidget& view);

}  // namespace qzr::sketches
