/*
 * Implements commands that can be redone and undone, alone or grouped in a list that is itself a
 * command, so lists can be nested. The list asks its members at each Undo, as an Add may have
 * changed the answer since.
 */
#include "core/jobs/CommandList.h"

#include <algorithm>

#include "core/state/GuiStateHandler.h"

namespace qzr::core {

// Null commands are dropped here, so the loops below can call each entry without a check.
void CommandList::Add(std::shared_ptr<ICommand> command) {
    if (command) {
        _commands.push_back(std::move(command));
    }
}

void CommandList::Redo() {
    for (const auto& command : _commands) {
        command->Redo();
    }
}

void CommandList::Undo() {
    if (!SupportsUndo()) {
        return;
    }
    for (auto it = _commands.rbegin(); it != _commands.rend(); ++it) {
        (*it)->Undo();
    }
}

bool CommandList::SupportsUndo() const {
    // An empty list gives true, and its Undo then has nothing to walk.
    return std::all_of(_commands.begin(), _commands.end(), [](const auto& c) { return c->SupportsUndo(); });
}

ActionCommand::ActionCommand(std::function<void()> redoAction, std::function<void()> undoAction)
    : _redoAction(std::move(redoAction)), _undoAction(std::move(undoAction)) {}

void ActionCommand::Redo() {
    // Calling an empty std::function would throw std::bad_function_call, so a missing action makes
    // this a no-op.
    if (_redoAction) {
        _redoAction();
    }
}

void ActionCommand::Undo() {
    if (_undoAction) {
        _undoAction();
    }
}

GuiStateConfigCommand::GuiStateConfigCommand(GuiStateHandler& store, ConfigKey key, Value newValue)
    : GuiStateConfigCommand(&store, key, std::move(newValue)) {}

GuiStateConfigCommand::GuiStateConfigCommand(ConfigKey key, Value newValue)
    : GuiStateConfigCommand(GuiStateHandler::Instance(), key, std::move(newValue)) {}

GuiStateConfigCommand::GuiStateConfigCommand(GuiStateHandler* store, ConfigKey key, Value newValue)
    : _store(store), _key(key), _newValue(std::move(newValue)) {
    if (_store != nullptr) {
        // Read once, here: a later change to the key by other code does not alter what Undo writes
        // back.
        _oldValue = _store->Get(key);
    }
}

void GuiStateConfigCommand::Redo() {
    if (_store != nullptr) {
        _store->Set(_key, _newValue);
    }
}

void GuiStateConfigCommand::Undo() {
    if (_store != nullptr) {
        _store->Set(_key, _oldValue);
    }
}

}  // namespace qzr::core
