#include "pid/ui/SheetSelectionCount.h"

#include "core/services/InstanceLocator.h"
#include "pid/controller/SorviPidController.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "shell/ui/MenuItems.h"

namespace qzr::pid {

SheetSelectionCountInstallation::SheetSelectionCountInstallation()
    : _token(SorviPidElementHighlighter::OnSelectionChanged().Subscribe(
          [this](const SorviPidSelectionChangedEventArgs&) { _changed.Invoke(); })) {
    shell::SelectionInteractablePidSetter::SetSheetSelection(
        [] {
            const SorviPidController* sheets = core::InstanceLocator::Resolve<SorviPidController>();
            return sheets != nullptr ? static_cast<int>(sheets->SelectedElements().size()) : 0;
        },
        &_changed);
}

SheetSelectionCountInstallation::~SheetSelectionCountInstallation() {
    shell::SelectionInteractablePidSetter::SetSheetSelection(nullptr, nullptr);
    SorviPidElementHighlighter::OnSelectionChanged().Unsubscribe(_token);
}

std::unique_ptr<SheetSelectionCountInstallation> InstallSheetSelectionCount() {
    return std::make_unique<SheetSelectionCountInstallation>();
}

}  // namespace qzr::pid
