#pragma once

// The jump from a sheet element to its counterpart on another sheet, once a package is open: the
// component on a scene object of the open model's scene, and the sheet menu's command that runs it.

#include "engine/scene/Ref.h"

namespace qzr::pid {

class SorviPidOpenPairedPID;

// Adds "SorviPidOpenPairedPID" to the current scene and serves the command SorviPidJumpToOpenPair with
// it for as long as it lives.
engine::Ref<SorviPidOpenPairedPID> InstallOpenPairedPid();

}  // namespace qzr::pid
