#pragma once

namespace qzr::app {

// Returns the view to its start state: the camera to its initial position and target, every aspect
// shown, clipping off, every 3D element without fill colour and enabled, the camera in orbit mode, the
// 3D tab active and no background highlight; the views are reset and the configurations of the model come
// into force again. Services that are not there (no model open) are passed over.
class ResetController {
public:
    static void Reset();
    // Makes the reset-view command (its button and its hotkey) run Reset.
    static void InstallCommand();
};

}  // namespace qzr::app
