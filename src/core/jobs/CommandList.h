#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/state/ConfigKey.h"
#include "core/text/Value.h"

namespace qzr::core {

class GuiStateHandler;

// A step that can be done again and, when it supports it, taken back.
class ICommand {
public:
    virtual ~ICommand() = default;
    virtual void Redo() = 0;
    virtual void Undo() = 0;
    virtual bool SupportsUndo() const = 0;
};

// Commands run as one: Redo in list order, Undo in reverse order, and Undo only when every command
// supports it (a half-undone list would leave the view in a state no one asked for).
class CommandList final : public ICommand {
public:
    void Add(std::shared_ptr<ICommand> command);
    void Redo() override;
    void Undo() override;
    bool SupportsUndo() const override;
    std::size_t Count() const { return _commands.size(); }

private:
    std::vector<std::shared_ptr<ICommand>> _commands;
};

// A command made of two actions; without an undo action it does not support undo.
class ActionCommand final : public ICommand {
public:
    ActionCommand(std::function<void()> redoAction, std::function<void()> undoAction);
    void Redo() override;
    void Undo() override;
    bool SupportsUndo() const override { return static_cast<bool>(_undoAction); }

private:
    std::function<void()> _redoAction;
    std::function<void()> _undoAction;
};

// Sets a GUI state key; undo writes back the value the key had when the command was made. Both go
// through the store's setter, so the change events fire. Without a store both do nothing.
class GuiStateConfigCommand final : public ICommand {
public:
    GuiStateConfigCommand(GuiStateHandler& store, ConfigKey key, Value newValue);
    // On the program's store, if there is one when the command is made.
    GuiStateConfigCommand(ConfigKey key, Value newValue);
    void Redo() override;
    void Undo() override;
    bool SupportsUndo() const override { return true; }

private:
    GuiStateConfigCommand(GuiStateHandler* store, ConfigKey key, Value newValue);

    GuiStateHandler* _store = nullptr;
    ConfigKey _key;
    Value _newValue;
    Value _oldValue;
};

}  // namespace qzr::core
