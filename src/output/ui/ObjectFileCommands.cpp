#include "output/ui/ObjectFileCommands.h"

#include <QPointer>
#include <QWidget>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "output/export/ExportSettings.h"
#include "output/ui/ObjectExportSettingsPanel.h"
#include "platform/access/HttpRequestOptions.h"
#include "shared/uri/Uri.h"
#include "shell/IAvatarController.h"
#include "shell/IObjectImporter.h"
#include "shell/MenuCommands.h"
#include "shell/ui/AvatarList.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::output::ui {

using interaction::UIID;

struct ObjectFileCommands::State {
    QPointer<QWidget> Window;
    interaction::Selection* Selection = nullptr;
    // The panels of the whole run share one setting of each type.
    exporting::ExportSettingsMapping Settings;
};

namespace {

void ImportObject() {
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    if (files == nullptr || core::InstanceLocator::Resolve<shell::IObjectImporter>() == nullptr) {
        core::Logger().LogError("The ObjectImporter is null!");
        return;
    }
    files->Show(shell::OpenSaveEnum::Open, "obj",
                shell::FileChooserManager::PathCallback([](platform::RequestPath path) {
                    auto* importer = core::InstanceLocator::Resolve<shell::IObjectImporter>();
                    if (importer == nullptr) {
                        return;
                    }
                    const std::string file = path.HttpRequestOptions && path.HttpRequestOptions->Uri
                                                 ? path.HttpRequestOptions->Uri->LocalPath()
                                                 : path.Url;
                    importer->ImportFile(
                        file, false,
                        [file](engine::SceneObject* object) {
                            if (auto* avatars = core::InstanceLocator::Resolve<shell::IAvatarController>()) {
                                avatars->PickUpImported(object, file);
                                shell::FollowPointerWithPickup();
                            }
                        },
                        false);
                }));
}

}  // namespace

ObjectFileCommands::ObjectFileCommands(QWidget& window, interaction::Selection* selection)
    : _state(std::make_unique<State>()) {
    _state->Window = &window;
    _state->Selection = selection;
    State* state = _state.get();
    shell::MenuCommands::Set(UIID::ExportObjects, [state] {
        if (state->Window) {
            ObjectExportSettingsPanel::Show(state->Window, state->Settings, state->Selection);
        }
    });
    shell::MenuCommands::Set(UIID::ImportObject, [] { ImportObject(); });
}

ObjectFileCommands::~ObjectFileCommands() {
    shell::MenuCommands::Remove(UIID::ExportObjects);
    shell::MenuCommands::Remove(UIID::ImportObject);
}

std::unique_ptr<ObjectFileCommands> InstallObjectFileCommands(QWidget& window,
                                                              interaction::Selection* selection) {
    return std::make_unique<ObjectFileCommands>(window, selection);
}

}  // namespace qzr::output::ui
