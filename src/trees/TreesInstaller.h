#pragma once

// The tree library's installer: the kinds of objects it holds join the type registry, and the tree
// manager (with its model root and workflow root) and the project files' manager are registered in the
// service locator.

#include <memory>

namespace qzr::trees {

class ObjectAvailabilityMapping;
class SaveLoadManager;
class TreeManager;

struct TreesInstallation {
    std::shared_ptr<TreeManager> Trees;
    std::shared_ptr<SaveLoadManager> Projects;
    std::shared_ptr<ObjectAvailabilityMapping> Availability;

    TreesInstallation();
    TreesInstallation(TreesInstallation&&) noexcept;
    TreesInstallation& operator=(TreesInstallation&&) noexcept;
    ~TreesInstallation();

    // Withdraws the registrations; the services go with this object.
    void Uninstall();
};

// Registers `TreeManager` (the model root named with the localised model label), `SaveLoadManager` and
// `ObjectAvailabilityMapping` (checked once for missing kinds).
TreesInstallation InstallTrees();

}  // namespace qzr::trees
