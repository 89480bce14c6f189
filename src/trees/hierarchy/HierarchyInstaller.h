#pragma once

// The model hierarchy's installer: the tree of the 3D elements by the active attribute keys, registered
// as itself and as the hierarchy the selection turns folder GUIDs into elements with.

#include <memory>

namespace qzr::trees {

class AttributeTree;
class AttributeTreeSelection;

struct HierarchyInstallation {
    std::shared_ptr<AttributeTree> Tree;
    std::shared_ptr<AttributeTreeSelection> Selection;

    // Withdraws both registrations; the tree goes with this object and the locator.
    void Uninstall();
};

// Needs the attribute key manager in the locator (InstallAttributes); the tree takes the elements when
// their registry is announced.
HierarchyInstallation InstallModelHierarchy();

}  // namespace qzr::trees
