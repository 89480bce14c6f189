#include "trees/hierarchy/HierarchyInstaller.h"

#include "core/services/InstanceLocator.h"
#include "trees/hierarchy/AttributeTree.h"
#include "trees/hierarchy/AttributeTreeSelection.h"

namespace qzr::trees {

HierarchyInstallation InstallModelHierarchy() {
    HierarchyInstallation installation;
    installation.Tree = std::make_shared<AttributeTree>();
    core::InstanceLocator::RegisterInstance(installation.Tree, true);
    installation.Selection = std::make_shared<AttributeTreeSelection>(*installation.Tree);
    core::InstanceLocator::RegisterInstance<interaction::IAttributeTree>(installation.Selection, true);
    return installation;
}

void HierarchyInstallation::Uninstall() {
    if (Selection) {
        core::InstanceLocator::UnregisterInstance<interaction::IAttributeTree>(Selection.get());
    }
    if (Tree) {
        core::InstanceLocator::UnregisterInstance(Tree.get());
        Tree->Detach();
    }
}

}  // namespace qzr::trees
