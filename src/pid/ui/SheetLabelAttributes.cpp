/*
 * Serves the command that opens the attribute list editor for the sheets' automatic labels. The
 * labelling controller is looked up when the command runs and wrapped in three functions, through
 * which the editor reads the available and chosen attributes and writes the choice back.
 */
#include "pid/ui/SheetLabelAttributes.h"

#include <string>
#include <utility>
#include <vector>

#include "attributes/ui/DragConfigManager.h"
#include "interaction/input/UiIds.h"
#include "pid/annotate/AutomaticLabeling.h"
#include "shell/CommandTable.h"

namespace qzr::pid {

namespace {

using Labelling = annotate::SorviPidAutomaticLabelingController;

// The functions hold `labels` by reference, so it must live as long as an editor may call them.
void ShowSheetLabelAttributes(attributes::DragConfigManager& editors, Labelling& labels) {
    attributes::AutomaticLabelingAttributesHandler labelling;
    labelling.AvailableAttributes = [&labels] { return labels.AvailableAttributes(); };
    labelling.SelectedAttributes = [&labels] { return labels.SelectedAttributes(); };
    labelling.SetSelectedAttributes = [&labels](const std::vector<std::string>& chosen) {
        labels.SetSelectedAttributes(chosen);
    };
    editors.ShowAutoLabelingAttributes(attributes::AttributeSource::SorviPid, labelling);
}

}  // namespace

void InstallSheetLabelAttributes(shell::CommandTable& commands, attributes::DragConfigManager& editors,
                                 std::function<Labelling*()> labels) {
    // The row keeps a reference to `editors`, which must therefore stay alive until the row is
    // withdrawn.
    commands.Set(interaction::UIID::ConfigureSorviPidAutoLabelingAttributes,
                 [&editors, labels = std::move(labels)] {
                     if (Labelling* open = labels ? labels() : nullptr) {
                         ShowSheetLabelAttributes(editors, *open);
                     }
                 });
}

void UninstallSheetLabelAttributes(shell::CommandTable& commands) {
    commands.Remove(interaction::UIID::ConfigureSorviPidAutoLabelingAttributes);
}

}  // namespace qzr::pid
