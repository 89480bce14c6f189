#pragma once

// What the create toggles of the P&ID sheets' sketch panel ask of the sheets' sketch editing; the P&ID
// sketching registers it.

#include <cstdint>

namespace qzr::shell {

class IPidSketchCreateModes {
public:
    virtual ~IPidSketchCreateModes() = default;
    // `type` is the number of a sketch item type.
    virtual void ActivateCreateMode(std::int32_t type) = 0;
    virtual void DeactivateCreateMode() = 0;
    // Switches the rotate handles of the selected item on the sheet in front on or off.
    virtual void SetRotateMode(bool on) { (void)on; }
    // Breaks the selected line of the sheet in front where it was clicked (after asking).
    virtual void BreakLine() {}
};

}  // namespace qzr::shell
