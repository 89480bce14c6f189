#pragma once

// The model hierarchy's installer: the tree of the 3D elements by the active attribute keys, registered
// as itself and as the hierarchy the selection turns folder GUIDs into elements with.

#include <memory>

#include "core/services/Registrations.h"

namespace qzr::attributes {
struct AttributeInstallation;
}

namespace qzr::trees {

class AttributeTree;
class AttributeTreeSelection;

struct HierarchyInstallation {
    std::shared_ptr<AttributeTree> Tree;
    std::shared_ptr<AttributeTreeSelection> Selection;
    // Both registrations and the tree's detachment; last, so that it goes before the tree.
    core::Registrations Registered;

    // Withdraws both registrations and detaches the tree; the tree goes with this object and the locator.
    void Uninstall();
};

// The tree reads the attribute keys and the tree repository of `attributes`, which outlive it, and takes
// the elements when their registry is announced.
HierarchyInstallation InstallModelHierarchy(const attributes::AttributeInstallation& attributes);

}  // namespace qzr::trees
