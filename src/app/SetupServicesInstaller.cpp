/*
 * Builds a set of callbacks that look up their target on each call, so a service registered after
 * the struct was filled is still found, and adapts a client's channel handler to the interface
 * through which the command API reports results.
 */
#include "app/SetupServicesInstaller.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "api/commands/ApiResult.h"
#include "api/controller/ApiController.h"
#include "core/services/InstanceLocator.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ILoadingScreen.h"

namespace qzr::app {

namespace {

// The results of a command a streaming client sent over its command channel, answered on that channel.
class ClientChannelAnswer final : public api::ICallbackHandler {
public:
    explicit ClientChannelAnswer(std::shared_ptr<remote::streaming::RemoteCommandCallbackHandler> answer)
        : _answer(std::move(answer)) {}
    // The message goes out twice, inside the JSON and beside it; the last flag is ignored, and the
    // channel handler's return value is passed back.
    bool ResultCallback(api::ErrorType errorType, const std::optional<std::string>& errorMessage,
                        std::int64_t requestId, const core::OrderedJson* resultData, bool) override {
        return _answer->ResultCallback(
            api::ApiCommandDataHelper::BuildJsonResult(errorType, errorMessage, requestId, resultData),
            errorMessage);
    }

private:
    std::shared_ptr<remote::streaming::RemoteCommandCallbackHandler> _answer;
};

}  // namespace

SetupServices RegisteredSetupServices() {
    SetupServices services;
    services.LoadingScreen = [] { return core::InstanceLocator::Resolve<shell::ILoadingScreen>(); };
    services.MessageBoxes = [] { return core::InstanceLocator::Resolve<platform::IMessageBoxService>(); };
    services.RunApiCommand = [](const std::string& command,
                                std::shared_ptr<remote::streaming::RemoteCommandCallbackHandler> answer) {
        // With no controller registered, the command is dropped and `answer` is not called.
        if (auto* api = core::InstanceLocator::Resolve<api::ApiController>()) {
            std::shared_ptr<api::ICallbackHandler> handler;
            if (answer) {
                handler = std::make_shared<ClientChannelAnswer>(std::move(answer));
            } else {
                // A null `answer` would be dereferenced by the adapter on the first result, so a
                // dummy handler takes its place.
                handler = std::make_shared<api::DummyCallbackHandler>();
            }
            api->ExecuteCommandFromWebClient(command, std::move(handler));
        }
    };
    // `Fonts` is not set here: the caller must set it, since Setup throws std::invalid_argument
    // without it.
    return services;
}

}  // namespace qzr::app
