#pragma once

// The custom attribute services of a loaded model: the definition workbooks' repository, the start-up
// controller with its logs, the attribute state and changesets, and the 3D model's colouring by a custom
// attribute. Installed once the model's attribute keys are read; the package's own workbooks load then.

#include <functional>
#include <memory>

#include "attributes/search/QueryServices.h"
#include "core/services/Registrations.h"

namespace qzr::platform {
class IFileDownloaderFactory;
}

namespace qzr::attributes {

class CustomAttributeController;
class CustomAttributeEditingColors;
class CustomAttributeExcelRepository;
class CustomAttributePersistenceRepository;
class CustomAttributeRepositoryManager;
class DefaultColorController;

struct CustomAttributeInstallation {
    std::shared_ptr<CustomAttributeExcelRepository> Definitions;
    std::shared_ptr<CustomAttributeController> Controller;
    std::shared_ptr<CustomAttributePersistenceRepository> Persistence;
    std::shared_ptr<DefaultColorController> Colors;
    std::shared_ptr<CustomAttributeEditingColors> Editing;
    // Last, so that the registrations go before the services.
    core::Registrations Registered;

    // Withdraws the registrations, the newest first, and lets the services go.
    void Uninstall();
};

// Registers the services and starts the loads of the package's definition workbooks; their filters run
// as queries over what `queries` gives (the attribute installation's).
CustomAttributeInstallation InstallCustomAttributes(
    std::shared_ptr<CustomAttributeRepositoryManager> stores,
    std::shared_ptr<platform::IFileDownloaderFactory> downloaders, std::function<QueryServices()> queries,
    bool loadDefaults = true);

}  // namespace qzr::attributes
