#pragma once

// The sheet menu's isolation-point commands: save the isolation points of the open sheets into an
// isolation-point container the user names, and load one the user picks (its points come back on their
// sheets with the table's values and colours). The outcome goes to the status bar.

#include <functional>
#include <string>

#include "annotations/sheets/SheetObjectServices.h"

class QWidget;

namespace qzr::shell {
class CommandTable;
class FileChooserManager;
}  // namespace qzr::shell

namespace qzr::annotations {

// With `window`, the sheet menu's isolation-point group there ("GroupSorviPidIsolationPoints") stays
// hidden while the sheets' custom attributes plan no isolation points (`SorviPidIsolationPoints`), and
// shows as the menu shows it once they do. The commands are rows of `commands`.
void InstallIsolationPointCommands(shell::CommandTable& commands, QWidget* window = nullptr);
// The command-API entry: fetches the isolation-point container at `location` (a file or a web address,
// taken as the user's input; the settings' "Orm" credentials go with it) and loads it as the sheet menu's
// Load does, one step a frame. `done` hears whether the container was read.
void LoadOrm(const std::string& location, std::function<void(bool)> done = {});
// The sheet menu's Save: asks where, then a new IsolationPointHelper stores the isolation point state of
// the sheets in memory there.
void StoreIsolationPointConfiguration();
void UninstallIsolationPointCommands(shell::CommandTable& commands);
// What the commands' isolation points reach: the services of the sheets' tree objects while the
// annotations are installed, none else.
SheetServices IsolationPointServices();
// The window's file chooser the commands ask in, none before the window has one.
shell::FileChooserManager* IsolationPointFileChooser();

}  // namespace qzr::annotations
