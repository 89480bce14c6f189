#include "OutputInstaller.h"

#include "core/services/InstanceLocator.h"

namespace qzr::output {

OutputServices InstallOutput(interaction::IMainCameraInterface* camera,
                             PrintingUtilities::LabelingActive labelingActive) {
    OutputServices services;
    services.Printing = std::make_shared<PrintingUtilities>(camera, std::move(labelingActive));
    core::InstanceLocator::RegisterInstance<model::render::IScreenshotService>(services.Printing, true);
    return services;
}

void OutputServices::Uninstall() {
    if (Printing) {
        core::InstanceLocator::UnregisterInstance<model::render::IScreenshotService>(Printing.get());
        Printing.reset();
    }
}

}  // namespace qzr::output
