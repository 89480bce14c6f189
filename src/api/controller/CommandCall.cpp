/*
 * Helpers shared by the executor and the command handlers: they hand results to receivers, find a
 * command's request id and reach the P&ID drawings, turning a missing facade into an error.
 */
#include "api/controller/CommandCall.h"

#include <stdexcept>
#include <string>

#include "api/controller/ISorviPidApiFacade.h"
#include "core/logging/IDebugLogger.h"

namespace qzr::api {

void ReportResult(ICallbackHandler& handler, ErrorType type, const std::optional<std::string>& message,
                  std::int64_t requestId, const core::OrderedJson* data, bool showInLog) {
    try {
        // The executor also reports from inside its catch blocks; an error escaping here would end
        // the whole batch instead of one command.
        handler.ResultCallback(type, message, requestId, data, showInLog);
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("A result could not be handed on: ") + error.what());
    }
}

std::int64_t RequestIdOf(const ApiCommand& command) {
    return command.Batch != nullptr ? command.Batch->RequestId : -1;
}

// A command without a batch counts as one for the model.
bool CommandCall::OnDrawings() const {
    return Command->Batch != nullptr && Command->Batch->Mode == AttributeSource::SorviPid;
}

ISorviPidApiFacade& SorviPidOf(IViewerCommands& viewer) {
    ISorviPidApiFacade* facade = viewer.SorviPid();
    if (facade == nullptr) {
        throw std::runtime_error("This viewer cannot reach P&ID drawings");
    }
    return *facade;
}

}  // namespace qzr::api
