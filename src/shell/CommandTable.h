#pragma once

// The table through which the menu's buttons, toggles and hotkeys run their commands: a menu element
// identifier maps to the call of the service that owns the command. One table serves the whole run: the
// start-up makes it and hands it to the installers, whose services set their rows when they are built
// into the program and take them away when they go. An identifier without a row goes out on the message
// bus as a button command (and is logged when no one takes it). A menu element whose identifier has no
// row is hidden rather than left as a button that does nothing.

#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "core/messages/Event.h"
#include "interaction/input/UiIds.h"
#include "shell/ModelSources.h"

namespace qzr::shell {

class CommandTable {
public:
    using UIID = interaction::UIID;
    using Action = std::function<void()>;
    // The command of a toggle element, given the toggle's new state.
    using ToggleAction = std::function<void(bool on)>;

    // `messages` is the bus of the open model that takes identifiers without a row (none: they are logged).
    explicit CommandTable(MessagesSource messages);
    CommandTable(const CommandTable&) = delete;
    CommandTable& operator=(const CommandTable&) = delete;

    // Adds or replaces the row of `id`; an empty action removes it.
    void Set(UIID id, Action action);
    void Remove(UIID id);
    bool Has(UIID id) const;
    // Every row goes, the toggles' too.
    void Clear();

    // Runs the row of `id` once; without one, sends the identifier as a button command on the message bus
    // and warns "Unhandled button type <name>" when no listener took it.
    void Execute(UIID id);

    // Adds or replaces the command of the toggle element `id`; an empty one removes it.
    void SetToggle(UIID id, ToggleAction action);
    bool HasToggle(UIID id) const;
    // Runs the toggle's command with `on`. A command that writes its key flips the other toggles of its
    // element, whose handlers would run it again from inside itself: while an element's command runs,
    // further calls for it do nothing. Returns whether the command ran.
    bool Toggle(UIID id, bool on);

    // Whether a button or a toggle of `id` would run a command.
    bool Offers(UIID id) const { return Has(id) || HasToggle(id); }

    // Raised with the identifier whose row or toggle command came or went (All: every one).
    core::Event<UIID>& OnCommandsChanged() { return _changed; }

private:
    MessagesSource _messages;
    std::unordered_map<UIID, Action> _rows;
    std::unordered_map<UIID, ToggleAction> _toggles;
    std::unordered_set<UIID> _runningToggles;
    core::Event<UIID> _changed;
};

}  // namespace qzr::shell
