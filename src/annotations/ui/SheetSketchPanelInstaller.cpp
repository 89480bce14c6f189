/*
 * Builds the scene object that carries the sheet menu's sketch group and connects it to the
 * widgets already laid out in the window. One set of service lambdas is filled first and then
 * given both to the panel and to the layer widgets. Each lambda asks the instance locator anew on
 * every call, so an instance registered or replaced after the installation is found as well.
 */
#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>

#include "annotations/sheets/SheetSketchObjects.h"
#include "annotations/ui/PIDSketchUiController.h"
#include "annotations/ui/SheetSketchPanel.h"
#include "core/jobs/ExecutionController.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/controller/SorviPidController.h"
#include "pid/sketch/SketchConfiguration.h"
#include "shell/ui/ColorFromObjectPicker.h"
#include "shell/ui/ColorPickerManager.h"

namespace qzr::annotations {

// The widgets are looked up by type and object name together; findChild gives null when the window
// has no such child, and that null is what the component receives.
engine::Ref<SheetSketchPanel> InstallSheetSketchPanel(QWidget& window, shell::CommandTable& commands) {
    // What comes with the model (its paths, sketch objects, bus, viewer and sketches) is asked for when used.
    SheetSketchPanelServices services;
    services.Paths = [] { return core::InstanceLocator::Resolve<model::ModelFilePathProvider>(); };
    services.Sketches = [] { return core::InstanceLocator::Resolve<SheetSketchObjects>(); };
    services.Messages = [] { return core::InstanceLocator::Resolve<core::MessageManager>(); };
    services.Viewer = [] { return core::InstanceLocator::Resolve<pid::SorviPidController>(); };
    services.SketchConfigurations = [] {
        return core::InstanceLocator::Resolve<pid::sketch::SorviPidSketchController>();
    };
    services.Jobs = [] { return core::InstanceLocator::Resolve<core::ExecutionController>(); };
    services.Colours.Pickers = [] { return core::InstanceLocator::Resolve<shell::ColorPickerManager>(); };
    services.Colours.Pipette = [] { return core::InstanceLocator::Resolve<shell::ColorFromObjectPicker>(); };
    engine::SceneObject* sketch = engine::SceneObject::Create("SheetSketchPanel");
    // The services are passed without being moved from, because AddLayerWidgets reads the same set
    // below.
    engine::Ref<SheetSketchPanel> panel = sketch->AddComponent<SheetSketchPanel>(
        services, commands, window.findChild<QListWidget*>("SorviPidLayerList"),
        window.findChild<QLineEdit*>("SorviPidLayerName"),
        window.findChild<QListWidget*>("SorviPidSymbolCatalogue"));
    // These components go on the panel's own object, so destroying that one object ends the whole
    // group.
    SheetSketchPanel::AddLayerWidgets(*sketch, services,
                                      window.findChild<QAbstractButton*>("SorviPidCreateLayer"),
                                      window.findChild<QAbstractButton*>("SorviPidEditLayerName"),
                                      window.findChild<QLineEdit*>("SorviPidLayerName"));
    sketch->AddComponent<PIDSketchUiController>(window.findChild<QAbstractButton*>("SorviPidCloseSketch"));
    return panel;
}

}  // namespace qzr::annotations
