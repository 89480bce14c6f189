#pragma once

// What the P&ID viewer's controllers reach of the rest of the program, handed to each by the P&ID
// installer when it makes them: the core services of the running model, the user object tree, and the
// window's message boxes. The window registers its boxes on its own time, often after the model has
// opened, so they are asked for each time one is shown (none while there is no window); its localised
// terms the same way.

#include <functional>
#include <string>

#include "platform/access/IStatusBar.h"

namespace qzr::attributes {
class IThreeDTabSwitcher;
}
namespace qzr::core {
class ExecutionController;
class GuiStateHandler;
class MessageManager;
}  // namespace qzr::core
namespace qzr::platform {
class IMessageBoxService;
}  // namespace qzr::platform
namespace qzr::trees {
class TreeManager;
}

namespace qzr::pid {

class ISheetGestureSource;
class ISorviPidMessageBoxes;

struct ViewerServices {
    core::MessageManager* Messages = nullptr;
    core::GuiStateHandler* GuiState = nullptr;
    core::ExecutionController* Executor = nullptr;
    trees::TreeManager* Tree = nullptr;
    // The 3D view's gesture, which pans and zooms the sheets and PDFs too (none outside the program).
    const ISheetGestureSource* Gestures = nullptr;
    // The window's boxes of the viewer (errors, Yes/No questions, a line of text) and its plain ones.
    std::function<ISorviPidMessageBoxes*()> SheetBoxes;
    std::function<platform::IMessageBoxService*()> MessageBoxes;
    // The window's switch to the 3D view's tab.
    std::function<attributes::IThreeDTabSwitcher*()> ThreeDTab;
    // The window's localisation of terms.
    std::function<const platform::ITermLocalizer*()> Terms;

    ISorviPidMessageBoxes* Boxes() const { return SheetBoxes ? SheetBoxes() : nullptr; }
    platform::IMessageBoxService* Messagebox() const { return MessageBoxes ? MessageBoxes() : nullptr; }
    // The text of a term in the current language; the term itself while there is no localisation.
    std::string LocalizeTerm(const std::string& term) const {
        const platform::ITermLocalizer* localizer = Terms ? Terms() : nullptr;
        return localizer != nullptr ? localizer->Localize(term) : term;
    }
};

}  // namespace qzr::pid
