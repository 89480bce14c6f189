#pragma once

// One command as the executor hands it to the handler of its row in the command table: the command, the
// objects its batch's condition found, the receiver of its result and the data that result carries, with
// the viewer the commands act on, the relay of queries and the event hub.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/commands/ApiCommand.h"
#include "api/commands/ApiResult.h"
#include "api/controller/IViewerCommands.h"
#include "core/json/OrderedJson.h"

namespace qzr::api {

class EventController;
class ISorviPidApiFacade;

// Runs a query text as a request of its own, with the rights of `source`, for `model`.
using CommandRelay = std::function<void(const std::string& query, CommandSource source,
                                        const std::optional<std::string>& model)>;

struct CommandCall {
    IViewerCommands& Viewer;
    // Where a relayed query goes; empty: the relay fails.
    const CommandRelay& Relay;
    // The event hub; none: the event commands fail.
    EventController* Events;
    std::shared_ptr<ApiCommand> Command;
    std::shared_ptr<const std::vector<ElementIdentifier>> Elements;
    std::shared_ptr<ICallbackHandler> Handler;
    // What the command's answer carries; the executor keeps it until the handler has ended.
    core::OrderedJson& Data;
    // The handler gave the command's answer itself, or the command has none: no "OK" follows it.
    bool Answered = false;

    // The batch asks for the P&ID drawings' objects.
    bool OnDrawings() const;
};

// Hands a result to its receiver; an error of the receiver is logged, never thrown on.
void ReportResult(ICallbackHandler& handler, ErrorType type, const std::optional<std::string>& message,
                  std::int64_t requestId, const core::OrderedJson* data, bool showInLog);
// The request id of the command's batch, -1 without one.
std::int64_t RequestIdOf(const ApiCommand& command);

// The viewer's P&ID drawings; a runtime error when it has none.
ISorviPidApiFacade& SorviPidOf(IViewerCommands& viewer);

}  // namespace qzr::api
