#pragma once

// What the menu's clipping controls reach beyond their widgets, handed in by the shell's installer.

#include "shell/ModelSources.h"

namespace qzr::interaction::clipping {
class ClippingController;
}
namespace qzr::platform {
class IMessageBoxService;
}

namespace qzr::shell {

struct ClippingControlServices {
    // The clipping of the run, whose modes the controls apply and whose managers of the loaded model they
    // set (none: the controls change nothing).
    interaction::clipping::ClippingController* Clipping = nullptr;
    // The GUI state store and the message bus of the open model (none while no model is open).
    GuiStateSource GuiState;
    MessagesSource Messages;
    // Where the controls tell what they cannot do (kept for the run; none: nothing is told).
    platform::IMessageBoxService* Boxes = nullptr;
};

}  // namespace qzr::shell
