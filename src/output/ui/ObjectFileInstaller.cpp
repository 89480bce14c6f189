#include "output/ui/ObjectFileInstaller.h"

#include "core/services/InstanceLocator.h"
#include "interaction/clipping/ClippingController.h"
#include "model/elements/MasterElementStorage.h"
#include "output/export/DgnExport.h"
#include "output/export/ObjectImporterAndExporter.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/IAvatarController.h"
#include "shell/ILoadingScreen.h"
#include "shell/IObjectImporter.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::output::ui {

namespace {

// A getter of what is registered as T when it is called (null while nothing is).
template <typename T>
std::function<T*()> Registered() {
    return [] { return core::InstanceLocator::Resolve<T>(); };
}

}  // namespace

ObjectFileWindow ObjectFileServices() {
    // The window registers its boxes and dialogs after the libraries are installed; the exporters and the
    // elements come and go with the open model.
    ObjectFileWindow services;
    services.Boxes = Registered<platform::IMessageBoxService>();
    services.FileChooser = Registered<shell::FileChooserManager>();
    services.Loading = Registered<shell::ILoadingScreen>();
    services.Objects = Registered<exporting::ObjectImporterAndExporter>();
    services.Dgn = Registered<exporting::IDgnExporter>();
    services.Importer = Registered<shell::IObjectImporter>();
    services.Avatars = Registered<shell::IAvatarController>();
    services.Elements = Registered<model::elements::MasterElementStorage>();
    services.ClippedObjects = [] {
        return interaction::clipping::ClippingController::Instance().GetClippedObjectIdsCopy();
    };
    return services;
}

std::unique_ptr<ObjectFileCommands> InstallObjectFileCommands(QWidget& window,
                                                              interaction::Selection* selection,
                                                              shell::CommandTable& commands) {
    return std::make_unique<ObjectFileCommands>(window, selection, ObjectFileServices(), commands);
}

}  // namespace qzr::output::ui
