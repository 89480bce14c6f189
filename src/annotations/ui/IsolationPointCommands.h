#pragma once

// The sheet menu's isolation-point commands: save the isolation points of the open sheets into an
// isolation-point container the user names, and load one the user picks (its points come back on their
// sheets with the table's values and colours). The outcome goes to the status bar.

namespace qzr::annotations {

void InstallIsolationPointCommands();
void UninstallIsolationPointCommands();

}  // namespace qzr::annotations
