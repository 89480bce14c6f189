#pragma once

// The commands that read and set the camera's view, reset it and clip the model.

#include "api/controller/CommandCall.h"
#include "core/jobs/Routine.h"

namespace qzr::api {

class CameraCommands {
public:
    static void GetCameraView(CommandCall& call);
    static void SetCameraView(CommandCall& call);
    // SorviClip, VolumeClip.
    static void Clip(CommandCall& call);
    static void VolumeClipByCoordinates(CommandCall& call);
    static void GetClippingInfo(CommandCall& call);
    static void ClearClipping(CommandCall& call);
    static void SetClippingPlane(CommandCall& call);
    static void SetCameraViewLookAtTarget(CommandCall& call);
    static void ResetView(CommandCall& call);
};

}  // namespace qzr::api
