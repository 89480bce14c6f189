/*
 * Collects what to export, in which file type and with which options, and starts the matching
 * exporter. The panel works on one current setting, which the dropdown switches; Save writes the
 * elements and the toggles of the chosen type into it, closes the panel and passes it to
 * StartExport. Exports go on after the panel has closed, with file dialogs of their own, so their
 * callbacks carry copies and look services up again through the window's getters. FBX can be
 * chosen, but ends in a notice.
 */
#include "output/ui/ObjectExportSettingsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>
#include <memory>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "interaction/selection/Selection.h"
#include "model/elements/MasterElementStorage.h"
#include "output/export/DgnExport.h"
#include "output/export/ObjectImporterAndExporter.h"
#include "platform/ServiceGetter.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ILoadingScreen.h"
#include "shell/Texts.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::output::ui {

using platform::Found;

using exporting::ExportFileType;

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The group must already have a layout, as those made by Group do; the toggle is added to it
// without a check.
QCheckBox* Toggle(QWidget* group, const char* name, const char* text) {
    auto* toggle = new QCheckBox(QString::fromUtf8(text), group);
    toggle->setObjectName(name);
    group->layout()->addWidget(toggle);
    return toggle;
}

QWidget* Group(QWidget* parent, const char* name) {
    auto* group = new QWidget(parent);
    group->setObjectName(name);
    auto* layout = new QVBoxLayout(group);
    // Without its own margins a group lines up with the controls around it in the panel's layout.
    layout->setContentsMargins(0, 0, 0, 0);
    return group;
}

// The log entry is written in any case, so the error leaves a trace even when no message box
// service is there.
void ShowError(const std::string& text, const ObjectFileWindow& window) {
    core::Logger().LogError(text);
    if (platform::IMessageBoxService* boxes = Found(window.Boxes)) {
        boxes->ShowError(text);
    }
}

// Both services are checked before the dialog opens, as the exporter is needed right away for the
// suggested file name. The export itself starts in the dialog's callback, and a missing service
// ends in an error message.
void ExportObj(const exporting::ObjExportSetting& setting, const ObjectFileWindow& window) {
    auto* exporter = Found(window.Objects);
    auto* files = Found(window.FileChooser);
    if (exporter == nullptr || files == nullptr) {
        ShowError("The OBJ export is not available: no model is loaded", window);
        return;
    }
    // The callback may run after the panel, and with it a setting the panel owns, has been
    // deleted. It therefore captures a copy, not the reference.
    const exporting::ObjExportSetting copy = setting;
    files->Show(
        shell::OpenSaveEnum::Save, "obj",
        shell::FileChooserManager::PathCallback([copy, objects = window.Objects](platform::RequestPath path) {
            // The exporter may have gone with its model while the dialog was open. A browser client in
            // control receives the files as downloads.
            if (auto* current = Found(objects)) {
                current->ExportObjects(path, copy);
            }
        }),
        {}, exporter->SuggestedFileName(setting.SelectedElements()), false);
}

// The program's dialogs, loading screen and boxes for the DGN export.
exporting::DgnExportUserInterface DgnInterface(const ObjectFileWindow& window) {
    exporting::DgnExportUserInterface ui;
    // The temporary files written for a browser client in control, until their export ends.
    auto forClients = std::make_shared<shell::ClientSaveTargets>(window.FileChooser);
    // Shares the save targets with Finished below, so the path chosen here can be ended there.
    // Both callbacks hold them, and they live as long as either callback does.
    ui.ChooseSaveFile = [forClients](const std::string& extension,
                                     std::function<void(std::optional<std::string>)> chosen) {
        forClients->Choose(extension, std::move(chosen), std::string("Export"));
    };
    // Reports the end of an export with its path, whether or not the file was written, so that the
    // targets kept for it can be settled.
    ui.Finished = [forClients](const std::string& path, bool written) { forClients->Ended(path, written); };
    // The screen is looked up on each call, so one that has gone in the meantime is skipped. The
    // progress value counts only while the screen is shown; a call with shown false just switches
    // it off.
    ui.Progress = [loading = window.Loading](bool shown, float progress) {
        if (auto* screen = Found(loading)) {
            screen->SetEnabled(shown);
            if (shown) {
                screen->SetProgress(progress);
            }
        }
    };
    // Logged before the box is looked up, so the text is kept even if no box can show it.
    ui.ShowMessage = [boxes = window.Boxes](const std::string& text, const std::string& title) {
        core::Logger().Log(text);
        if (platform::IMessageBoxService* box = Found(boxes)) {
            box->ShowMessage(text, title, {});
        }
    };
    return ui;
}

