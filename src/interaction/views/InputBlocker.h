#pragma once

// Whether the minimap's surface takes the pointer's input or lets it through to the 3D view beneath: on a
// device without a mouse it always takes it; with a mouse only once the pointer has rested on the surface
// for more than half a second, so a drag across the view that passes over the map is not caught by it.

#include <optional>

namespace qzr::interaction::views {

class InputBlocker {
public:
    static constexpr double MinimumHoverTime = 0.5;

    // `now`: real time since start-up, in seconds.
    void OnPointerEnter(double now) { _pointerEntryTime = now; }
    void OnPointerExit() { _pointerEntryTime.reset(); }
    bool BlocksRaycasts(double now, bool mousePresent) const {
        return !mousePresent || (_pointerEntryTime && now - *_pointerEntryTime > MinimumHoverTime);
    }

private:
    std::optional<double> _pointerEntryTime;
};

}  // namespace qzr::interaction::views
