#pragma once

// The rows of the menu's command table that the program's services serve: each menu element identifier
// with the call it makes. An element whose service is not built into the program has no row, and the
// menus hide it. Hotkeys run their commands through the same table.

namespace qzr::interaction {
class HotkeyController;
}

namespace qzr::app {

// Fills the table and sends the hotkeys' commands through it, in the tab the view renders.
void InstallMenuCommands(interaction::HotkeyController& hotkeys);

}  // namespace qzr::app
