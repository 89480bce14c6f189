#pragma once

// Show-only of the selection: hides every element of the 3D scene but the selected ones and later
// restores exactly what it changed (elements shown and hidden by it, nothing else). The GUI state keys
// ShowOnly and ShowOnlyButtonDisabled mirror it for the menu.

#include <vector>

#include "core/messages/Event.h"
#include "core/state/ConfigKey.h"
#include "engine/scene/Component.h"
#include "interaction/selection/Selection.h"
#include "model/ids/ElementIdentifier.h"
#include "shell/ModelSources.h"

namespace qzr::shell {

class ShowOnly final : public engine::Component {
public:
    // Shows only what is selected in `selection`, the 3D view's (none: nothing is selected), of the
    // elements of `elements`; the menu's keys are set in `guiState`.
    ShowOnly(interaction::Selection* selection, GuiStateSource guiState, ElementsSource elements);
    ~ShowOnly() override;

    bool Active() const { return _active; }
    void Run();
    void Reset();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void UpdateButtonState() const;
    void SetKey(core::ConfigKey key, bool value) const;
    const interaction::SelectedObjectSet& Selected() const;

    bool _active = false;
    std::vector<model::elements::ElementIdentifier> _hidden;
    std::vector<model::elements::ElementIdentifier> _shown;
    interaction::SelectionHandle _selected;
    GuiStateSource _guiState;
    ElementsSource _elements;
    interaction::SelectionSubscription _selection;
    bool _listening = false;
};

}  // namespace qzr::shell
