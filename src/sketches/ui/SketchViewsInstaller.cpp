#include "sketches/ui/SketchViewsInstaller.h"

#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/input/HotkeyController.h"
#include "interaction/picking/RaycastManager.h"
#include "sketches/edit/SketchCursorController.h"
#include "sketches/ui/SketchAttributesInstaller.h"
#include "sketches/ui/SketchProjectInstaller.h"
#include "sketches/ui/SketchViewsToolBars.h"

namespace qzr::sketches {

void InstallSketchViews(engine::EngineView& view, interaction::IMainCameraInterface* camera,
                        std::function<items::SketchRenderServices()> rendering,
                        interaction::Selection& selection, interaction::CameraFittingController* fitting,
                        SketchViewsController::ModelMeshSource modelMeshes,
                        SketchViewsController::ModelObjTextSource modelObjText) {
    auto created = std::make_shared<bool>(false);
    engine::Ref<interaction::CameraFittingController> fitter(fitting);
    const SketchToolBars bars = AddSketchToolBars(view);
    QObject::connect(
        &view, &engine::EngineView::frameFinished, &view,
        // The view is the connection's context: the lambda runs only while it lives.
        [created, camera, bars, fitter, viewWidget = &view, rendering = std::move(rendering),
         selection = interaction::SelectionHandle(&selection), modelMeshes = std::move(modelMeshes),
         modelObjText = std::move(modelObjText)] {
            if (!*created && core::InstanceLocator::Resolve<interaction::HotkeyController>() != nullptr) {
                *created = true;
                auto* views = engine::SceneObject::Create("SketchViewsController")
                                  ->AddComponent<SketchViewsController>(
                                      core::InstanceLocator::Resolve<interaction::RaycastManager>(), camera,
                                      rendering, selection.Get());
                views->SetFitting(fitter.Get());
                views->SetBackgroundCanvas(MakeViewCreatePointer(*viewWidget));
                views->ModelMeshes = modelMeshes;
                views->ModelObjText = modelObjText;
                views->JoinProject = SketchProjectJoin();
                views->MakeAttributeRepository = SketchAttributeRepositories();
            }
            const auto* views = core::InstanceLocator::Resolve<SketchViewsController>();
            bars.Show(views != nullptr && views->Current() != nullptr);
        });
}

}  // namespace qzr::sketches
