/*
 * Fills the panel's service struct with capture-free getters, so building it looks nothing up and
 * holds no service alive. Most getters ask the instance locator, two ask a class's own Instance(),
 * and the kinds are reached through the registered tree manager.
 */
#include "trees/ui/TreePanelInstaller.h"

#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "platform/IBrowserClientServices.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/TabButtonController.h"
#include "trees/IWorkflowRootActions.h"
#include "trees/IsolationPlans.h"
#include "trees/ObjectAvailabilityMapping.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::trees {

namespace {

template <typename T>
std::function<T*()> Registered() {
    // The locator is asked for the type without const: Registered<const SettingsTargets>()
    // resolves SettingsTargets, and the pointer gains its const on return.
    return [] { return core::InstanceLocator::Resolve<std::remove_const_t<T>>(); };
}

}  // namespace

TreePanelServices RegisteredTreePanelServices() {
    // Designated initializers must keep the order in which the struct declares its fields. A
    // getter left out would be an empty std::function, which throws when called.
    return TreePanelServices{
        .Types = []() -> const ObjectTypeRegistry* {
            // The kinds of the tree the panel shows.
            const auto* trees = core::InstanceLocator::Resolve<TreeManager>();
            // Null without a manager, so callers check before use.
            return trees != nullptr ? &trees->Types() : nullptr;
        },
        .Trees = Registered<TreeManager>(),
        .Projects = Registered<SaveLoadManager>(),
        .Availability = Registered<ObjectAvailabilityMapping>(),
        .Tabs = [] { return shell::TabButtonController::Instance(); },
        .Boxes = Registered<platform::IMessageBoxService>(),
        .Files = Registered<shell::FileChooserManager>(),
        .ClientFiles = Registered<const shell::IBrowserClientFileIO>(),
        .BrowserClient = Registered<const platform::IBrowserClientServices>(),
        .Settings = Registered<const shell::settings::SettingsTargets>(),
        .IsolationPlans = Registered<IIsolationPlanManager>(),
        .WorkflowActions = Registered<IWorkflowRootActions>(),
        .GuiState = [] { return core::GuiStateHandler::Instance(); },
    };
}

}  // namespace qzr::trees
