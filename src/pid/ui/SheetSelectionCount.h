#pragma once

// The menu's count of the elements selected on the current sheet: the commands that need a sheet selection
// follow it (SelectionInteractablePidSetter).

#include <cstdint>
#include <functional>
#include <memory>

#include "core/messages/Event.h"

namespace qzr::pid {

class SorviPidController;

// What `InstallSheetSelectionCount` made: the event raised when the sheets' selection changes, handed to
// the menu with the count. It withdraws both when it goes.
class SheetSelectionCountInstallation {
public:
    // Counts the selection of `viewer`'s current sheet (none while it gives none).
    explicit SheetSelectionCountInstallation(std::function<SorviPidController*()> viewer);
    ~SheetSelectionCountInstallation();
    SheetSelectionCountInstallation(const SheetSelectionCountInstallation&) = delete;
    SheetSelectionCountInstallation& operator=(const SheetSelectionCountInstallation&) = delete;

    core::Event<>& Changed() { return _changed; }

private:
    core::Event<> _changed;
    std::uint64_t _token = 0;
};

// Hands the menu the count of the current sheet's selected elements and an event that follows the sheets'
// selection.
std::unique_ptr<SheetSelectionCountInstallation> InstallSheetSelectionCount(
    std::function<SorviPidController*()> viewer);

}  // namespace qzr::pid
