#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>

#include "annotations/sheets/SheetSketchObjects.h"
#include "annotations/ui/PIDSketchUiController.h"
#include "annotations/ui/SheetSketchPanel.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "model/files/ModelFilePathProvider.h"

namespace qzr::annotations {

engine::Ref<SheetSketchPanel> InstallSheetSketchPanel(QWidget& window) {
    // The model's paths and sketch objects come and go with the model; they are asked for when used.
    SheetSketchPanelServices services;
    services.Paths = [] { return core::InstanceLocator::Resolve<model::ModelFilePathProvider>(); };
    services.Sketches = [] { return core::InstanceLocator::Resolve<SheetSketchObjects>(); };
    engine::SceneObject* sketch = engine::SceneObject::Create("SheetSketchPanel");
    engine::Ref<SheetSketchPanel> panel = sketch->AddComponent<SheetSketchPanel>(
        std::move(services), window.findChild<QListWidget*>("SorviPidLayerList"),
        window.findChild<QLineEdit*>("SorviPidLayerName"),
        window.findChild<QListWidget*>("SorviPidSymbolCatalogue"));
    SheetSketchPanel::AddLayerWidgets(*sketch, window.findChild<QAbstractButton*>("SorviPidCreateLayer"),
                                      window.findChild<QAbstractButton*>("SorviPidEditLayerName"),
                                      window.findChild<QLineEdit*>("SorviPidLayerName"));
    sketch->AddComponent<PIDSketchUiController>(window.findChild<QAbstractButton*>("SorviPidCloseSketch"));
    return panel;
}

}  // namespace qzr::annotations
