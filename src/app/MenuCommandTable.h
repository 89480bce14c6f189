#pragma once

// The rows of the menu's command table that the program's services serve: each menu element identifier
// with the call it makes. An element whose service is not built into the program has no row, and the
// menus hide it. Hotkeys run their commands through the same table.

#include <functional>

#include "app/ResetController.h"

namespace qzr::interaction {
class CameraFittingController;
class HotkeyController;
class MainCameraController;
}  // namespace qzr::interaction

namespace qzr::model::meshes {
class AspectController;
}
namespace qzr::pid {
class SorviPidController;
}
namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::shell {
class CommandTable;
}
namespace qzr::shell {
class CommandTable;
}

namespace qzr::app {

// What the package's commands act on, each the open package's (none while no package is open): the rows
// are bound to these getters when they are installed and look nothing up when they run.
struct MenuCommandServices {
    std::function<pid::SorviPidController*()> Sheets;
    std::function<model::meshes::AspectController*()> Aspects;
    std::function<platform::IMessageBoxService*()> MessageBoxes;
    // What the reset view command acts on besides the camera.
    ResetServices Reset;
};

// Fills `commands`, the run's table, and sends the hotkeys' commands through it, in the tab the view
// renders; the reset view command resets `camera`, the rig's main camera, and the centre and fit commands
// move it with `fitting`, the rig's camera fitting (each while it is there); the package's commands act on
// `services`. The table outlives the hotkeys.
void InstallMenuCommands(shell::CommandTable& commands, interaction::HotkeyController& hotkeys,
                         interaction::MainCameraController* camera,
                         interaction::CameraFittingController* fitting, const MenuCommandServices& services);

}  // namespace qzr::app
