#pragma once

// The tree library's installer: the kinds of objects it holds join the type registry, and the tree
// manager (with its model root and workflow root) and the project files' manager are registered in the
// service locator.

#include <memory>

#include "core/services/Registrations.h"
#include "trees/ObjectAvailabilityMapping.h"
#include "trees/TreeObjectServices.h"

namespace qzr::trees {

class ObjectAvailabilityMapping;
class ObjectTypeRegistry;
class SaveLoadManager;
class TreeManager;

struct TreesInstallation {
    // The kinds of tree objects the program knows; the later libraries register theirs here.
    ObjectTypeRegistry* Types = nullptr;
    // The registry made for this installation when it was handed none (else empty).
    std::unique_ptr<ObjectTypeRegistry> OwnTypes;
    std::shared_ptr<TreeManager> Trees;
    std::shared_ptr<SaveLoadManager> Projects;
    std::shared_ptr<ObjectAvailabilityMapping> Availability;
    // The registrations; last, so that they go before the services.
    core::Registrations Registered;

    TreesInstallation();
    TreesInstallation(TreesInstallation&&) noexcept;
    TreesInstallation& operator=(TreesInstallation&&) noexcept;
    ~TreesInstallation();

    // Withdraws the registrations, the newest first, and lets the services go.
    void Uninstall();
};

// Registers the kinds of this library in `kinds` (RegisterBaseObjectTypes, with the registered services),
// `TreeManager` (the model root named with the localised model label), `SaveLoadManager` and
// `ObjectAvailabilityMapping` (checked once for missing kinds). `kinds` (the run's, which outlives the
// installation) may be null: the installation then makes a registry of its own.
TreesInstallation InstallTrees(ObjectTypeRegistry* kinds = nullptr);

// The services of the tree's own kinds as the running program registers them: each getter looks its
// service up when an object asks.
TreeObjectServicesPtr RegisteredTreeObjectServices();

// What the object availability asks of the program: a desktop system, the device camera the window
// registers (when it has one) and no tab until the window hands its tabs in.
ObjectAvailabilityMapping::Environment RegisteredAvailabilityEnvironment();

// Registers the factories and container readers of the kinds this library holds (model, folder,
// placeholder, workflow root, drawing, screenshot, photo, view, isolation plan; the ticket factory asks
// for a workflow login); the objects they make work with `services`.
void RegisterBaseObjectTypes(ObjectTypeRegistry& registry, const TreeObjectServicesPtr& services);

}  // namespace qzr::trees
