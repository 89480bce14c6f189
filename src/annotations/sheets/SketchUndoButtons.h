#pragma once

// Where the menu's sketch undo and redo buttons (and their hotkeys) find the undo history of the P&ID
// sheet in front: each sheet's history is offered to them through a small adapter that tells them when
// it can take a step.

#include <map>
#include <memory>

#include "core/messages/Event.h"
#include "pid/controller/SorviPidTabController.h"
#include "shell/UndoRedoHistory.h"

namespace qzr::pid::sketch {
class SketchController;
}
namespace qzr::shell {
class CommandTable;
}

namespace qzr::annotations {

class PidSketchUndoRedoHistories final : public shell::IPidSketchUndoRedoHistories {
public:
    std::shared_ptr<shell::UndoRedoManager> Current() override;
    // Every tab asks for the sheet in front: a P&ID tab brings its sheet there before the buttons ask.
    std::shared_ptr<shell::UndoRedoManager> OfTab(const shell::TabInfo& tab) override;

    // Registers the histories and sets the rows of the menu commands SketchItemUndo and SketchItemRedo in
    // `commands`, which outlives them; Uninstall takes both away again.
    static std::shared_ptr<PidSketchUndoRedoHistories> Install(shell::CommandTable& commands);
    static void Uninstall(const PidSketchUndoRedoHistories* histories);

private:
    std::shared_ptr<shell::UndoRedoManager> Of(pid::sketch::SketchController* controller);

    shell::CommandTable* _commands = nullptr;
    // After every change of the sheet in front the buttons bind to its history.
    core::ScopedSubscription<const pid::PidTab&, const pid::PidTab&> _sheetChanged;
    // One adapter per sheet history, dropped when its history goes.
    std::map<const void*, std::pair<std::weak_ptr<void>, std::shared_ptr<shell::UndoRedoManager>>> _adapters;
};

}  // namespace qzr::annotations
