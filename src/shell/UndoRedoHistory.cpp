#include "shell/UndoRedoHistory.h"

#include "shell/MenuCommands.h"

namespace qzr::shell {

UndoRedoManager::~UndoRedoManager() = default;

void UndoRedoManager::ForgetButton(const IUndoRedoButton* button) {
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

void SetUndoRedoCommands(interaction::UIID undo, interaction::UIID redo,
                         std::weak_ptr<IUndoRedoHistories> from) {
    MenuCommands::Set(undo, [from] {
        if (auto histories = from.lock()) {
            if (auto history = histories->Current()) {
                history->Undo();
            }
        }
    });
    MenuCommands::Set(redo, [from] {
        if (auto histories = from.lock()) {
            if (auto history = histories->Current()) {
                history->Redo();
            }
        }
    });
}

void RemoveUndoRedoCommands(interaction::UIID undo, interaction::UIID redo) {
    MenuCommands::Remove(undo);
    MenuCommands::Remove(redo);
}

}  // namespace detail

}  // namespace qzr::shell
