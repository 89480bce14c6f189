#pragma once

// The menu's object export, while it offers DGN only: the selected objects (the whole plant when nothing
// is selected) are exported to a DGN file the user chooses.

#include <memory>

namespace qzr::output {

// Offers the command while it lives; it runs the registered DGN exporter.
class DgnExportCommandInstallation {
public:
    DgnExportCommandInstallation();
    ~DgnExportCommandInstallation();
    DgnExportCommandInstallation(const DgnExportCommandInstallation&) = delete;
    DgnExportCommandInstallation& operator=(const DgnExportCommandInstallation&) = delete;
};

std::unique_ptr<DgnExportCommandInstallation> InstallDgnExportCommand();

}  // namespace qzr::output
