#pragma once

#include <functional>
#include <optional>

#include "core/messages/Event.h"
#include "math/types/Quaternion.h"

namespace qzr::interaction {

// An event with the new enabled state.
using BoolEvent = core::Event<bool>;

// The VR mode service: switches the VR display on and off. A machine without a headset has a controller
// that reports VR as unavailable.
class IVrController {
public:
    virtual ~IVrController() = default;

    virtual bool Available() const = 0;
    virtual bool Enabled() const = 0;
    // A VR display shows the picture now.
    virtual bool DisplayActive() const = 0;
    // Switches VR on; `done` hears whether it worked.
    virtual void TryEnable(std::function<void(bool)> done) = 0;
    // Switches VR off; a failure is an exception.
    virtual void Disable() = 0;
    virtual BoolEvent& OnEnabledChanged() = 0;
    // While the VR display shows the picture: the head's rotation within the camera container.
    virtual std::optional<math::types::Quaternion> HeadRotation() const { return std::nullopt; }
};

// No headset: never available, enabling fails at once.
class NoHeadsetVrController final : public IVrController {
public:
    bool Available() const override { return false; }
    bool Enabled() const override { return false; }
    bool DisplayActive() const override { return false; }
    void TryEnable(std::function<void(bool)> done) override {
        if (done) {
            done(false);
        }
    }
    void Disable() override {}
    BoolEvent& OnEnabledChanged() override { return _enabledChanged; }

private:
    BoolEvent _enabledChanged;
};

}  // namespace qzr::interaction
