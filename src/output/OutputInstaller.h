#pragma once

#include <memory>

#include "output/screenshots/PictureViewer.h"
#include "output/screenshots/PrintingUtilities.h"

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::output {

/// The services of the output library, created with their collaborators by `InstallOutput`.
struct OutputServices {
    /// The pictures of the 3D view, registered as `model::render::IScreenshotService`.
    std::shared_ptr<PrintingUtilities> Printing;
    /// The screenshots and photos of the object tree in PDF tabs, registered as `trees::IPictureViewer`.
    std::shared_ptr<PictureViewer> Pictures;

    void Uninstall();
};

/// Creates the output library's services; the start-up calls it once per model and keeps what it returns.
/// `camera` is the main camera (it outlives the services, or is null); `labelingActive` tells whether the
/// automatic labels are still being placed (empty: never).
OutputServices InstallOutput(interaction::IMainCameraInterface* camera,
                             PrintingUtilities::LabelingActive labelingActive);

}  // namespace qzr::output
