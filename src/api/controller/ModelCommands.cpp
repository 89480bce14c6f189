/*
 * Dispatches one model command per call, inside a coroutine. Relay and login work directly on the
 * query text taken from the command's batch. Setting a login configuration and caching the model
 * yield a routine obtained from the viewer, and clearing a configuration is the one case that
 * writes to `data`.
 */
#include "api/controller/ModelCommands.h"

#include <stdexcept>

#include "api/controller/CommandParameters.h"

#include "api/commands/LogText.h"
#include "api/controller/LoadAddress.h"
#include "base/Ascii.h"
#include "core/logging/IDebugLogger.h"
#include "shared/uri/PathHelper.h"

namespace qzr::api {

namespace {

// Setting and clearing both take the domain through this conversion, so two spellings that give
// the same absolute folder path mean the same domain.
std::string Domain(const ApiCommand& command) {
    return shared::PathHelper::ConvertPathToAbsolutePath(TextParameter(command, 0), shared::PathType::Folder);
}

}  // namespace

// The coroutine keeps its own share of `command`, but `viewer`, `relay` and `data` are held as
// references and must outlive the routine.
core::Routine ModelCommands::Run(IViewerCommands& viewer, const Relay& relay,
                                 std::shared_ptr<ApiCommand> command, core::OrderedJson& data) {
    const ApiCommandBatch* batch = command->Batch;
    const std::string condition = batch != nullptr ? batch->Condition.value_or("") : std::string();
    switch (command->Command) {
        case CommandType::Relay:
            // Only an excerpt of the query reaches the log, and nothing of a sign-in's code.
            core::Logger().Log("Api call relayed:" + (condition.find("code=") != std::string::npos
                                                          ? std::string("<a sign-in redirect>")
                                                          : LogExcerpt(condition)));
            // An empty relay is refused here, because calling it would not name the cause.
            if (!relay) {
                throw std::runtime_error("Queries cannot be relayed here");
            }
            relay(condition, batch != nullptr ? batch->Source : CommandSource::Query,
                  batch != nullptr ? batch->Model : std::nullopt);
            break;
        case CommandType::Auth:
            // Without a query there is nothing to hand over: a waiting login is left waiting, not ended.
            if (!base::Ascii::Trim(condition).empty()) {
                viewer.FinishLogin(condition);
            }
            break;
        case CommandType::SetAuthConfig: {
            const std::string domain = Domain(*command);
            core::Routine loading = viewer.SetAuthConfig(
                domain, LoadAddress::Check(TextParameter(*command, 1), viewer.LoadedModelPath()));
            co_yield std::move(loading);
            break;
        }
        case CommandType::ClearAuthConfig:
            data["ClearedDomains"] = viewer.ClearAuthConfig(Domain(*command));
            break;
        case CommandType::CacheModel: {
            // Caching is forced only by a first parameter that is the boolean true; a missing one,
            // or one of another type, counts as false.
            const bool* force =
                command->Parameters.empty() ? nullptr : std::get_if<bool>(&command->Parameters[0]);
            core::Routine caching = viewer.CacheModel(
                batch != nullptr ? batch->Model.value_or("") : std::string(), force != nullptr && *force);
            co_yield std::move(caching);
            break;
        }
        default:
            throw std::logic_error("Not a model command: " + CommandName(command->Command));
    }
}

}  // namespace qzr::api
