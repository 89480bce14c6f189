/*
 * Builds the sheet viewer and joins it to the 3D side. Two small adapters translate the shared
 * gesture state into the sheet view's own types, and one function creates the repository, then the
 * layer with its camera and controllers, and hands the first to the last. After that, control
 * arrives through callbacks: the tab bar when it is announced, and the mode message, which
 * switches the sheet camera and the GUI mode together.
 */
#include "app/SorviPidStartup.h"

#include "core/messages/MessageManager.h"
#include "core/services/InitializationObserver.h"
#include "core/state/GuiStateHandler.h"
#include "core/state/ModeType.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "interaction/input/GestureController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/controller/SorviPidTabController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidZoomHandler.h"
#include "platform/download/FileDownloader.h"

namespace qzr::app {

namespace {

// The sheets read the 3D view's gesture: the same mouse pans and zooms a sheet while its tab is shown.
class SheetGestures final : public pid::ISheetGestureSource {
public:
    pid::SheetGesture CurrentGesture() const override {
        const interaction::Gesture g = interaction::GestureController::GetGesture();
        pid::SheetGesture sheet;
        sheet.ShouldCameraMove = g.ShouldCameraMove;
        sheet.DeltaY = g.DeltaY;
        sheet.Zoom = g.Zoom;
        // The mode crosses by its number, so both enums must give the same mode the same value.
        // Reordering one alone still compiles but turns one gesture into another.
        sheet.MoveMode = static_cast<pid::SheetGesture::Mode>(static_cast<int>(g.Mode));
        sheet.ZoomPosition = g.ZoomPosition;
        return sheet;
    }
};

class SheetPointer final : public pid::ISheetPointer {
public:
    bool PointerIsOverView() const override { return true; }
    // Pan and Rotate both come out as Pan. A mode not named here, including one added later, comes
    // out as None.
    Gesture CurrentGesture() const override {
        switch (interaction::GestureController::GetGesture().Mode) {
            case interaction::Gesture::MoveMode::Pan:
            case interaction::Gesture::MoveMode::Rotate:
                return Gesture::Pan;
            case interaction::Gesture::MoveMode::Zoom:
                return Gesture::Zoom;
            default:
                return Gesture::None;
        }
    }
};

}  // namespace

void AddSorviPidViewer(std::shared_ptr<const model::ModelFilePathProvider> paths,
                       std::shared_ptr<model::elements::MasterElementStorage> master,
                       core::MessageManager* messages) {
    // The controller below gets a raw pointer to the repository, so this static keeps it alive
    // after the function returns. A further call replaces the one held here.
    static std::shared_ptr<pid::SorviPidRepository> repository;
    repository = std::make_shared<pid::SorviPidRepository>(
        std::make_shared<platform::FileDownloaderFactory>(paths, nullptr), paths, master);
    repository->Start();

    pid::SorviPidZoomHandler::SetGestureSource(std::make_shared<SheetGestures>());
    pid::SorviPidElementHighlighter::SetPointer(std::make_shared<SheetPointer>());

    // The sheet camera draws over the 3D picture while a sheet's tab is shown.
    engine::SceneObject* layer = engine::SceneObject::Create("SorviPid");
    engine::SceneObject* eye = engine::SceneObject::Create("SorviPidCamera", layer);
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->setClearFlags(engine::CameraClearFlags::SolidColor);
    camera->setBackgroundColor(math::types::Color(1, 1, 1, 1));
    // The mask holds the sheet layer's bit alone: a layer number of 9 would give 1 << 9 = 512. The
    // start scene clears the same bit in its scene camera, so sheets and model stay out of each
    // other's pictures.
    camera->setCullingMask(1 << pid::SorviPidElementHighlighter::SorviPidLayer);
    camera->setDepth(10.0F);
    // Starts switched off, since its solid white background would otherwise cover the 3D picture
    // before a sheet is shown.
    camera->setEnabled(false);

    auto* tabs = layer->AddComponent<pid::SorviPidTabController>();
    auto* controller = layer->AddComponent<pid::SorviPidController>();
    controller->ViewLoadManager()->SetServices(repository.get(), tabs, paths, camera);
    // No start-up drawing is configured: a package of sheets only opens its first sheet.
    controller->StartLoadDefaultDrawing({});
    // The callback holds a raw pointer to the tab controller, hence the lifetime token handed over
    // with it.
    core::InitializationObserver::Observe<pid::ISorviPidTabBar>(
        [tabs](pid::ISorviPidTabBar* bar) { tabs->SetTabBar(bar); }, tabs->lifetimeToken());

    // Without a message bus nothing in this function switches the sheet camera on.
    if (messages != nullptr) {
        // While a sheet is shown the 3D camera stands still and the sheet camera draws.
        messages->Register<bool>(
            core::MessageType::SorviPidMode, camera->lifetimeToken(),
            [camera](const bool& on, const core::MessageInfo&) {
                // The camera follows the message even when there is no state handler; the mode is
                // then left as it was.
                camera->setEnabled(on);
                if (auto* state = core::GuiStateHandler::Instance()) {
                    state->Set(core::ConfigKey::Mode,
                               on ? core::ModeType::SorviPidMode : core::ModeType::Default3DViewer);
                }
            });
    }
}

}  // namespace qzr::app
