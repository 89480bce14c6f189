#pragma once

// The one view mode of the user interface: the features announce on the message bus that they enter or
// leave their mode (a sheet, a document, sketching, ...), and this turns the announcements into the GUI
// state value Mode, which the mode-driven menus follow. Leaving a mode returns to the 3D viewer, never to
// the mode before; leaving a mode that is not the active one changes nothing.

#include "core/messages/MessageManager.h"
#include "core/state/ModeType.h"
#include "engine/scene/Component.h"
#include "shell/ModelSources.h"

namespace qzr::shell {

class ModeSetter final : public engine::Component {
public:
    // Follows the bus of `messages` and writes the mode into `guiState`, each the open model's.
    ModeSetter(MessagesSource messages, GuiStateSource guiState);
    ~ModeSetter() override;

    core::ModeType ActiveMode() const { return _activeMode; }
    void SetActiveMode(core::ModeType mode);
    // Makes `mode` active when it is not; the menu's own mode buttons call this.
    void SwitchMode(core::ModeType mode);
    void OnModeChange(bool newState, core::ModeType menu);
    void UpdateGuiState() const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Listens to the bus of the loaded package; a new package brings a new bus.
    void FollowBus();

    MessagesSource _messages;
    GuiStateSource _guiState;
    core::ModeType _activeMode = core::ModeType::Undefined;
    core::MessageManager* _bus = nullptr;
    bool _storePublished = false;
};

}  // namespace qzr::shell
