#pragma once

// The workflow panel in a dock of the main window, shown while the GUI state "ShowTavPanel" is on (the
// menu's "Workflow" command switches it); the panel registers itself for the tree's workflow root and its
// tickets.

#include <memory>

class QDockWidget;
class QMainWindow;

namespace qzr::platform {
class AuthenticationManager;
}

namespace qzr::remote::ui {

class PanelController;
struct WorkflowPanelServices;

class WorkflowPanelInstallation {
public:
    virtual ~WorkflowPanelInstallation() = default;
    virtual QDockWidget& Dock() = 0;
    virtual PanelController& Panel() = 0;
};
// The panel reaches the program's services through `services`.
std::unique_ptr<WorkflowPanelInstallation> InstallWorkflowPanel(QMainWindow& window,
                                                                WorkflowPanelServices services);

// The panel's services as the program registers them, with the logins of `authentication` (the program's
// registry when none is given).
WorkflowPanelServices RegisteredWorkflowPanelServices(
    platform::AuthenticationManager* authentication = nullptr);

}  // namespace qzr::remote::ui
