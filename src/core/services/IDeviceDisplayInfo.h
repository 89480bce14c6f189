#pragma once

#include <memory>

namespace qzr::core {

// What the device class needs to know about the screen and the input hardware. The app installs a
// provider backed by the windowing toolkit; tests install fakes.
class IDeviceDisplayInfo {
public:
    virtual ~IDeviceDisplayInfo() = default;
    // The current resolution in pixels.
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // Dots per inch as the platform reports them; 0 when it does not know.
    virtual float ScreenDpi() const = 0;
    virtual bool MousePresent() const = 0;
};

// A desktop monitor: 1920 x 1080 at 96 dpi with a mouse. Used until the app installs its own provider,
// so headless runs and tools classify as a desktop.
class DefaultDeviceDisplayInfo final : public IDeviceDisplayInfo {
public:
    int ScreenWidth() const override { return 1920; }
    int ScreenHeight() const override { return 1080; }
    float ScreenDpi() const override { return 96.0F; }
    bool MousePresent() const override { return true; }
};

}  // namespace qzr::core
