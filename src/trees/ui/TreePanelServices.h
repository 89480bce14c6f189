#pragma once

// What the object tree panel (TreePanelController.h), its quick actions and its add-object button work
// with. The tree manager, its project files and offered kinds come and go with the open package, the tab
// strip and the window's boxes with the window: each is a getter that gives what is there when asked
// (none while it is not). The panel's installer (TreePanelInstaller.h) fills them.

#include <functional>

#include "trees/TreeObjectServices.h"

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::platform {
class IBrowserClientServices;
class IMessageBoxService;
}  // namespace qzr::platform
namespace qzr::shell {
class FileChooserManager;
class IBrowserClientFileIO;
class TabButtonController;
}  // namespace qzr::shell
namespace qzr::shell::settings {
class SettingsTargets;
}

namespace qzr::trees {

class IIsolationPlanManager;
class IWorkflowRootActions;
class ObjectAvailabilityMapping;
class ObjectTypeRegistry;
class SaveLoadManager;
class TreeManager;

struct TreePanelServices {
    // The kinds this program can make (an add-object entry needs a factory).
    std::function<const ObjectTypeRegistry*()> Types;
    // The open package's tree manager: a panel bound to another lets go of it.
    std::function<TreeManager*()> Trees;
    std::function<SaveLoadManager*()> Projects;
    std::function<ObjectAvailabilityMapping*()> Availability;
    std::function<shell::TabButtonController*()> Tabs;
    std::function<platform::IMessageBoxService*()> Boxes;
    std::function<shell::FileChooserManager*()> Files;
    std::function<const shell::IBrowserClientFileIO*()> ClientFiles;
    std::function<const platform::IBrowserClientServices*()> BrowserClient;
    std::function<const shell::settings::SettingsTargets*()> Settings;
    std::function<IIsolationPlanManager*()> IsolationPlans;
    std::function<IWorkflowRootActions*()> WorkflowActions;
    // The GUI state store (the tree bar follows whether the object tree panel is shown).
    std::function<core::GuiStateHandler*()> GuiState;
};

}  // namespace qzr::trees
