#include "pid/ui/SheetLabelAttributes.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

#include "attributes/ui/DragConfigManager.h"
#include "interaction/input/UiIds.h"
#include "pid/annotate/AutomaticLabeling.h"
#include "shell/MenuCommands.h"

namespace qzr::pid {

namespace {

attributes::AttributeListEditor* ShowSheetLabelAttributes(QWidget* parent) {
    using Labelling = annotate::SorviPidAutomaticLabelingController;
    attributes::AttributeListEditor::Handler handler;
    handler.Fill = [](attributes::AttributeListEditor& editor) {
        Labelling& labelling = Labelling::Instance();
        editor.SelectedKeys()->Initialise(labelling.SelectedAttributes());
        editor.AvailableKeys()->Initialise(labelling.AvailableAttributes());
    };
    handler.Apply = [](const std::vector<std::string>& chosen) {
        Labelling::Instance().SetSelectedAttributes(chosen);
    };
    handler.Reset = [fill = handler.Fill](attributes::AttributeListEditor& editor) {
        Labelling::Instance().SetSelectedAttributes({});
        fill(editor);
    };
    auto* editor =
        new attributes::AttributeListEditor("Resources/Prefabs/UI/AutoLabelAttributes/",
                                            "TXT_AutomaticLabelingAttributes", std::move(handler), parent);
    editor->setObjectName("SheetLabelAttributes");
    editor->open();
    return editor;
}

}  // namespace

void InstallSheetLabelAttributes(QWidget& window) {
    shell::MenuCommands::Set(interaction::UIID::ConfigureSorviPidAutoLabelingAttributes,
                             [parent = QPointer<QWidget>(&window)] { ShowSheetLabelAttributes(parent); });
}

void UninstallSheetLabelAttributes() {
    shell::MenuCommands::Remove(interaction::UIID::ConfigureSorviPidAutoLabelingAttributes);
}

}  // namespace qzr::pid
