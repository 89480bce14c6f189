#pragma once

#include <functional>

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::interaction {
class IMainCameraInterface;
class MainCameraController;
}  // namespace qzr::interaction
namespace qzr::interaction::clipping {
class ClippingController;
}
namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::model::meshes {
class AspectController;
}
namespace qzr::model::render {
class BackgroundColorController;
}
namespace qzr::pid {
class ISorviPidTabBar;
}
namespace qzr::shell::settings {
class SettingsController;
}

namespace qzr::shell {
class CommandTable;
}

namespace qzr::app {

// What the reset acts on, each read when it runs (null, or an empty getter: passed over).
struct ResetServices {
    std::function<model::meshes::AspectController*()> Aspects;
    std::function<model::elements::MasterElementStorage*()> Elements;
    std::function<interaction::clipping::ClippingController*()> Clipping;
    std::function<shell::settings::SettingsController*()> Settings;
    std::function<core::GuiStateHandler*()> GuiState;
    std::function<pid::ISorviPidTabBar*()> Tabs;
    std::function<model::render::BackgroundColorController*()> Background;
};

// Returns the view to its start state: the camera to its initial position and target, every aspect
// shown, clipping off, every 3D element without fill colour and enabled, the camera in orbit mode, the
// 3D tab active and no background highlight; the views are reset and the configurations of the model come
// into force again. Services that are not there (no model open) are passed over.
class ResetController {
public:
    // `camera` is the main camera put back to its home view (none: no camera moves).
    static void Reset(interaction::IMainCameraInterface* camera, const ResetServices& services);
    // Makes the reset-view command (its button and its hotkey; a row of `commands`) run Reset on `camera`,
    // the rig's main camera, while it lives.
    static void InstallCommand(interaction::MainCameraController* camera, ResetServices services,
                               shell::CommandTable& commands);
};

}  // namespace qzr::app
