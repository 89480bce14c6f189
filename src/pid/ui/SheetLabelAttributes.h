#pragma once

// The editor of the attributes the sheets' automatic labels show, opened from the sheet menu (the command
// ConfigureSorviPidAutoLabelingAttributes): the P&ID keys left, the chosen ones right in their order.

#include <functional>

namespace qzr::attributes {
class DragConfigManager;
}
namespace qzr::shell {
class CommandTable;
}

namespace qzr::pid {

namespace annotate {
class SorviPidAutomaticLabelingController;
}

// Serves the command as a row of `commands` with the editors of `editors`, the attribute list editors'
// manager (each deletes itself when closed), on the automatic labels `labels` answers (the open model's;
// none: the command does nothing); `UninstallSheetLabelAttributes` withdraws it.
void InstallSheetLabelAttributes(shell::CommandTable& commands, attributes::DragConfigManager& editors,
                                 std::function<annotate::SorviPidAutomaticLabelingController*()> labels);
void UninstallSheetLabelAttributes(shell::CommandTable& commands);

}  // namespace qzr::pid
