#pragma once

#include <memory>

namespace qzr::interaction {
class Selection;
}

namespace qzr::output {

class ReportAttributesPersistenceManager;
class ReportCreator;

/// The services of the output library, created with their collaborators by `InstallOutput`.
struct OutputServices {
    // Makes reports from report attribute configurations, for display or into files.
    std::shared_ptr<ReportCreator> Reports;
    // One report attribute configuration per attribute source while the program runs.
    std::shared_ptr<ReportAttributesPersistenceManager> ReportAttributes;

    /// Withdraws the services from the service locator.
    void Uninstall();
};

/// Creates the output library's services and registers them in the service locator; the start-up calls
/// it once and keeps what it returns. The selection may be null.
OutputServices InstallOutput(interaction::Selection* selection = nullptr);

}  // namespace qzr::output
