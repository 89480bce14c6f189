#pragma once

// The animations of the object tree open the window's animation panels through the GUI state: the editor
// opens on the open animation when EditingAnimation comes on and closes when it goes off; the player shows
// while AnimationActive is on and the editor is closed, and hides when it goes off.

class QMainWindow;

namespace qzr::tools {

void InstallAnimationTreeViews(QMainWindow& window);

}  // namespace qzr::tools
