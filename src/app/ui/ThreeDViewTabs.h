#pragma once

// The 3D view follows the tab bar: it renders the model behind the 3D and sketch tabs, the sheet behind
// the P&ID tab, and nothing behind any other tab, which covers the view.

namespace qzr::shell {
class TabButtonController;
}

namespace qzr::app {

// Subscribes for as long as the tab controller lives.
void FollowTabsInThreeDView(shell::TabButtonController& tabs);

// Makes the P&ID tab bar for the shell's tab controller and announces it once that controller has
// started, with the message boxes; the 3D view then follows the tabs.
void InstallPidTabBar();

}  // namespace qzr::app
