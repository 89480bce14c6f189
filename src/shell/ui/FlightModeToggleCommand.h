#pragma once

// One entry of a flight-mode choice (the top menu's pop-up and the camera group's buttons): its toggle is
// on while the camera is in its mode. Switching it on sets the GUI state key FlightMode and, in a pop-up
// choice, shows the entry's caption on the choice's button and closes the pop-up; the other entries
// follow the key silently. The entry in force cannot be switched off by a click, as in a toggle group.

#include <QPointer>
#include <QString>

#include <cstdint>
#include <string>

#include "core/state/ConfigKey.h"
#include "engine/scene/Component.h"
#include "shell/ModelSources.h"

namespace qzr::shell {

class ShowToggleGroupButton;
class UiToggle;

class FlightModeToggleCommand : public engine::Component {
public:
    enum class ToggleGroupType : std::int32_t { Undefined = -1, Orbit = 0, FreeFlight = 1, Walk = 2, Vr = 3 };

    // `toggle` lives on the component's object; `toggleGroupButton` (or none) is the pop-up choice whose
    // button shows `icon`, the entry's caption, once it is chosen. The mode is read from and written into
    // `guiState`.
    FlightModeToggleCommand(UiToggle* toggle, ToggleGroupType type, ShowToggleGroupButton* toggleGroupButton,
                            QString icon, GuiStateSource guiState);

    ToggleGroupType Type = ToggleGroupType::Undefined;
    ShowToggleGroupButton* ToggleGroupButton = nullptr;
    QString Icon;

    // The key the entry reads at start: FlightMode for Orbit, Unknown for the others, which follow the
    // next change of the mode.
    core::ConfigKey ConfigKey() const;
    // On (with its change handling) when `value` names the entry's type in any letter case, else off
    // without it.
    void SetGuiState(const std::string& value);

    // "orbit", "FreeFlight", "walk", "vr"; empty for Undefined.
    static std::string FlightModeName(ToggleGroupType type);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnValueChanged(bool on);

    QPointer<UiToggle> _toggle;
    GuiStateSource _guiState;
    std::uint64_t _toggleToken = 0;
    std::uint64_t _stateToken = 0;
    bool _listening = false;
};

}  // namespace qzr::shell
