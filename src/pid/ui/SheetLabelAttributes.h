#pragma once

// The editor of the attributes the sheets' automatic labels show, opened from the sheet menu (the command
// ConfigureSorviPidAutoLabelingAttributes): the P&ID keys left, the chosen ones right in their order.

namespace qzr::pid {

// Serves the command with the editors of the attribute list editors' manager (each deletes itself when
// closed); `UninstallSheetLabelAttributes` withdraws it.
void InstallSheetLabelAttributes();
void UninstallSheetLabelAttributes();

}  // namespace qzr::pid
