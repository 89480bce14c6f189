#pragma once

// The editor of the attributes the sheets' automatic labels show, opened from the sheet menu (the command
// ConfigureSorviPidAutoLabelingAttributes): the P&ID keys left, the chosen ones right in their order.

namespace qzr::shell {
class CommandTable;
}

namespace qzr::pid {

// Serves the command as a row of `commands` with the editors of the attribute list editors' manager (each
// deletes itself when closed); `UninstallSheetLabelAttributes` withdraws it.
void InstallSheetLabelAttributes(shell::CommandTable& commands);
void UninstallSheetLabelAttributes(shell::CommandTable& commands);

}  // namespace qzr::pid
