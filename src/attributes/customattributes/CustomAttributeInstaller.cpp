/*
 * Builds the custom attribute services of a model, connects them and registers them for lookup by
 * type. The definitions repository is made first because the controller takes it; the persistence
 * reaches the controller as a callback, and both colouring objects share the store of the default
 * source. The elements, meshes and links are passed as getters, so each use looks them up afresh.
 * The returned installation owns the services, and its Uninstall takes them down again.
 */
#include "attributes/customattributes/CustomAttributeInstaller.h"

#include "attributes/customattributes/CalculatedCustomAttribute.h"
#include "attributes/customattributes/CustomAttributeColorController.h"
#include "attributes/customattributes/CustomAttributeController.h"
#include "attributes/customattributes/CustomAttributePersistence.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/ElementColorSources.h"
#include "model/render/MeshController.h"

namespace qzr::attributes {

CustomAttributeInstallation InstallCustomAttributes(
    std::shared_ptr<CustomAttributeRepositoryManager> stores,
    std::shared_ptr<platform::IFileDownloaderFactory> downloaders, std::function<QueryServices()> queries,
    bool loadDefaults) {
    CustomAttributeInstallation installation;
    // The panel that gives the message boxes and file choosers registers them (and may change).
    const auto userInterface = [] { return core::InstanceLocator::Resolve<CustomAttributeUserInterface>(); };
    installation.Definitions =
        std::make_shared<CustomAttributeExcelRepository>(downloaders, stores, userInterface);
    // The model's elements, meshes and links come after the custom attributes.
    CalculationServices calculations;
    calculations.Elements = [] {
        return core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    };
    calculations.Meshes = [] { return core::InstanceLocator::Resolve<model::render::MeshController>(); };
    calculations.Links = []() -> const IElementLinkLookup* {
        return core::InstanceLocator::Resolve<IElementLinkLookup>();
    };
    installation.Controller = std::make_shared<CustomAttributeController>(stores, installation.Definitions,
                                                                          core::GuiStateHandler::Instance(),
                                                                          std::move(queries), calculations);
    installation.Persistence = std::make_shared<CustomAttributePersistenceRepository>(downloaders);
    // The callback holds the persistence weakly, so the controller does not keep it alive; once
    // the persistence is gone, a call does nothing.
    installation.Controller->LoadDefaultAttributeState =
        [persistence = std::weak_ptr<CustomAttributePersistenceRepository>(installation.Persistence)](
            AttributeSource source) {
            if (auto repository = persistence.lock()) {
                repository->StartLoadDefaultAttributeState(source);
            }
        };
    const auto store = (*stores)[AttributeSource::Default];
    installation.Colors = std::make_shared<DefaultColorController>(store, calculations.Meshes);
    installation.Editing = std::make_shared<CustomAttributeEditingColors>(store);
    core::Registrations& registered = installation.Registered;
    registered.Register(installation.Definitions, true);
    registered.Register(installation.Controller, true);
    registered.Register(installation.Persistence, true);
    registered.Register(installation.Colors, true);
    // Colors is registered a second time under the interface it implements, and Editing under its
    // interface alone. Both go in as raw pointers, which own nothing, so the installation has to
    // hold the objects for as long as these entries exist.
    registered.Register<model::render::ICustomAttributeDefaultColors>(installation.Colors.get(), true);
    registered.Register<model::render::ICustomAttributeEditing>(installation.Editing.get(), true);
    // The loads start after the registrations, so code that they run can already resolve these
    // services. An exception thrown here is logged and the installation is still returned, with
    // its services registered.
    if (loadDefaults) {
        try {
            installation.Definitions->LoadDefaults();
        } catch (const std::exception& error) {
            core::Logger().LogError(std::string("The custom attribute definitions cannot be loaded: ") +
                                    error.what());
        }
    }
    return installation;
}

// The registrations go first, so that no lookup finds a service that is being released. The
// controller is let go before the definitions it was built with.
void CustomAttributeInstallation::Uninstall() {
    Registered.Uninstall();
    Colors.reset();
    Editing.reset();
    Persistence.reset();
    Controller.reset();
    Definitions.reset();
}

}  // namespace qzr::attributes
