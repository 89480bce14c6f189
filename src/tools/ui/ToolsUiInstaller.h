#pragma once

// The services the tools' parts of the program's window work with, found in the instance locator where
// the window builds them: each getter asks for its service when it is used (the services of the loaded
// model come and go with it). The window's installers of these parts (InstallMeasuring,
// InstallTwoDToThreeDMapping, InstallCenterOfGravity, InstallSprayingPanel, InstallPrinting,
// InstallIsolationPlanUnlockAtQuit, InstallAnimationEditor, InstallAnimationPlayer,
// InstallProjectionSpherePanel, InstallZuviverOruzizPanel, declared beside their widgets) hand them in; tests
// that build a part on its own take them from here too.

#include "tools/ui/AnimationPanelServices.h"
#include "tools/ui/CenterOfGravityLayer.h"
#include "tools/ui/PrintingController.h"
#include "tools/ui/SprayingPanel.h"

namespace qzr::interaction {
class CameraFittingController;
}

namespace qzr::tools {

// The centre of gravity over the program's model, clipping, attribute loading, tree and settings;
// `fitting` (or none) fits the camera after each calculation and outlives what is made with them.
CenterOfGravityLayerServices ProgramCenterOfGravityServices(
    interaction::CameraFittingController* fitting, std::function<core::ExecutionController*()> executor);
PrintingServices ProgramPrintingServices(std::function<core::ExecutionController*()> executor);
SprayingPanelServices ProgramSprayingPanelServices();
AnimationPanelServices ProgramAnimationPanelServices();

}  // namespace qzr::tools
