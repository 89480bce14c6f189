/*
 * Links the highlighter's selection event to the menu. The constructor gives the menu a count
 * function and the address of `_changed`; each selection event then raises `_changed`, and the
 * count is asked of the viewer at every call instead of being stored.
 */
#include "pid/ui/SheetSelectionCount.h"

#include "pid/controller/SorviPidController.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "shell/ui/MenuItems.h"

namespace qzr::pid {

// `_changed` is declared before `_token`, so it already exists when the handler subscribed here
// can first raise it.
SheetSelectionCountInstallation::SheetSelectionCountInstallation(std::function<SorviPidController*()> viewer)
    : _token(SorviPidElementHighlighter::OnSelectionChanged().Subscribe(
          [this](const SorviPidSelectionChangedEventArgs&) { _changed.Invoke(); })) {
    shell::SelectionInteractablePidSetter::SetSheetSelection(
        [viewer = std::move(viewer)] {
            const SorviPidController* sheets = viewer ? viewer() : nullptr;
            return sheets != nullptr ? static_cast<int>(sheets->SelectedElements().size()) : 0;
        },
        &_changed);
}

SheetSelectionCountInstallation::~SheetSelectionCountInstallation() {
    // The menu was given a pointer to the member `_changed`, so it is taken back before that
    // member is destroyed.
    shell::SelectionInteractablePidSetter::SetSheetSelection(nullptr, nullptr);
    SorviPidElementHighlighter::OnSelectionChanged().Unsubscribe(_token);
}

std::unique_ptr<SheetSelectionCountInstallation> InstallSheetSelectionCount(
    std::function<SorviPidController*()> viewer) {
    return std::make_unique<SheetSelectionCountInstallation>(std::move(viewer));
}

}  // namespace qzr::pid
