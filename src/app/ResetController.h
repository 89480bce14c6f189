#pragma once

namespace qzr::interaction {
class IMainCameraInterface;
class MainCameraController;
}  // namespace qzr::interaction

namespace qzr::app {

// Returns the view to its start state: the camera to its initial position and target, every aspect
// shown, clipping off, every 3D element without fill colour and enabled, the camera in orbit mode, the
// 3D tab active and no background highlight; the views are reset and the configurations of the model come
// into force again. Services that are not there (no model open) are passed over.
class ResetController {
public:
    // `camera` is the main camera put back to its home view (none: no camera moves).
    static void Reset(interaction::IMainCameraInterface* camera);
    // Makes the reset-view command (its button and its hotkey) run Reset on `camera`, the rig's main
    // camera, while it lives.
    static void InstallCommand(interaction::MainCameraController* camera);
};

}  // namespace qzr::app
