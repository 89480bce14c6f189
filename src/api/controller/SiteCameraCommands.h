#pragma once

// The site-camera commands: a new view for one of the package's site cameras, and the image overlay that
// a client lays over the model from a camera pose, fades and leaves.

#include <memory>

#include "api/commands/ApiCommand.h"
#include "api/controller/IViewerCommands.h"
#include "core/jobs/Routine.h"

namespace qzr::api {

class SiteCameraCommands {
public:
    // Ends when the command has taken effect (an overlay once it shows).
    static core::Routine Run(IViewerCommands& viewer, std::shared_ptr<ApiCommand> command);
};

}  // namespace qzr::api
