#pragma once

// The 3D viewer's side menu: its general, camera, aspects, avatars, views, comments, markup, measuring,
// spraying, colours and clipping groups.

#include "shell/ui/MenuParts.h"

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::shell::menu {

// The 3D viewer's menu, group by group; its camera widgets and avatar control show and move `camera`.
Place Add3DViewerMenu(const Place& side, TopMenuButtonController* topMenu,
                      interaction::IMainCameraInterface* camera);

}  // namespace qzr::shell::menu
