#include "trees/hierarchy/HierarchyInstaller.h"

#include "trees/hierarchy/AttributeTree.h"
#include "trees/hierarchy/AttributeTreeSelection.h"

namespace qzr::trees {

HierarchyInstallation InstallModelHierarchy() {
    HierarchyInstallation installation;
    installation.Tree = std::make_shared<AttributeTree>();
    installation.Registered.OnUninstall([tree = installation.Tree.get()] { tree->Detach(); });
    installation.Registered.Register(installation.Tree, true);
    installation.Selection = std::make_shared<AttributeTreeSelection>(*installation.Tree);
    installation.Registered.Register<interaction::IAttributeTree>(installation.Selection, true);
    return installation;
}

void HierarchyInstallation::Uninstall() {
    Registered.Uninstall();
}

}  // namespace qzr::trees
