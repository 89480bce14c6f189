#pragma once

// The rows of the menu's command table that the program's services serve: each menu element identifier
// with the call it makes. An element whose service is not built into the program has no row, and the
// menus hide it. Hotkeys run their commands through the same table.

namespace qzr::interaction {
class CameraFittingController;
class HotkeyController;
class MainCameraController;
}  // namespace qzr::interaction

namespace qzr::app {

// Fills the table and sends the hotkeys' commands through it, in the tab the view renders; the reset view
// command resets `camera`, the rig's main camera, and the centre and fit commands move it with `fitting`,
// the rig's camera fitting (each while it is there).
void InstallMenuCommands(interaction::HotkeyController& hotkeys, interaction::MainCameraController* camera,
                         interaction::CameraFittingController* fitting);

}  // namespace qzr::app