void ExportDgn(const exporting::DgnExportSetting& setting, const ObjectFileWindow& window) {
    auto* dgn = Found(window.Dgn);
    if (dgn == nullptr) {
        ShowError("The DGN export is not available", window);
        return;
    }
    dgn->ExportDgn(setting, DgnInterface(window));
}

}  // namespace

// The casts rely on FileType() alone: a setting has to report the type that belongs to its own
// class, or the exporter would read a foreign object. A new file type needs its case here as well
// as in OnSave.
void StartExport(exporting::IExportSetting& setting, const ObjectFileWindow& window) {
    switch (setting.FileType()) {
        case ExportFileType::Obj:
            ExportObj(static_cast<const exporting::ObjExportSetting&>(setting), window);
            break;
        case ExportFileType::Fbx:
            // No exporter is asked for FBX; the user gets a notice and the export ends here.
            if (platform::IMessageBoxService* boxes = Found(window.Boxes)) {
                platform::MessageBoxRequest request;
                request.text =
                    "Fbx export is no supported on this platform. Export process will not be continued.";
                request.title = "Info";
                request.preselected = platform::MessageBoxResult::Yes;
                request.cancelButton = platform::MessageBoxResult::Ok;
                boxes->Show(std::move(request));
            }
            break;
        case ExportFileType::Dgn:
            ExportDgn(static_cast<const exporting::DgnExportSetting&>(setting), window);
            break;
    }
}

// The order is also the order of the dropdown's rows: row 0 is OBJ, row 1 FBX and row 2 DGN.
// OnValueChanged turns a row back into a type through this list, so both must use it.
const std::vector<ExportFileType>& ObjectExportSettingsPanel::ExportFileTypes() {
    static const std::vector<ExportFileType> types{ExportFileType::Obj, ExportFileType::Fbx,
                                                   ExportFileType::Dgn};
    return types;
}

