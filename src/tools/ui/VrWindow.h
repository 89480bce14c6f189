#pragma once

// The window's side of VR: while VR is on, only the 3D view shows the stereo pair; the panels over the
// view and the docked panels beside it hide, and those that were open come back when VR ends. Over the
// view each eye's picture gets the VR panels (menus and their texts), the UI cursor with its dwell ring,
// the crosshair and the teleport's preview figure, drawn from that eye's place.

class QMainWindow;

namespace qzr::engine {
class EngineView;
}
namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::tools {

namespace vr {
class VrController;
}

// `camera` is the main camera whose eye the VR pointer looks from.
void InstallVrWindow(QMainWindow& window, engine::EngineView& view, vr::VrController& vr,
                     interaction::IMainCameraInterface* camera);

}  // namespace qzr::tools
