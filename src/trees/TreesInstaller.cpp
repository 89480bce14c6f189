#include "trees/TreesInstaller.h"

#include "core/services/InstanceLocator.h"
#include "shell/localization/ScriptLocalization.h"
#include "trees/ObjectAvailabilityMapping.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::trees {

TreesInstallation::TreesInstallation() = default;
TreesInstallation::TreesInstallation(TreesInstallation&&) noexcept = default;
TreesInstallation& TreesInstallation::operator=(TreesInstallation&&) noexcept = default;
TreesInstallation::~TreesInstallation() = default;

void TreesInstallation::Uninstall() {
    if (Availability) {
        core::InstanceLocator::UnregisterInstance<ObjectAvailabilityMapping>(Availability.get());
    }
    if (Projects) {
        core::InstanceLocator::UnregisterInstance<SaveLoadManager>(Projects.get());
    }
    if (Trees) {
        core::InstanceLocator::UnregisterInstance<TreeManager>(Trees.get());
    }
    Availability.reset();
    Projects.reset();
    Trees.reset();
}

TreesInstallation InstallTrees() {
    RegisterBaseObjectTypes();
    TreesInstallation installation;
    installation.Trees = std::make_shared<TreeManager>(shell::ScriptLocalization::Tree_Labels::TXT_Model());
    core::InstanceLocator::RegisterInstance<TreeManager>(installation.Trees, true);
    installation.Projects = std::make_shared<SaveLoadManager>(*installation.Trees);
    core::InstanceLocator::RegisterInstance<SaveLoadManager>(installation.Projects, true);
    installation.Availability = std::make_shared<ObjectAvailabilityMapping>();
    core::InstanceLocator::RegisterInstance<ObjectAvailabilityMapping>(installation.Availability, true);
    installation.Availability->CheckError();
    return installation;
}

}  // namespace qzr::trees
