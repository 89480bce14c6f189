#pragma once

// The tree library's installer: the kinds of objects it holds join the type registry, and the tree
// manager (with its model root and workflow root) and the project files' manager are registered in the
// service locator.

#include <memory>

#include "core/services/Registrations.h"

namespace qzr::trees {

class ObjectAvailabilityMapping;
class SaveLoadManager;
class TreeManager;

struct TreesInstallation {
    std::shared_ptr<TreeManager> Trees;
    std::shared_ptr<SaveLoadManager> Projects;
    std::shared_ptr<ObjectAvailabilityMapping> Availability;
    // The three registrations; last, so that they go before the services.
    core::Registrations Registered;

    TreesInstallation();
    TreesInstallation(TreesInstallation&&) noexcept;
    TreesInstallation& operator=(TreesInstallation&&) noexcept;
    ~TreesInstallation();

    // Withdraws the registrations, the newest first, and lets the services go.
    void Uninstall();
};

// Registers `TreeManager` (the model root named with the localised model label), `SaveLoadManager` and
// `ObjectAvailabilityMapping` (checked once for missing kinds).
TreesInstallation InstallTrees();

}  // namespace qzr::trees
