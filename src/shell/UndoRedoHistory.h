#pragma once

// What the menu's undo and redo buttons need of an undo history: whether it can undo or redo, the two
// steps, and the buttons it tells when that changes. Each editing feature with a history per view (the
// 3D sketches, the sketches on P&ID sheets) registers where its buttons find the history of the view in
// front, and the menu's rows of its undo and redo commands with it: until then the buttons are hidden.

#include <memory>

#include "interaction/input/UiIds.h"
#include "shell/TabInfo.h"

namespace qzr::shell {

class CommandTable;

// A button that stands for one direction of a history.
class IUndoRedoButton {
public:
    virtual ~IUndoRedoButton() = default;
    // Whether the button can act now.
    virtual void ActivateButton(bool show) = 0;
};

// One undo history with the buttons that stand for it.
class UndoRedoManager {
public:
    virtual ~UndoRedoManager();

    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;

    void SetUndoButton(IUndoRedoButton* button) { _undoButton = button; }
    void SetRedoButton(IUndoRedoButton* button) { _redoButton = button; }
    // The button goes: the history forgets it.
    void ForgetButton(const IUndoRedoButton* button);
    // Once both buttons are known, tells each whether it can act. Called after every change of the history.
    void ValidateButtons();

private:
    IUndoRedoButton* _undoButton = nullptr;
    IUndoRedoButton* _redoButton = nullptr;
};

// Where the buttons find the history of the view in front.
class IUndoRedoHistories {
public:
    virtual ~IUndoRedoHistories() = default;
    // The history of the view in front, or none.
    virtual std::shared_ptr<UndoRedoManager> Current() = 0;
    // The history of the view that a tab shows, or none when the tab shows no view of this feature.
    virtual std::shared_ptr<UndoRedoManager> OfTab(const TabInfo& tab) = 0;
};

// The histories of the 3D sketch views (buttons SketchUndo and SketchRedo).
class ISketchUndoRedoHistories : public IUndoRedoHistories {};
// The histories of the sketches on P&ID sheets (buttons SketchItemUndo and SketchItemRedo).
class IPidSketchUndoRedoHistories : public IUndoRedoHistories {};

// Registers `histories` in the service locator and sets the rows of the undo and redo commands `undo` and
// `redo` in the menu's command table `commands`, which undo and redo in the history of the view in front
// (the buttons and hotkeys run them). Unregister removes both again.
template <typename Histories>
void RegisterUndoRedoHistories(std::shared_ptr<Histories> histories, interaction::UIID undo,
                               interaction::UIID redo, CommandTable& commands);
template <typename Histories>
void UnregisterUndoRedoHistories(const Histories* histories, interaction::UIID undo, interaction::UIID redo,
                                 CommandTable& commands);

namespace detail {
void SetUndoRedoCommands(CommandTable& commands, interaction::UIID undo, interaction::UIID redo,
                         std::weak_ptr<IUndoRedoHistories> from);
void RemoveUndoRedoCommands(CommandTable& commands, interaction::UIID undo, interaction::UIID redo);
}  // namespace detail

}  // namespace qzr::shell

#include "core/services/InstanceLocator.h"

namespace qzr::shell {

template <typename Histories>
void RegisterUndoRedoHistories(std::shared_ptr<Histories> histories, interaction::UIID undo,
                               interaction::UIID redo, CommandTable& commands) {
    core::InstanceLocator::RegisterInstance<Histories>(histories, true);
    detail::SetUndoRedoCommands(commands, undo, redo, std::weak_ptr<IUndoRedoHistories>(histories));
}

template <typename Histories>
void UnregisterUndoRedoHistories(const Histories* histories, interaction::UIID undo, interaction::UIID redo,
                                 CommandTable& commands) {
    detail::RemoveUndoRedoCommands(commands, undo, redo);
    core::InstanceLocator::UnregisterInstance<Histories>(histories);
}

}  // namespace qzr::shell
