#pragma once

// The commands that the menus' own services serve.

namespace qzr::interaction {
class Selection;
}
namespace qzr::platform {
class IMessageBoxService;
}

namespace qzr::shell::menu {

// The commands the menus' own services serve: show-only, object links, the configuration files, the day's
// start, the colours and the manuals; their failures are shown in `boxes`, and the link follows
// `selection`, the 3D view's (or none).
void InstallOwnCommands(platform::IMessageBoxService& boxes, interaction::Selection* selection);

}  // namespace qzr::shell::menu
