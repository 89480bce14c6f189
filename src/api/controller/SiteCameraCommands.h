#pragma once

// The command that changes the view of one of the package's site cameras.

#include "api/commands/ApiCommand.h"
#include "api/controller/IViewerCommands.h"

namespace qzr::api {

class SiteCameraCommands {
public:
    static bool Handles(CommandType command);
    static void Run(IViewerCommands& viewer, const ApiCommand& command);
};

}  // namespace qzr::api
