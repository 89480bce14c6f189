/*
 * Looks up the sheet services and the file chooser in the service locator on each call, so the
 * commands get null until their owner is registered.
 */
#include "annotations/sheets/SheetSketchObjects.h"
#include "annotations/ui/IsolationPointCommands.h"
#include "core/services/InstanceLocator.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::annotations {

SheetServices IsolationPointServices() {
    const auto* sketches = core::InstanceLocator::Resolve<SheetSketchObjects>();
    return sketches != nullptr ? sketches->Services() : nullptr;
}

shell::FileChooserManager* IsolationPointFileChooser() {
    return core::InstanceLocator::Resolve<shell::FileChooserManager>();
}

}  // namespace qzr::annotations
