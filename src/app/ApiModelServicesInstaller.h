#pragma once

#include "api/ViewerModelServices.h"
#include "app/OpenPackage.h"

namespace qzr::core {
class ExecutionController;
}
namespace qzr::model::render {
class BackgroundColorController;
}

namespace qzr::app {

// What the command API reads when a command acts: the services of the package `open` answers (none while
// none is open), the settings, search input and message boxes that the window's user interfaces register
// for the run, and `jobs`, the job executor of the run, which outlives the command API.
api::ViewerModelServices OpenPackageApiServices(const OpenPackage& open, core::ExecutionController* jobs);

// The background colours of the package `open` answers: a component of its "ManagementObject".
std::function<model::render::BackgroundColorController*()> OpenPackageBackground(const OpenPackage& open);

}  // namespace qzr::app
