#pragma once

// The side menu's "Create report" commands, installed in the window.

#include <memory>

#include "output/ui/ReportDefinitionSelection.h"

class QWidget;

namespace qzr::output {

// The services from the locator: the creator and configurations of the output library, the model's
// downloaders and paths, and the tab bar's report tabs; the commands are rows of `commands`.
std::unique_ptr<ReportCommandsInstallation> InstallReportCommands(QWidget* window,
                                                                  shell::CommandTable& commands);

}  // namespace qzr::output
