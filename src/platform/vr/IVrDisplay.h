#pragma once

// The VR display of this device: stereo rendering with head tracking for a phone inside a headset viewer.
// A loader brings the display up in steps (its initialization completes over later frames), then the VR
// subsystems run until they are stopped and the loader is let go. While they run, the 3D view is drawn
// once per eye into the eye's part of the window, from the head's rotation and the eye's sideways offset.

#include <optional>
#include <string>
#include <vector>

#include "math/types/Quaternion.h"
#include "math/types/Rect.h"

namespace qzr::platform {

enum class VrEye { Left, Right };
enum class VrHand { Left, Right };

// A tracked hand controller this frame: where it points and its primary button.
struct VrHandController {
    VrHand Hand = VrHand::Right;
    // The hand's rotation relative to the camera container; none while the device reports none.
    std::optional<math::types::Quaternion> Rotation;
    bool PrimaryHeld = false;
    // The primary button came up since the last refresh of the screen parameters.
    bool PrimaryReleased = false;
};

class IVrDisplay {
public:
    virtual ~IVrDisplay() = default;

    // A VR manager exists and has at least one loader configured.
    virtual bool HasConfiguredLoader() const = 0;
    // The program runs inside the scene editor (no loader is used there).
    virtual bool InsideSceneEditor() const = 0;

    // Starts initializing the loader; InitializationComplete turns true on a later frame.
    virtual void StartInitializeLoader() = 0;
    // Called once a frame while the initialization runs.
    virtual bool InitializationComplete() = 0;
    virtual bool LoaderActive() const = 0;
    virtual std::string DeviceName() const = 0;
    virtual void StartSubsystems() = 0;
    virtual void StopSubsystems() = 0;
    virtual void DeinitializeLoader() = 0;
    // The stereo pair is shown.
    virtual bool SubsystemsRunning() const = 0;

    // The phone-headset loader and its viewer's buttons.
    virtual bool IsPhoneHeadsetLoader() const = 0;
    virtual void RefreshScreenParameters() = 0;
    // True once per press.
    virtual bool IsCloseButtonPressed() = 0;
    virtual bool IsSettingsButtonPressed() = 0;
    virtual void ScanDeviceParameters() = 0;

    // The head's rotation relative to the camera container.
    virtual math::types::Quaternion HeadRotation() const = 0;
    // The eye's part of the window, from (0, 0, 1, 1).
    virtual math::types::Rect EyeViewport(VrEye eye) const = 0;
    // How far the eye sits to the right of the head (negative for the left eye), in model units.
    virtual float EyeOffset(VrEye eye) const = 0;

    // A headset drives the display; false for a stand-in that shows the stereo pair in the window.
    virtual bool HasHeadset() const { return true; }

    // The hand controllers the display tracks; none on a display without them.
    virtual std::vector<VrHandController> TrackedHands() const { return {}; }
};

}  // namespace qzr::platform
