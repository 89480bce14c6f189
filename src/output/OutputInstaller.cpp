#include "OutputInstaller.h"

#include "attributes/panel/LinkHandler.h"
#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "output/reports/DefaultReportAttributeConfig.h"
#include "output/reports/ReportCreator.h"
#include "output/reports/ReportValueSource.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ILoadingScreen.h"

namespace qzr::output {

OutputServices InstallOutput(interaction::Selection* selection) {
    using core::InstanceLocator;
    OutputServices services;
    ReportCreator::Services reportServices;
    reportServices.Values = std::make_shared<AttributeReportValueSource>();
    // The user interface registers these after the libraries are installed.
    reportServices.LoadingScreen = [] { return InstanceLocator::Resolve<shell::ILoadingScreen>(); };
    reportServices.MessageBoxes = [] { return InstanceLocator::Resolve<platform::IMessageBoxService>(); };
    reportServices.FileChooser = [] { return InstanceLocator::Resolve<IReportFileChooser>(); };
    reportServices.UrlOpener = [] { return InstanceLocator::Resolve<attributes::IUrlOpener>(); };
    services.Reports = std::make_shared<ReportCreator>(std::move(reportServices));
    services.ReportAttributes = std::make_shared<ReportAttributesPersistenceManager>(
        [selection](model::AttributeSource source) -> std::shared_ptr<IReportAttributeConfig> {
            if (source == model::AttributeSource::Default) {
                return std::make_shared<DefaultReportAttributeConfig>(selection);
            }
            throw base::NotImplementedError("Reports of the attribute source " +
                                            std::to_string(static_cast<int>(source)) + " are not made yet");
        });
    InstanceLocator::RegisterInstance(services.Reports, true);
    InstanceLocator::RegisterInstance(services.ReportAttributes, true);
    return services;
}

void OutputServices::Uninstall() {
    using core::InstanceLocator;
    if (Reports) {
        InstanceLocator::UnregisterInstance(Reports.get());
    }
    if (ReportAttributes) {
        InstanceLocator::UnregisterInstance(ReportAttributes.get());
    }
}

}  // namespace qzr::output
