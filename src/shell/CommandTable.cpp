#include "shell/CommandTable.h"

#include <utility>

#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "shell/UIMapping.h"

namespace qzr::shell {

using interaction::UIID;

CommandTable::CommandTable(MessagesSource messages) : _messages(std::move(messages)) {}

void CommandTable::Set(UIID id, Action action) {
    if (!action) {
        Remove(id);
        return;
    }
    const bool added = !_rows.contains(id);
    _rows[id] = std::move(action);
    if (added) {
        _changed.Invoke(id);
    }
}

void CommandTable::Remove(UIID id) {
    if (_rows.erase(id) > 0) {
        _changed.Invoke(id);
    }
}

bool CommandTable::Has(UIID id) const {
    return _rows.contains(id);
}

void CommandTable::Clear() {
    _rows.clear();
    _toggles.clear();
    _changed.Invoke(UIID::All);
}

void CommandTable::Execute(UIID id) {
    const auto it = _rows.find(id);
    if (it != _rows.end()) {
        // A copy: the command may replace its own row.
        const Action action = it->second;
        action();
        return;
    }
    int taken = 0;
    if (core::MessageManager* messages = _messages ? _messages() : nullptr) {
        taken = messages->Send(core::MessageType::ProcessButtonCommand, id);
    }
    if (taken == 0) {
        core::Logger().LogWarning("Unhandled button type " + UiidName(id));
    }
}

void CommandTable::SetToggle(UIID id, ToggleAction action) {
    if (action) {
        _toggles[id] = std::move(action);
    } else {
        _toggles.erase(id);
    }
    // The elements that offer the command follow whether it exists.
    _changed.Invoke(id);
}

bool CommandTable::HasToggle(UIID id) const {
    return _toggles.contains(id);
}

bool CommandTable::Toggle(UIID id, bool on) {
    const auto it = _toggles.find(id);
    if (it == _toggles.end() || _runningToggles.contains(id)) {
        return false;
    }
    // A copy: the command may replace its own entry.
    const ToggleAction action = it->second;
    _runningToggles.insert(id);
    try {
        action(on);
    } catch (...) {
        _runningToggles.erase(id);
        throw;
    }
    _runningToggles.erase(id);
    return true;
}

}  // namespace qzr::shell
