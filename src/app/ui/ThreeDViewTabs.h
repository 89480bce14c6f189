#pragma once

// The 3D view follows the tab bar: it renders the model behind the 3D and sketch tabs, the sheet behind
// the P&ID tab, and nothing behind any other tab, which covers the view.

namespace qzr::shell {
class TabButtonController;
}

namespace qzr::app {

// Subscribes for as long as the tab controller lives.
void FollowTabsInThreeDView(shell::TabButtonController& tabs);

}  // namespace qzr::app
