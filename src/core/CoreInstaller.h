#pragma once

// The core's installer: the services every subsystem finds through the locator from the first frame on.

#include <memory>

#include "core/services/Registrations.h"

namespace qzr::core {

class ExecutionController;
class GuiStateHandler;
class MessageManager;

struct CoreInstallation {
    // The executor is made here when the host hands none, the GUI state store when no host made one
    // before (then it is found, not made again).
    std::unique_ptr<ExecutionController> OwnExecutor;
    std::unique_ptr<GuiStateHandler> OwnGuiState;
    std::shared_ptr<MessageManager> Messages;
    // The job executor and the GUI state store, whether made here or by the host; the installers hand
    // them down to the services that use them. Valid while this installation lives.
    ExecutionController* Executor = nullptr;
    GuiStateHandler* GuiState = nullptr;
    // What InstallCore registered; last, so that it goes before the services.
    Registrations Registered;

    CoreInstallation();
    CoreInstallation(CoreInstallation&&) noexcept;
    CoreInstallation& operator=(CoreInstallation&&) noexcept;
    ~CoreInstallation();

    // Withdraws the registrations, the newest first; the services themselves go with this object.
    void Uninstall();
};

// Reads who runs the viewer where (user information), then registers the executor, the worker pool, the
// GUI state store (long-lived) and the message manager. `executor` is the job executor of the host's run,
// which outlives the installation; without one the installation makes its own, which goes with it.
CoreInstallation InstallCore(ExecutionController* executor);

}  // namespace qzr::core
