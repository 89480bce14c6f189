#include "pid/ui/SheetLabelAttributes.h"

#include <string>
#include <utility>
#include <vector>

#include "attributes/ui/DragConfigManager.h"
#include "core/services/InstanceLocator.h"
#include "interaction/input/UiIds.h"
#include "pid/annotate/AutomaticLabeling.h"
#include "shell/CommandTable.h"

namespace qzr::pid {

namespace {

void ShowSheetLabelAttributes() {
    using Labelling = annotate::SorviPidAutomaticLabelingController;
    auto* editors = core::InstanceLocator::Resolve<attributes::DragConfigManager>();
    if (editors == nullptr) {
        return;
    }
    attributes::AutomaticLabelingAttributesHandler labelling;
    labelling.AvailableAttributes = [] { return Labelling::Instance().AvailableAttributes(); };
    labelling.SelectedAttributes = [] { return Labelling::Instance().SelectedAttributes(); };
    labelling.SetSelectedAttributes = [](const std::vector<std::string>& chosen) {
        Labelling::Instance().SetSelectedAttributes(chosen);
    };
    editors->ShowAutoLabelingAttributes(attributes::AttributeSource::SorviPid, labelling);
}

}  // namespace

void InstallSheetLabelAttributes(shell::CommandTable& commands) {
    commands.Set(interaction::UIID::ConfigureSorviPidAutoLabelingAttributes,
                 [] { ShowSheetLabelAttributes(); });
}

void UninstallSheetLabelAttributes(shell::CommandTable& commands) {
    commands.Remove(interaction::UIID::ConfigureSorviPidAutoLabelingAttributes);
}

}  // namespace qzr::pid
