#pragma once

#include <functional>

#include "sketches/ui/SketchTabController.h"
#include "sketches/ui/SketchViewsController.h"

namespace qzr::engine {
class EngineView;
}

namespace qzr::sketches {

// Adds the sketch panel to the window, docked on the right, and keeps it with the sketch tabs; the 3D view
// takes the create kinds dragged from it.
SketchTabController* InstallSketchPanel(QMainWindow& window, engine::EngineView& view,
                                        SketchTabController::PathsSource paths);

// Makes the sketch workspace once the view's services are there. `camera` outlives the view; `rendering`
// gives the mesh cache and materials of the open package's sketch items; the items are selected in
// `selection`, the 3D view's; the sketch kind joins `kinds` (the run's registry of tree objects' kinds,
// which outlives the view) while the workspace lives; the workspace and its tool bars set and run their
// commands in `commands`, the menu's command table, which outlives the view.
// `fitting` (may be null) fits the camera to the items a search picks in a sketch; `modelMeshes` gives the
// meshes of model objects made into sketch items, `modelObjText` their OBJ text.
void InstallSketchViews(engine::EngineView& view, interaction::IMainCameraInterface* camera,
                        std::function<items::SketchRenderServices()> rendering,
                        interaction::Selection& selection, trees::ObjectTypeRegistry& kinds,
                        shell::CommandTable& commands,
                        interaction::CameraFittingController* fitting = nullptr,
                        SketchViewsController::ModelMeshSource modelMeshes = {},
                        SketchViewsController::ModelObjTextSource modelObjText = {});

}  // namespace qzr::sketches
