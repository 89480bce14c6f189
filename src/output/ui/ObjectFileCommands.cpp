/*
 * Puts two rows into the command table, one opening the export panel and one importing an OBJ
 * file, and takes them out again on destruction. Both handlers hold a raw pointer to one
 * heap-allocated state, so the rows have to go before that state does. An import passes through
 * callbacks: the file chooser yields a path, the importer turns it into a scene object and the
 * avatar controller picks that up. Services are asked for again at each stage, because one that
 * was there before may have gone meanwhile.
 */
#include "output/ui/ObjectFileCommands.h"

#include <QPointer>
#include <QWidget>

#include "core/logging/IDebugLogger.h"
#include "output/export/ExportSettings.h"
#include "output/ui/ObjectExportSettingsPanel.h"
#include "platform/ServiceGetter.h"
#include "platform/access/HttpRequestOptions.h"
#include "shared/uri/Uri.h"
#include "shell/CommandTable.h"
#include "shell/IAvatarController.h"
#include "shell/IObjectImporter.h"
#include "shell/ui/AvatarList.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::output::ui {

using platform::Found;

using interaction::UIID;

struct ObjectFileCommands::State {
    // Turns null when the window is destroyed; the export command then does nothing.
    QPointer<QWidget> Window;
    interaction::Selection* Selection = nullptr;
    ObjectFileWindow Services;
    // The panels of the whole run share one setting of each type.
    exporting::ExportSettingsMapping Settings;
};

namespace {

void ImportObject(const ObjectFileWindow& services) {
    auto* files = Found(services.FileChooser);
    if (files == nullptr || Found(services.Importer) == nullptr) {
        core::Logger().LogError("The ObjectImporter is null!");
        return;
    }
    files->Show(shell::OpenSaveEnum::Open, "obj",
                shell::FileChooserManager::PathCallback([services](platform::RequestPath path) {
                    // The importer found before the dialog opened may be gone once a path arrives,
                    // so it is looked up anew.
                    auto* importer = Found(services.Importer);
                    if (importer == nullptr) {
                        return;
                    }
                    const std::string file = path.HttpRequestOptions && path.HttpRequestOptions->Uri
                                                 ? path.HttpRequestOptions->Uri->LocalPath()
                                                 : path.Url;
                    importer->ImportFile(
                        file, false,
                        [file, avatarsNow = services.Avatars](engine::SceneObject* object) {
                            if (auto* avatars = Found(avatarsNow)) {
                                avatars->PickUpImported(object, file);
                                shell::FollowPointerWithPickup();
                            }
                        },
                        false);
                }));
}

}  // namespace

ObjectFileCommands::ObjectFileCommands(QWidget& window, interaction::Selection* selection,
                                       ObjectFileWindow services, shell::CommandTable& commands)
    : _commands(commands), _state(std::make_unique<State>()) {
    _state->Window = &window;
    _state->Selection = selection;
    _state->Services = std::move(services);
    State* state = _state.get();
    _commands.Set(UIID::ExportObjects, [state] {
        if (state->Window) {
            ObjectExportSettingsPanel::Show(state->Window, state->Settings, state->Selection,
                                            state->Services);
        }
    });
    _commands.Set(UIID::ImportObject, [state] { ImportObject(state->Services); });
}

// Runs before _state is freed, so no row is left whose handler points to a dead state.
ObjectFileCommands::~ObjectFileCommands() {
    _commands.Remove(UIID::ExportObjects);
    _commands.Remove(UIID::ImportObject);
}

}  // namespace qzr::output::ui
