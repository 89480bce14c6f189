#pragma once

// The commands that link the viewer to the isolation-plan server and to the 3D comments: the server's
// address and credentials, creating and opening plans, listing the comments and focusing one.

#include <memory>

#include "api/commands/ApiCommand.h"
#include "api/controller/IViewerCommands.h"
#include "core/json/OrderedJson.h"

namespace qzr::api {

class PlanAndCommentCommands {
public:
    // Fills `data`.
    static void Run(IViewerCommands& viewer, const ApiCommand& command, core::OrderedJson& data);
};

}  // namespace qzr::api
