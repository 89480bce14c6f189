#pragma once

// The jump from a sheet element to its counterpart on another sheet, once a package is open: the
// component on a scene object of the open model's scene, and the sheet menu's command that runs it.

#include "engine/scene/Ref.h"

namespace qzr::shell {
class CommandTable;
}

namespace qzr::pid {

class SorviPidOpenPairedPID;
struct PidWindowServices;

// Adds "SorviPidOpenPairedPID" to the current scene and serves the command SorviPidJumpToOpenPair, a row
// of `commands`, with it for as long as it lives. It reads the viewer, sheets and executor of `services`.
engine::Ref<SorviPidOpenPairedPID> InstallOpenPairedPid(const PidWindowServices& services,
                                                        shell::CommandTable& commands);

}  // namespace qzr::pid
