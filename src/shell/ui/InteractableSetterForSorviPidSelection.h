#pragma once

#include <cstdint>

#include "engine/scene/Component.h"
#include "shell/ui/MenuItems.h"

namespace qzr::shell {

// Keeps its menu element usable only while the current P&ID sheet has a selection. It reads the sheet
// selection the P&ID viewer reports (SelectionInteractablePidSetter::SetSheetSelection); without a sheet
// there is nothing selected. A selection that comes or goes is applied on the next frame; every change of
// the GUI state applies it at once, like the other setters that follow the state.
class InteractableSetterForSorviPidSelection : public engine::Component, public IInteractableSetter {
public:
    bool InteractableState() const override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    virtual void OnGuiStateChanged();

private:
    void Apply();

    mutable bool _selectionChanged = false;
    mutable bool _hasCurrentSelection = false;
    std::uint64_t _token = 0;
    bool _listening = false;
};

}  // namespace qzr::shell
