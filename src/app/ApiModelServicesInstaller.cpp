#include "app/ApiModelServicesInstaller.h"

#include "attributes/customattributes/CustomAttributeController.h"
#include "attributes/customattributes/CustomAttributePersistence.h"
#include "attributes/search/SearchInputItem.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "interaction/picking/MeshColliderRepository.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/render/ColorControllers.h"
#include "output/screenshots/PrintingUtilities.h"
#include "pid/controller/SorviPidController.h"
#include "pid/repositories/SorviPidRepository.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ISettingsController.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/hierarchy/AttributeTree.h"

namespace qzr::app {

std::function<model::render::BackgroundColorController*()> OpenPackageBackground(const OpenPackage& open) {
    return open.Getter([](const Setup& setup) -> model::render::BackgroundColorController* {
        const engine::SceneObject* management = setup.Management();
        return management != nullptr ? management->GetComponent<model::render::BackgroundColorController>()
                                     : nullptr;
    });
}

api::ViewerModelServices OpenPackageApiServices(const OpenPackage& open, core::ExecutionController* jobs) {
    api::ViewerModelServices services;
    services.Elements = open.Service(&Setup::Pid, &pid::PidInstallation::MasterElements);
    services.AttributeKeys = open.Service(&Setup::Attributes, &attributes::AttributeInstallation::Keys);
    services.Aspects = open.Service(&Setup::Model, &model::ModelInstallation::Aspects);
    services.Paths = open.Service(&Setup::Model, &model::ModelInstallation::Paths);
    services.Downloaders = open.Service(&Setup::Model, &model::ModelInstallation::Downloaders);
    // The project information once it has been read and found fit for this viewer.
    services.ProjectInfo = open.Getter([](const Setup& setup) -> const model::ProjectInfoRepository* {
        const model::ProjectInfoRepository* project = setup.Model().ProjectInfo.get();
        return project != nullptr && project->ProjectInfo() &&
                       project->CompatibilityStatus() ==
                           model::ProjectInfoRepository::ProjectCompatibilityStatus::Compatible
                   ? project
                   : nullptr;
    });
    services.LinkSearch =
        open.Service(&Setup::Attributes, &attributes::AttributeInstallation::LinkConditions);
    services.CustomAttributes =
        open.Service(&Setup::Attributes, &attributes::AttributeInstallation::CustomAttributes);
    services.CustomAttributeLoads =
        open.Service(&Setup::CustomAttributes, &attributes::CustomAttributeInstallation::Persistence);
    services.CustomAttributeSetup =
        open.Service(&Setup::CustomAttributes, &attributes::CustomAttributeInstallation::Controller);
    services.CustomAttributeWorkbooks =
        open.Service(&Setup::CustomAttributes, &attributes::CustomAttributeInstallation::Definitions);
    services.Hierarchy = open.Service(&Setup::Hierarchy, &trees::HierarchyInstallation::Tree);
    services.Trees = open.Service(&Setup::Trees, &trees::TreesInstallation::Trees);
    services.Projects = open.Service(&Setup::Trees, &trees::TreesInstallation::Projects);
    services.Meshes = open.Service(&Setup::Model, &model::ModelInstallation::MeshController);
    services.Colliders = open.Service(&Setup::Interaction, &interaction::InteractionInstallation::Colliders);
    services.LinkCaches = open.Service(&Setup::Model, &model::ModelInstallation::LinkCaches);
    services.Background = OpenPackageBackground(open);
    services.Sheets = open.Service(&Setup::Pid, &pid::PidInstallation::Viewer);
    services.SheetList = open.Service(&Setup::Pid, &pid::PidInstallation::Sheets);
    services.Screenshots = open.Service(&Setup::Output, &output::OutputServices::Printing);
    services.GuiState = open.Service(&Setup::Core, &core::CoreInstallation::GuiState);
    services.Messages = open.Service(&Setup::Core, &core::CoreInstallation::Messages);
    services.Executor = [jobs] { return jobs; };
    // The window's shell and search panel register these for the run.
    services.Settings = [] { return core::InstanceLocator::Resolve<shell::ISettingsController>(); };
    services.SearchInput = [] { return core::InstanceLocator::Resolve<attributes::ISearchInputItem>(); };
    services.MessageBoxes = [] { return core::InstanceLocator::Resolve<platform::IMessageBoxService>(); };
    return services;
}

}  // namespace qzr::app
