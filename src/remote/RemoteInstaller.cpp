#include "RemoteInstaller.h"

#include <unistd.h>

#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/auth/BackchannelHandler.h"
#include "remote/signalling/RenderStreamingConfig.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/signalling/SignalingSession.h"
#include "remote/signalling/SignalingUtils.h"

namespace qzr::remote {

RemoteServices InstallRemote() {
    RemoteServices services;
    services.SignalingLog = std::make_shared<signalling::SignalingLog>();
    services.SignalingLog->AddInstance(std::make_shared<signalling::ApplicationSignalingLogger>());
    services.Backchannel = std::make_shared<platform::BackchannelHandler>(false);
    return services;
}

void RemoteServices::Uninstall() {
    core::ExecutionController::StopRoutine(SessionRoutine);
    SessionRoutine = {};
    Session.reset();
}

namespace {

// Runs a call on the main thread, queued from any thread.
class MainThreadCall final : public core::IExecutable {
public:
    explicit MainThreadCall(std::function<void()> call) : _call(std::move(call)) {}
    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override { return _abort; }
    void SetAbort(bool value) override { _abort = value; }
    core::Routine Execute() override {
        _isRunning = true;
        _call();
        _isRunning = false;
        _isFinished = true;
        co_return;
    }

private:
    std::function<void()> _call;
    bool _isRunning = false;
    bool _isFinished = false;
    bool _abort = false;
};

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return "localhost";
    }
    return name;
}

core::Routine RunSession(std::shared_ptr<signalling::SignalingSession> session, std::string sessionId,
                         signalling::InstanceDescription instance) {
    core::Routine run = session->Run(std::move(sessionId), std::move(instance));
    co_yield std::move(run);
}

}  // namespace

void StartRenderStreaming(RemoteServices& services, const std::optional<core::OrderedJson>& setting,
                          std::function<void(const std::string& command)> runApiCommand) {
    if (!setting || !services.SignalingLog) {
        return;
    }
    std::optional<signalling::RenderStreamingConfig> config;
    try {
        config = signalling::RenderStreamingConfig::FromDict(*setting);
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("The RenderStreaming setting cannot be read: ") + error.what());
        return;
    }
    if (!config || !config->UrlSignaling || config->UrlSignaling->empty()) {
        return;
    }
    services.Uninstall();
    core::Logger().Log("Render streaming instance: signalling at " + config->GetUriWithoutUserInfo());
    services.Session =
        std::make_shared<signalling::SignalingSession>(*config, services.Backchannel, *services.SignalingLog);
    const signalling::SignalingLog* log = services.SignalingLog.get();
    services.Session->OnOffer = [log](const signalling::OfferDto& offer) {
        log->Debug("Signalling offer for connection " + signalling::Cut8(offer.connectionId));
    };
    // The hub's commands come from the service this instance signed in to; they run only when the
    // configuration allows remote commands, and on the main thread like every other command.
    core::ExecutionController* executor = core::ExecutionController::Instance();
    services.Session->OnApiCommand = [log, executor, allow = config->AllowRemoteApiCommands,
                                      run = std::move(runApiCommand)](const std::string& command) {
        if (!allow || !run || executor == nullptr) {
            log->Warning(
                "A remote API command of the signalling hub is refused: remote API commands are not "
                "allowed (AllowRemoteApiCommands)");
            return;
        }
        log->Debug("Remote API command of the signalling hub, " + std::to_string(command.size()) +
                   " characters");
        executor->EnqueueJob(std::make_shared<MainThreadCall>([run, command] { run(command); }));
    };
    signalling::InstanceDescription instance;
    instance.HostName = HostName();
    if (const auto* paths = core::InstanceLocator::Resolve<model::ModelFilePathProvider>()) {
        instance.ModelPath = paths->GetDataPath();
    }
    services.SessionRoutine = core::ExecutionController::StartRoutine(
        RunSession(services.Session, core::Globals::QzrInstanceId.value_or(""), std::move(instance)));
}

}  // namespace qzr::remote
