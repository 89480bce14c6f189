/*
 * Ties the menu command for exporting objects to the DGN exporter for as long as an installation
 * object lives. Choosing the command gathers the elements, wraps them in a setting and passes them
 * on with callbacks for the file dialog, progress and messages. Services are looked up when
 * needed, so the command can be installed before they exist.
 */
#include "output/ui/DgnExportCommand.h"

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "interaction/selection/Selection.h"
#include "model/elements/MasterElementStorage.h"
#include "output/export/DgnExport.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ILoadingScreen.h"
#include "shell/MenuCommands.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::output {

namespace {

using interaction::UIID;

// The selection wins: with two objects selected, those two are exported. With nothing selected, or
// no selection installed, the whole model is taken; without a storage the set stays empty.
exporting::ElementSet ElementsToExport() {
    exporting::ElementSet elements;
    if (const interaction::Selection* selection = interaction::Selection::Installed()) {
        for (const auto& element : selection->SelectedObjectIds()) {
            elements.insert(element);
        }
    }
    if (elements.empty()) {
        if (auto* storage = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()) {
            for (const auto& element : storage->GetThreeDElementStorage().AllElementProperties()) {
                elements.insert(element.Id());
            }
        }
    }
    return elements;
}

// The callbacks capture no service but resolve it at each call, so they stay usable if a service
// comes or goes during an export.
exporting::DgnExportUserInterface ProgramInterface() {
    exporting::DgnExportUserInterface ui;
    ui.ChooseSaveFile = [](const std::string& extension,
                           std::function<void(std::optional<std::string>)> chosen) {
        auto* chooser = core::InstanceLocator::Resolve<shell::FileChooserManager>();
        if (chooser == nullptr) {
            return;
        }
        try {
            // Cancelling is passed on as an empty optional, which tells it apart from a chosen
            // path.
            chooser->Show(shell::OpenSaveEnum::Save, extension,
                          shell::FileChooserManager::StringCallback(
                              [chosen](const std::string& path) { chosen(path); }),
                          [chosen] { chosen(std::nullopt); });
        } catch (const std::exception& error) {
            // Another file dialog is open.
            core::Logger().LogWarning(error.what());
        }
    };
    ui.Progress = [](bool shown, float progress) {
        if (auto* screen = core::InstanceLocator::Resolve<shell::ILoadingScreen>()) {
            screen->SetEnabled(shown);
            // When the screen is being hidden, the progress value is ignored.
            if (shown) {
                screen->SetProgress(progress);
            }
        }
    };
    ui.ShowMessage = [](const std::string& text, const std::string& title) {
        // Logged first, so the text is kept even where no message box can be shown.
        core::Logger().LogError(text);
        if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
            boxes->ShowMessage(text, title, {});
        }
    };
    return ui;
}

}  // namespace

DgnExportCommandInstallation::DgnExportCommandInstallation() {
    shell::MenuCommands::Set(UIID::ExportObjects, [] {
        auto* exporter = core::InstanceLocator::Resolve<exporting::IDgnExporter>();
        if (exporter == nullptr) {
            return;
        }
        exporting::DgnExportSetting setting;
        setting.SetSelectedElements(ElementsToExport());
        exporter->ExportDgn(std::move(setting), ProgramInterface());
    });
}

DgnExportCommandInstallation::~DgnExportCommandInstallation() {
    shell::MenuCommands::Remove(UIID::ExportObjects);
}

// The caller has to keep the result: destroying it removes the menu command.
std::unique_ptr<DgnExportCommandInstallation> InstallDgnExportCommand() {
    return std::make_unique<DgnExportCommandInstallation>();
}

}  // namespace qzr::output
