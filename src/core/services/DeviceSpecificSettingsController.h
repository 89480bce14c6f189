#pragma once

#include <memory>

#include "core/messages/Event.h"
#include "core/services/IDeviceDisplayInfo.h"

namespace qzr::core {

// The device class of the running machine (smartphone, tablet, desktop, large displays), derived from
// the physical screen diagonal, and the user-interface scale that follows from it. Main thread only.
//
// The diagonal is computed once and kept; it is computed again only when the resolution changes
// (NotifyResolutionChanged), because the classes are read many times per frame.
class DeviceSpecificSettingsController {
public:
    // Installs the screen and input provider (null restores the default) and drops the kept diagonal.
    static void SetDisplayInfo(std::shared_ptr<const IDeviceDisplayInfo> info);
    static const IDeviceDisplayInfo& DisplayInfo();

    // Pixel diagonal of the current resolution divided by the dpi (96 when the platform reports 0).
    static double ScreenDiagonalInches();

    static bool IsSmartphone();        // below 9 inches
    static bool IsTablet();            // 9 to below 14
    static bool IsDesktop();           // 14 to below 32
    static bool IsLargeDisplay();      // 32 to below 40
    static bool IsVeryLargeDisplay();  // 40 and above
    // A smartphone or a tablet.
    static bool IsHandheld() { return IsSmartphone() || IsTablet(); }

    // Hands the device class, as it stands now, to the shared worker pool, which sizes itself from it on
    // first use. The start-up calls it once the screen is known and before any job runs.
    static void ApplyDeviceClassToThreadPool();

    // The forced scale when above 0, else the configured scale (GUI state UIScale) when above 0, else by
    // device class: 0.6 smartphone, 0.9 tablet, 1 desktop, 1.5 large, 2 very large display.
    static float GetUIScalingFactor();
    // A scale that overrides the configuration (0 = none). Raises OnUIScalingChanged when the factor
    // in force changes.
    static void SetForcedUIScalingFactor(float factor);
    static float ForcedUIScalingFactor();

    // Called by the window layer when the resolution changed: the diagonal is computed anew.
    static void NotifyResolutionChanged();
    // Raises OnUIScalingChanged when the factor in force differs from the one last read or announced.
    // Changes of the UIScale setting call it by themselves.
    static void RefreshUIScaling();

    // Raised with the new factor when the user-interface scale changes.
    static Event<float>& OnUIScalingChanged();

    // Touch input is forced by the device settings.
    static bool ForceTouchInput();
    static void SetForceTouchInput(bool force);
    // True when no mouse is present or touch input is forced.
    static bool TouchInputMode();
    // True when no mouse is present.
    static bool MobileDisplayMode();
};

}  // namespace qzr::core
