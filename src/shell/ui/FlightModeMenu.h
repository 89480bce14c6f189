#pragma once

// The flight modes in the menus: the top menu's choice of the mode and the camera group's buttons, one per
// mode; the VR entries can be chosen only while VR can be used on this device.

#include "engine/scene/SceneObject.h"
#include "shell/ui/MenuParts.h"

namespace qzr::shell::menu {

// The flight-mode choice of the top menu: a button whose pop-up offers the modes; the button shows the
// mode the camera is in, whoever chose it.
engine::SceneObject* AddFlightModeChoice(const Place& place);

// The flight modes of the side menu: one checked button per mode, checked while the camera is in it.
void AddFlightModeButtons(const Place& place);

}  // namespace qzr::shell::menu
