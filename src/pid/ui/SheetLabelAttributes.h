#pragma once

// The editor of the attributes the sheets' automatic labels show, opened from the sheet menu (the command
// ConfigureSorviPidAutoLabelingAttributes): the P&ID keys left, the chosen ones right in their order.

class QWidget;

namespace qzr::pid {

// Serves the command with editors over `window` (while it lives; each deletes itself when closed);
// `UninstallSheetLabelAttributes` withdraws it.
void InstallSheetLabelAttributes(QWidget& window);
void UninstallSheetLabelAttributes();

}  // namespace qzr::pid
