/*
 * Enables or disables tool bar widgets from the definition's permissions and the number of
 * selected rows.
 */
#include "output/ui/ReportMenuEnabler.h"

#include "output/reports/IReportAttributeConfig.h"
#include "output/reports/ReportDefinition.h"

namespace qzr::output {

namespace {

// A QPointer becomes null when its widget is destroyed, so a button that was not set or is gone is
// skipped.
void SetInteractable(const QPointer<QWidget>& control, bool interactable) {
    if (control != nullptr) {
        control->setEnabled(interactable);
    }
}

}  // namespace

void ReportMenuEnabler::EnableButtons(const IReportAttributeConfig* config, std::int32_t selectedRowsCount) {
    // Without a config or a definition, saving, filtering and customising all count as allowed.
    const ReportDefinition* definition = config != nullptr ? config->Definition().get() : nullptr;
    SetInteractable(SaveButtonEnabler, definition == nullptr || definition->SavingAllowed);
    SetInteractable(QuickFilterEnabler, definition == nullptr || definition->FilteringAllowed);
    SetInteractable(CustomiseButtonEnabler, definition == nullptr || definition->CustomisingAllowed);
    SetInteractable(ReloadButtonEnabler, true);
    SetInteractable(SelectButtonEnabler, selectedRowsCount > 0);
    SetInteractable(ViewInModelButtonEnabler, selectedRowsCount > 0);
}

}  // namespace qzr::output
