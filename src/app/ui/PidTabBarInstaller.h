#pragma once

namespace qzr::app {

// Makes the P&ID tab bar for the shell's tab controller and announces it once that controller has
// started, with the message boxes and the desktop's opener of addresses; the 3D view then follows the tabs.
void InstallPidTabBar();

}  // namespace qzr::app
