#pragma once

// The window's side of VR: while VR is on, only the 3D view shows the stereo pair; the panels over the
// view and the docked panels beside it hide, and those that were open come back when VR ends.

class QMainWindow;

namespace qzr::engine {
class EngineView;
}

namespace qzr::tools {

namespace vr {
class VrController;
}

void InstallVrWindow(QMainWindow& window, engine::EngineView& view, vr::VrController& vr);

}  // namespace qzr::tools
