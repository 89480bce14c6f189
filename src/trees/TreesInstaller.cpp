#include "trees/TreesInstaller.h"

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
    Registered.Uninstall();
    Availability.reset();
    Projects.reset();
    Trees.reset();
}

TreesInstallation InstallTrees() {
    RegisterBaseObjectTypes();
    TreesInstallation installation;
    installation.Trees = std::make_shared<TreeManager>(shell::ScriptLocalization::Tree_Labels::TXT_Model());
    installation.Registered.Register<TreeManager>(installation.Trees, true);
    installation.Projects = std::make_shared<SaveLoadManager>(*installation.Trees);
    installation.Registered.Register<SaveLoadManager>(installation.Projects, true);
    installation.Availability = std::make_shared<ObjectAvailabilityMapping>();
    installation.Registered.Register<ObjectAvailabilityMapping>(installation.Availability, true);
    installation.Availability->CheckError();
    return installation;
}

}  // namespace qzr::trees
