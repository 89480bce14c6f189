/*
 * Fills the service bundle of the report dialogs from the instance locator and builds the
 * installation that owns the two commands. Some services are fixed at this moment, others are
 * getters that look them up again whenever a dialog asks.
 */
#include "output/ui/ReportCommandsInstaller.h"

#include "core/services/InstanceLocator.h"
#include "model/files/ModelFilePathProvider.h"
#include "output/reports/DefaultReportAttributeConfig.h"
#include "output/reports/ReportCreator.h"
#include "output/reports/SorviPidReportAttributeConfig.h"
#include "platform/access/IFileDownloader.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::output {

std::unique_ptr<ReportCommandsInstallation> InstallReportCommands(QWidget* window,
                                                                  shell::CommandTable& commands) {
    using core::InstanceLocator;
    ReportDialogServices services;
    // Creator and Configurations are resolved once, so they have to be registered before this
    // call; if null, they stay null for as long as the installation lives.
    services.Creator = InstanceLocator::Resolve<ReportCreator>();
    services.Configurations = InstanceLocator::Resolve<ReportAttributesPersistenceManager>();
    services.Downloaders = [] { return InstanceLocator::Resolve<platform::IFileDownloaderFactory>(); };
    services.Paths = []() -> const model::ModelFilePathProvider* {
        return InstanceLocator::Resolve<model::ModelFilePathProvider>();
    };
    services.SwitchToReportTab = [](const std::string& name) {
        auto* tabs = shell::TabButtonController::Instance();
        const shell::TabInfo tab(shell::TabViewType::Report, name);
        // False tells the dialog that no tab of that name was brought forward, so it goes on with
        // its own step.
        if (!tabs || !tabs->IsTabOpen(tab)) {
            return false;
        }
        tabs->SwitchTo(tab);
        return true;
    };
    services.SetExecutionContext = [](IReportAttributeConfig& config) { SetReportExecutionContext(config); };
    services.FileChooser = [] { return InstanceLocator::Resolve<shell::FileChooserManager>(); };
    return std::make_unique<ReportCommandsInstallation>(window, std::move(services), commands);
}

}  // namespace qzr::output
