#include "core/CoreInstaller.h"

#include "core/jobs/AsyncJob.h"
#include "core/jobs/CustomThreadPool.h"
#include "core/jobs/ExecutionController.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/services/UserInfoRepository.h"
#include "core/state/GuiStateHandler.h"

namespace qzr::core {

CoreInstallation::CoreInstallation() = default;
CoreInstallation::CoreInstallation(CoreInstallation&&) noexcept = default;
CoreInstallation& CoreInstallation::operator=(CoreInstallation&&) noexcept = default;
CoreInstallation::~CoreInstallation() = default;

CoreInstallation InstallCore() {
    CoreInstallation services;
    // Who runs the viewer where, for the configuration filters and the workcards.
    UserInfoRepository::Initialize();
    if (ExecutionController::Instance() == nullptr) {
        services.OwnExecutor = std::make_unique<ExecutionController>();
    }
    InstanceLocator::RegisterInstance<ExecutionController>(ExecutionController::Instance(), true);
    InstanceLocator::RegisterInstance<CustomThreadPool>(&AsyncJob::ThreadPool(), true);
    if (GuiStateHandler::Instance() == nullptr) {
        services.OwnGuiState = std::make_unique<GuiStateHandler>();
    }
    InstanceLocator::MarkLongLived<GuiStateHandler>();
    InstanceLocator::RegisterInstance<GuiStateHandler>(GuiStateHandler::Instance(), true);
    services.Messages = std::make_shared<MessageManager>();
    InstanceLocator::RegisterInstance(services.Messages, true);
    return services;
}

void CoreInstallation::Uninstall() {
    InstanceLocator::UnregisterInstance<ExecutionController>(ExecutionController::Instance());
    InstanceLocator::UnregisterInstance<CustomThreadPool>(&AsyncJob::ThreadPool());
    InstanceLocator::UnregisterInstance<GuiStateHandler>(GuiStateHandler::Instance());
    if (Messages) {
        InstanceLocator::UnregisterInstance(Messages.get());
    }
}

}  // namespace qzr::core
