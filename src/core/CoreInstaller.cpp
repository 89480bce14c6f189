/*
 * Assembles the core services and enters them in the locator, reusing what the host already has
 * and making the rest. The returned object carries both the owners and the plain pointers to the
 * services.
 */
#include "core/CoreInstaller.h"

#include "core/jobs/AsyncJob.h"
#include "core/jobs/CustomThreadPool.h"
#include "core/jobs/ExecutionController.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/services/UserInfoRepository.h"
#include "core/state/GuiStateHandler.h"

namespace qzr::core {

// Defined here because the unique_ptr members need the complete service types, which the header
// only forward-declares.
CoreInstallation::CoreInstallation() = default;
CoreInstallation::CoreInstallation(CoreInstallation&&) noexcept = default;
CoreInstallation& CoreInstallation::operator=(CoreInstallation&&) noexcept = default;
CoreInstallation::~CoreInstallation() = default;

CoreInstallation InstallCore(ExecutionController* executor) {
    CoreInstallation services;
    // Who runs the viewer where, for the configuration filters and the workcards.
    UserInfoRepository::Initialize();
    if (executor == nullptr) {
        services.OwnExecutor = std::make_unique<ExecutionController>();
        executor = services.OwnExecutor.get();
    }
    services.Executor = executor;
    services.Registered.Register<ExecutionController>(services.Executor, true);
    services.Registered.Register<CustomThreadPool>(&AsyncJob::ThreadPool(), true);
    // With a host's store OwnGuiState stays empty, so the installation never destroys it.
    if (GuiStateHandler::Instance() == nullptr) {
        services.OwnGuiState = std::make_unique<GuiStateHandler>();
    }
    InstanceLocator::MarkLongLived<GuiStateHandler>();
    services.GuiState = GuiStateHandler::Instance();
    services.Registered.Register<GuiStateHandler>(services.GuiState, true);
    services.Messages = std::make_shared<MessageManager>();
    services.Registered.Register(services.Messages, true);
    return services;
}

void CoreInstallation::Uninstall() {
    // Executor, GuiState and Messages keep their values; only the registrations go.
    Registered.Uninstall();
}

}  // namespace qzr::core
