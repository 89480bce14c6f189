#pragma once

// Before the program quits, every isolation plan opened from the plan server is unlocked there again
// (the quit waits for the replies, showing their count on the status bar).

namespace qzr::tools {

// Subscribes once per process; the plan client is looked up when the program quits.
// (Defined with the other window parts' installers in ToolsUiInstaller.cpp.)
void InstallIsolationPlanUnlockAtQuit();

}  // namespace qzr::tools
