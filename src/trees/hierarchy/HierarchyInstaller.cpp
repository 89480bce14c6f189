/*
 * Builds the attribute tree and the selection that refers to it, and enters both in one set of
 * registrations, so a single Uninstall undoes everything.
 */
#include "trees/hierarchy/HierarchyInstaller.h"

#include "attributes/AttributeInstaller.h"
#include "trees/hierarchy/AttributeTree.h"
#include "trees/hierarchy/AttributeTreeSelection.h"

namespace qzr::trees {

HierarchyInstallation InstallModelHierarchy(const attributes::AttributeInstallation& attributes) {
    HierarchyInstallation installation;
    installation.Tree = std::make_shared<AttributeTree>(attributes.Keys.get(), attributes.Tree);
    // The raw pointer stays valid when the installation is returned: the shared pointer moves, the
    // tree does not.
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
