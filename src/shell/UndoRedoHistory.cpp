/*
 * Tells the two buttons of an undo history whether they can act, and fills the menu's undo and
 * redo commands. Each command looks up the current history when it runs, so it follows the view in
 * front.
 */
#include "shell/UndoRedoHistory.h"

#include "shell/CommandTable.h"

namespace qzr::shell {

UndoRedoManager::~UndoRedoManager() = default;

void UndoRedoManager::ForgetButton(const IUndoRedoButton* button) {
    // Compares before clearing, so a button that was already replaced cannot remove its successor.
    if (_undoButton == button) {
        _undoButton = nullptr;
    }
    if (_redoButton == button) {
        _redoButton = nullptr;
    }
}

void UndoRedoManager::ValidateButtons() {
    if (_undoButton == nullptr || _redoButton == nullptr) {
        return;
    }
    // Read both first: a button may run code that changes the history's buttons.
    const bool canUndo = CanUndo();
    const bool canRedo = CanRedo();
    IUndoRedoButton* redo = _redoButton;
    _undoButton->ActivateButton(canUndo);
    redo->ActivateButton(canRedo);
}

namespace detail {

// The commands hold the histories weakly: the table does not keep them alive, and a command does
// nothing once they are gone or when no history is current.
void SetUndoRedoCommands(CommandTable& commands, interaction::UIID undo, interaction::UIID redo,
                         std::weak_ptr<IUndoRedoHistories> from) {
    commands.Set(undo, [from] {
        if (auto histories = from.lock()) {
            if (auto history = histories->Current()) {
                history->Undo();
            }
        }
    });
    commands.Set(redo, [from] {
        if (auto histories = from.lock()) {
            if (auto history = histories->Current()) {
                history->Redo();
            }
        }
    });
}

void RemoveUndoRedoCommands(CommandTable& commands, interaction::UIID undo, interaction::UIID redo) {
    commands.Remove(undo);
    commands.Remove(redo);
}

}  // namespace detail

}  // namespace qzr::shell
