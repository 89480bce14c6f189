#include "attributes/customattributes/CustomAttributeInstaller.h"

#include "attributes/customattributes/CustomAttributeColorController.h"
#include "attributes/customattributes/CustomAttributeController.h"
#include "attributes/customattributes/CustomAttributePersistence.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "model/render/ElementColorSources.h"

namespace qzr::attributes {

CustomAttributeInstallation InstallCustomAttributes(
    std::shared_ptr<CustomAttributeRepositoryManager> stores,
    std::shared_ptr<platform::IFileDownloaderFactory> downloaders, bool loadDefaults) {
    CustomAttributeInstallation installation;
    installation.Definitions = std::make_shared<CustomAttributeExcelRepository>(downloaders);
    installation.Controller = std::make_shared<CustomAttributeController>(stores, installation.Definitions);
    installation.Persistence = std::make_shared<CustomAttributePersistenceRepository>(downloaders);
    installation.Controller->LoadDefaultAttributeState =
        [persistence = std::weak_ptr<CustomAttributePersistenceRepository>(installation.Persistence)](
            AttributeSource source) {
            if (auto repository = persistence.lock()) {
                repository->StartLoadDefaultAttributeState(source);
            }
        };
    const auto store = (*stores)[AttributeSource::Default];
    installation.Colors = std::make_shared<DefaultColorController>(store);
    installation.Editing = std::make_shared<CustomAttributeEditingColors>(store);
    core::InstanceLocator::RegisterInstance(installation.Definitions, true);
    core::InstanceLocator::RegisterInstance(installation.Controller, true);
    core::InstanceLocator::RegisterInstance(installation.Persistence, true);
    core::InstanceLocator::RegisterInstance(installation.Colors, true);
    core::InstanceLocator::RegisterInstance<model::render::ICustomAttributeDefaultColors>(
        installation.Colors.get(), true);
    core::InstanceLocator::RegisterInstance<model::render::ICustomAttributeEditing>(
        installation.Editing.get(), true);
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

void CustomAttributeInstallation::Uninstall() {
    if (Editing) {
        core::InstanceLocator::UnregisterInstance<model::render::ICustomAttributeEditing>(Editing.get());
    }
    if (Colors) {
        core::InstanceLocator::UnregisterInstance<model::render::ICustomAttributeDefaultColors>(Colors.get());
        core::InstanceLocator::UnregisterInstance(Colors.get());
    }
    if (Persistence) {
        core::InstanceLocator::UnregisterInstance(Persistence.get());
    }
    if (Controller) {
        core::InstanceLocator::UnregisterInstance(Controller.get());
    }
    if (Definitions) {
        core::InstanceLocator::UnregisterInstance(Definitions.get());
    }
    Colors.reset();
    Editing.reset();
    Persistence.reset();
    Controller.reset();
    Definitions.reset();
}

}  // namespace qzr::attributes
