#pragma once

// The menu's undo and redo buttons of the editing features with one history per view: the 3D sketches'
// (ConditionalButtonCommand) and those of the sketches on P&ID sheets (UnRedoConditionalButton). A button
// stands for the history of the view in front: it can be used, and its icon shows in full colour, exactly
// while that history can take its step. It follows the tabs to the history of the view a tab brings to
// the front, and a click first makes sure it acts on the view in front.

#include <QAbstractButton>
#include <QColor>
#include <QIcon>

#include <cstdint>
#include <functional>
#include <memory>

#include "interaction/input/UiIds.h"
#include "shell/UndoRedoHistory.h"
#include "shell/ui/MenuItems.h"
#include "shell/ui/UndoRedoButtonServices.h"

namespace qzr::shell {

struct TabChangedEventArgs;
class TabButtonController;

// The icon with every pixel multiplied by `color`: white leaves it as it is, grey with half alpha dims it.
// The same picture is used while the button is disabled, so the tint is what the user sees.
QIcon TintedIcon(const QIcon& icon, const QColor& color, const QSize& size);

class UndoRedoButtonBase : public MenuItem, public IUndoRedoButton {
public:
    // A click of a button that is neither `undo` nor `redo` runs its row in `commands`, whose changes it
    // follows to find the feature's histories once they come.
    UndoRedoButtonBase(QAbstractButton* button, interaction::UIID id, interaction::UIID undo,
                       interaction::UIID redo, CommandTable& commands, UndoRedoButtonServices services);
    ~UndoRedoButtonBase() override;

    // The icon tinted by the button's state; without one the button's own icon when it starts.
    QIcon image;
    QColor activeColor = QColor::fromRgbF(1, 1, 1, 1);
    QColor inactiveColor = QColor::fromRgbF(0.5, 0.5, 0.5, 0.5);

    void ActivateButton(bool show) override;
    // Becomes the undo or redo button of the history of the view in front and asks it for its state.
    void RegisterAtUnRedoManager();
    void OnButtonClick();
    // The history it last registered with, or null.
    std::shared_ptr<UndoRedoManager> Manager() const { return _manager.lock(); }

protected:
    void Start() override;
    void OnDestroy() override;
    // The histories of the button's feature, when they are there.
    IUndoRedoHistories* Histories() const;
    virtual void OnTabChanged(const TabChangedEventArgs& e) = 0;
    void RegisterAt(const std::shared_ptr<UndoRedoManager>& manager);

private:
    QAbstractButton* Button() const;

    interaction::UIID _undo;
    interaction::UIID _redo;
    CommandTable& _commands;
    UndoRedoButtonServices _services;
    std::weak_ptr<UndoRedoManager> _manager;
    TabButtonController* _tabs = nullptr;
    std::uint64_t _tabToken = 0;
    std::uint64_t _commandsToken = 0;
};

// The undo (SketchUndo) or redo (SketchRedo) button of the 3D sketches.
class ConditionalButtonCommand : public UndoRedoButtonBase {
public:
    ConditionalButtonCommand(QAbstractButton* button, interaction::UIID id, CommandTable& commands,
                             UndoRedoButtonServices services);

protected:
    // The history of the sketch view the new tab shows, when it shows one.
    void OnTabChanged(const TabChangedEventArgs& e) override;
};

// The undo (SketchItemUndo) or redo (SketchItemRedo) button of the sketches on P&ID sheets.
class UnRedoConditionalButton : public UndoRedoButtonBase {
public:
    UnRedoConditionalButton(QAbstractButton* button, interaction::UIID id, CommandTable& commands,
                            UndoRedoButtonServices services);

protected:
    // The history of the P&ID sketch in front, when a sheet is in front.
    void OnTabChanged(const TabChangedEventArgs& e) override;
};

}  // namespace qzr::shell