// The settings are held by reference and must outlive the panel. The selection may be null, which
// counts as nothing selected. Until the user changes the file type, the panel works on an OBJ
// setting of its own and not on the entry in the mapping.
ObjectExportSettingsPanel::ObjectExportSettingsPanel(QWidget* parent,
                                                     exporting::ExportSettingsMapping& settings,
                                                     interaction::Selection* selection,
                                                     ObjectFileWindow window)
    : QDialog(parent),
      _settings(settings),
      _selection(selection),
      _window(std::move(window)),
      _ownSetting(std::make_shared<exporting::ObjExportSetting>()),
      _currentSetting(_ownSetting.get()) {
    setObjectName("ObjectExportSettings");
    setWindowTitle(tr("Export objects"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* typeRow = new QHBoxLayout();
    auto* typeLabel = new QLabel(tr("File type"), this);
    Dropdown = new QComboBox(this);
    Dropdown->setObjectName("Dropdown");
    typeLabel->setBuddy(Dropdown);
    for (const ExportFileType type : ExportFileTypes()) {
        Dropdown->addItem(Q(exporting::ExportUtilities::Name(type)));
    }
    typeRow->addWidget(typeLabel);
    typeRow->addWidget(Dropdown, 1);
    layout->addLayout(typeRow);

    ObjExportSettingsContent = Group(this, "ObjExportSettingsContent");
    ObjSwapYzToggle = Toggle(ObjExportSettingsContent, "ObjSwapYzToggle", "Swap the height axis (Y and Z)");
    ObjIncludeModelOffsetToggle =
        Toggle(ObjExportSettingsContent, "ObjIncludeModelOffsetToggle", "Plant coordinates (model offset)");
    FbxExportSettingsContent = Group(this, "FbxExportSettingsContent");
    FbxSwapYzToggle = Toggle(FbxExportSettingsContent, "FbxSwapYzToggle", "Swap the height axis (Y and Z)");
    FbxIncludeAttributesToggle = Toggle(FbxExportSettingsContent, "FbxIncludeAttributesToggle", "Attributes");
    FbxIncludeModelOffsetToggle =
        Toggle(FbxExportSettingsContent, "FbxIncludeModelOffsetToggle", "Plant coordinates (model offset)");
    DgnExportSettingsContent = Group(this, "DgnExportSettingsContent");
    DgnIncludeAttributesToggle =
        Toggle(DgnExportSettingsContent, "DgnIncludeAttributesToggle", "Attribute files (.drv, .dri)");
    DgnIncludeModelOffsetToggle =
        Toggle(DgnExportSettingsContent, "DgnIncludeModelOffsetToggle", "Plant coordinates (model offset)");
    for (QWidget* group : {ObjExportSettingsContent, FbxExportSettingsContent, DgnExportSettingsContent}) {
        layout->addWidget(group);
    }
    // Leaves the OBJ group visible, which matches row 0 of the dropdown and the panel's own OBJ
    // setting.
    FbxExportSettingsContent->hide();
    DgnExportSettingsContent->hide();
    WholePlantToggle = new QCheckBox(tr("The whole plant, not only the selected objects"), this);
    WholePlantToggle->setObjectName("WholePlantToggle");
    layout->addWidget(WholePlantToggle);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    SaveButton = new QPushButton(tr("Save"), this);
    SaveButton->setObjectName("SaveButton");
    SaveButton->setDefault(true);
    CancelButton = new QPushButton(tr("Cancel"), this);
    CancelButton->setObjectName("CancelButton");
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    // Connected after the dropdown has been filled. Adding the first item makes row 0 current and
    // would otherwise call OnValueChanged, replacing the panel's own setting with the mapping's.
    connect(Dropdown, &QComboBox::currentIndexChanged, this, [this](int index) { OnValueChanged(index); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { OnCancelClicked(); });
}

// The panel deletes itself when closed, so the caller does not own the returned pointer and must
// not use it after that.
ObjectExportSettingsPanel* ObjectExportSettingsPanel::Show(QWidget* parent,
                                                           exporting::ExportSettingsMapping& settings,
                                                           interaction::Selection* selection,
                                                           ObjectFileWindow window) {
    auto* panel = new ObjectExportSettingsPanel(parent, settings, selection, std::move(window));
    panel->show();
    panel->raise();
    panel->activateWindow();
    return panel;
}

// A combo box reports -1 when no row is current; such an index leaves the setting and the visible
// group as they are. Index 2 selects the DGN setting of the mapping.
void ObjectExportSettingsPanel::OnValueChanged(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= ExportFileTypes().size()) {
        return;
    }
    // Points into the mapping, so the entry has to stay in place until the export has been
    // started. Going back to OBJ also ends here, not at the panel's own setting.
    _currentSetting = &_settings[ExportFileTypes()[static_cast<std::size_t>(index)]];
    UpdateUI(_currentSetting);
}

// Changes visibility alone: the toggles are not loaded from the setting and keep what the user
// ticked in each group.
void ObjectExportSettingsPanel::UpdateUI(const exporting::IExportSetting* setting) {
    if (setting == nullptr) {
        return;
    }
    ObjExportSettingsContent->setVisible(setting->FileType() == ExportFileType::Obj);
    FbxExportSettingsContent->setVisible(setting->FileType() == ExportFileType::Fbx);
    DgnExportSettingsContent->setVisible(setting->FileType() == ExportFileType::Dgn);
}

// Returns an empty set when nothing qualifies, which OnSave treats as an error. Of five selected
// objects, with one disabled, one clipped and one that is not a 3D element, two remain.
exporting::ElementSet ObjectExportSettingsPanel::GetSelectedElements() const {
    exporting::ElementSet elements;
    auto* registry = Found(_window.Elements);
    const auto clipped = _window.ClippedObjects ? _window.ClippedObjects()
                                                : std::unordered_set<model::elements::ElementIdentifier>{};
    // Without a registry there is nothing to ask about enabling, so objects count as enabled and
    // just the clipped ones are left out.
    const auto usable = [&](const model::elements::ElementIdentifier& id) {
        return (registry == nullptr || registry->GetEnabled(id)) && !clipped.contains(id);
    };
    // The whole plant is read from the registry, so without one the result is empty. The selection
    // is not looked at in this case.
    if (WholePlantToggle->isChecked()) {
        if (registry != nullptr) {
            for (const auto& element : registry->GetThreeDElementStorage().AllElementProperties()) {
                if (usable(element.Id())) {
                    elements.insert(element.Id());
                }
            }
        }
        return elements;
    }
    if (_selection != nullptr) {
        for (const auto& id : _selection->SelectedObjects()) {
            // Elements can also be selected from other sources; those are dropped here, since the
            // whole-plant branch likewise takes elements from the 3D storage.
            if (id.Source == model::elements::ElementSource::ThreeD && usable(id)) {
                elements.insert(id);
            }
        }
    }
    return elements;
}

// Nothing is stored before the elements are known. If there are none, the panel stays open after
// the message, so the user can select objects or tick the whole plant and save again.
void ObjectExportSettingsPanel::OnSave() {
    exporting::ElementSet elements = GetSelectedElements();
    if (elements.empty()) {
        ShowError(shell::Localize("ControllerScripts/ObjectImporterAndExporter/TXT_SelectAtleastOneObject"),
                  _window);
        return;
    }
    // Replaces the element set of the current setting. When that is an entry of the mapping, the
    // new set and the options below remain there after the panel has closed.
    _currentSetting->SetSelectedElements(std::move(elements));
    // The toggles of the chosen type are read here, while the panel still exists; what was ticked
    // in the other groups has no effect.
    switch (_currentSetting->FileType()) {
        case ExportFileType::Obj: {
            auto& obj = static_cast<exporting::ObjExportSetting&>(*_currentSetting);
            obj.SwapYZ = ObjSwapYzToggle->isChecked();
            obj.SetIncludeModelOffset(ObjIncludeModelOffsetToggle->isChecked());
            break;
        }
        case ExportFileType::Fbx: {
            auto& fbx = static_cast<exporting::FbxExportSetting&>(*_currentSetting);
            fbx.SwapYZ = FbxSwapYzToggle->isChecked();
            fbx.IncludeAttributes = FbxIncludeAttributesToggle->isChecked();
            fbx.SetIncludeModelOffset(FbxIncludeModelOffsetToggle->isChecked());
            break;
        }
        case ExportFileType::Dgn: {
            auto& dgn = static_cast<exporting::DgnExportSetting&>(*_currentSetting);
            dgn.IncludeAttributes = DgnIncludeAttributesToggle->isChecked();
            dgn.SetIncludeModelOffset(DgnIncludeModelOffsetToggle->isChecked());
            break;
        }
    }
    // The exporters open their own dialogs once the panel is gone (it is deleted later, so the setting
    // it owns lives through this call; the exporters copy it).
    exporting::IExportSetting& setting = *_currentSetting;
    close();
    StartExport(setting, _window);
}

// Leaves the settings untouched, because toggles and elements are written to them in OnSave.
void ObjectExportSettingsPanel::OnCancelClicked() {
    close();
}

}  // namespace qzr::output::ui
