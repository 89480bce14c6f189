#pragma once

// The commands that draw into the 3D scene: lines, text labels and points of interest in named drawings,
// and removing a drawing as a whole.

#include "api/commands/ApiCommand.h"
#include "api/controller/IViewerCommands.h"

namespace qzr::api {

class DrawingCommands {
public:
    // A command without its parameter record, or a drawing id no drawing has, is a runtime error.
    static void Run(IViewerCommands& viewer, const ApiCommand& command);
};

}  // namespace qzr::api
