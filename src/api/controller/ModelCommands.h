#pragma once

// The commands that manage the loaded model and its access rather than the view: relaying a query,
// finishing a browser login, setting and clearing a domain's authentication configuration and copying
// the model to the offline cache.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "api/commands/ApiCommand.h"
#include "api/controller/CommandCall.h"
#include "api/controller/IViewerCommands.h"
#include "core/jobs/Routine.h"
#include "core/json/OrderedJson.h"

namespace qzr::api {

class ModelCommands {
public:
    // Runs a query text as a request of its own, with the rights of `source`, for `model`.
    using Relay = CommandRelay;

    // Fills `data`, which the caller keeps until the routine has ended.
    static core::Routine Run(IViewerCommands& viewer, const Relay& relay, std::shared_ptr<ApiCommand> command,
                             core::OrderedJson& data);
};

}  // namespace qzr::api
