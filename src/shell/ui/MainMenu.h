#pragma once

// The menus of the main window: the top menu bar over the view and the side menu beside it, with one
// menu per view mode (the 3D viewer's and the P&ID sheets'), their collapsible groups, the flight-mode
// choice and the tools drop-down. Every element carries its identifier: buttons run their command
// through the command table, the hidden-menu-items setting hides them, elements whose command no service of
// this program offers are hidden, and the GUI state keys and the selections enable and check them.

#include <string>
#include <string_view>

class QWidget;

namespace qzr::engine {
class SceneObject;
}
namespace qzr::interaction {
class IMainCameraInterface;
class Selection;
}  // namespace qzr::interaction

namespace qzr::shell {

class MenuGroupsController;
struct ShellServices;
class ToolsDropdown;
class TopMenuButtonController;

struct MainMenuWidgets {
    QWidget* TopMenu = nullptr;
    // The button that brings a collapsed top menu back.
    QWidget* ExpandTopMenu = nullptr;
    QWidget* SideMenu = nullptr;
    engine::SceneObject* Root = nullptr;
    MenuGroupsController* Groups = nullptr;
    TopMenuButtonController* TopMenuController = nullptr;
    ToolsDropdown* Tools = nullptr;
};

// Builds the menus under `parent` and their components under a scene object "Menu"; their elements and
// commands are bound to the shell's `services` as they are built (they keep copies of the getters and
// pointers they need; the services themselves outlive the menus).
// The camera widgets and the avatar control show and move `camera`, the main camera (or none), which
// outlives the menu. The selection commands follow and act on `selection`, the 3D view's (or none).
MainMenuWidgets CreateMainMenu(QWidget* parent, const ShellServices& services,
                               interaction::IMainCameraInterface* camera, interaction::Selection* selection);

// The menu's text of a term key in the current language; `fallback` while no catalogue knows the key.
std::string MenuText(std::string_view termKey, std::string_view fallback);

}  // namespace qzr::shell
