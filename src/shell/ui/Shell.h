#pragma once

// The shell laid out around the 3D view: the tab strip above it (the view is the root tab), the status
// bar below it, and the loading screen and dialogs over it on its screen canvas. It registers the
// shell's services and adds its components to the current scene.

#include "engine/scene/Ref.h"
#include "shell/ui/ShellInstaller.h"

class QWidget;

namespace qzr::engine {
class EngineView;
}
namespace qzr::interaction {
class IMainCameraInterface;
class Selection;
}  // namespace qzr::interaction

namespace qzr::shell {

class CloseMessageManager;
class CommandTable;

// What CreateShell made: the widget that holds strip, view and status bar, the quit road, which goes
// with the shell's scene objects, and what the window's start screens reach.
struct ShellWidgets {
    QWidget* Root = nullptr;
    engine::Ref<CloseMessageManager> Quit;
    ModelSelectorServices StartScreen;
};

// Lays the shell out; the view is moved into its root widget. The menu's camera widgets show and move
// `camera`, the main camera (or none), which outlives the shell's widgets; its selection commands follow
// and act on `selection`, the 3D view's (or none). The menus run their commands through `commands`, the
// run's table, which outlives the shell; `run` holds what the window hands the shell of the whole run.
ShellWidgets CreateShell(engine::EngineView* view, QWidget* parent, interaction::IMainCameraInterface* camera,
                         interaction::Selection* selection, CommandTable& commands, ShellRun run);

// The window's close: true when the program may quit now (also once `quit`, the shell's quit road, has
// gone), otherwise the quit question decides (with `toStartScreen`, the question whether to close the
// model for the start screen).
bool ShellAllowsQuit(CloseMessageManager* quit, bool toStartScreen = false);

}  // namespace qzr::shell
