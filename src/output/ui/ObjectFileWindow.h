#pragma once

// What the menu's object file commands and the export panel work with: the window's dialogs and boxes and
// the open model's exporters and objects, each asked when a command runs (null while it is not there: the
// command then says so, or does nothing).

#include <functional>
#include <unordered_set>

#include "model/ids/ElementIdentifier.h"

namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::output::exporting {
class IDgnExporter;
class ObjectImporterAndExporter;
}  // namespace qzr::output::exporting
namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::shell {
class FileChooserManager;
class IAvatarController;
class ILoadingScreen;
class IObjectImporter;
}  // namespace qzr::shell

namespace qzr::output::ui {

struct ObjectFileWindow {
    std::function<platform::IMessageBoxService*()> Boxes;
    std::function<shell::FileChooserManager*()> FileChooser;
    std::function<shell::ILoadingScreen*()> Loading;
    // The exports of the open model, and its import of OBJ objects.
    std::function<exporting::ObjectImporterAndExporter*()> Objects;
    std::function<exporting::IDgnExporter*()> Dgn;
    std::function<shell::IObjectImporter*()> Importer;
    // Places an imported object as a custom avatar.
    std::function<shell::IAvatarController*()> Avatars;
    // The model's elements, and those the clipping hides now (none: nothing is hidden).
    std::function<model::elements::MasterElementStorage*()> Elements;
    std::function<std::unordered_set<model::elements::ElementIdentifier>()> ClippedObjects;
};

}  // namespace qzr::output::ui
