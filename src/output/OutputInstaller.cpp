#include "OutputInstaller.h"

#include "core/services/InstanceLocator.h"

namespace qzr::output {

OutputServices InstallOutput(interaction::IMainCameraInterface* camera,
                             PrintingUtilities::LabelingActive labelingActive) {
    OutputServices services;
    services.Printing = std::make_shared<PrintingUtilities>(camera, std::move(labelingActive));
    core::InstanceLocator::RegisterInstance<model::render::IScreenshotService>(services.Printing, true);
    services.Pictures = std::make_shared<PictureViewer>();
    core::InstanceLocator::RegisterInstance<trees::IPictureViewer>(services.Pictures, true);
    return services;
}

void OutputServices::Uninstall() {
    if (Printing) {
        core::InstanceLocator::UnregisterInstance<model::render::IScreenshotService>(Printing.get());
        Printing.reset();
    }
    if (Pictures) {
        core::InstanceLocator::UnregisterInstance<trees::IPictureViewer>(Pictures.get());
        Pictures.reset();
    }
}

}  // namespace qzr::output
