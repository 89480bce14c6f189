#pragma once

// The commands that the menus' own services serve.

namespace qzr::interaction {
class Selection;
}

namespace qzr::shell {
class ShowOnly;
struct ShellServices;
}  // namespace qzr::shell

namespace qzr::shell::menu {

// The commands the menus' own services serve, each bound to its service now: show-only (`showOnly`, the
// menu's), object links, the configuration files, the day's start, the colours and the manuals. Their
// failures are shown in the shell's message boxes, and the link follows `selection`, the 3D view's (or
// none). The shell's services outlive the menus.
void InstallOwnCommands(const ShellServices& services, ShowOnly& showOnly, interaction::Selection* selection);

}  // namespace qzr::shell::menu
