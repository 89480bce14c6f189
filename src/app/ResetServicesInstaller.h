#pragma once

#include "app/OpenPackage.h"
#include "app/ResetController.h"

namespace qzr::app {

// What the reset acts on: the aspects, the elements, the settings' views, the GUI state and the background
// of the package open when it runs (none while no package is open), the run's clipping and the window's
// sheet tab bar.
ResetServices OpenPackageResetServices(OpenPackage open);

}  // namespace qzr::app
