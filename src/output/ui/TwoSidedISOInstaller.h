#pragma once

// The two-sided isometric sheets of the tools menu, installed for the window's run.

#include <memory>

#include "output/ui/TwoSidedISOManager.h"

namespace qzr::output {

// Creates the manager for the window's run, with the window's and the open model's services found as its
// commands run; `camera`, `selection`, `fitting` and `commands` (whose rows the menu commands are)
// outlive it, and `labels` reach the automatic labels of the 3D view.
std::unique_ptr<TwoSidedISOManager> InstallTwoSidedISO(interaction::IMainCameraInterface* camera,
                                                       interaction::Selection* selection,
                                                       interaction::CameraFittingController* fitting,
                                                       shell::CommandTable& commands,
                                                       TwoSidedISOLabels labels = {});

}  // namespace qzr::output
