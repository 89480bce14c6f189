#include "app/MenuCommandTable.h"

#include <optional>

#include "app/ResetController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Ref.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/input/HotkeyController.h"
#include "model/meshes/AspectController.h"
#include "model/render/RenderController.h"
#include "pid/annotate/LegendManager.h"
#include "pid/controller/SorviPidController.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/MenuCommands.h"
#include "shell/Texts.h"

namespace qzr::app {

namespace {

using interaction::UIID;
using shell::MenuCommands;

// Each service of the package is looked up when its command runs: a package may have been opened or closed
// since.
template <typename Call>
void OnSheets(Call call) {
    if (auto* sheets = core::InstanceLocator::Resolve<pid::SorviPidController>()) {
        call(*sheets);
    }
}

void SetAllAspects(bool shown) {
    if (auto* aspects = core::InstanceLocator::Resolve<model::meshes::AspectController>()) {
        aspects->SetAllAspectStates(shown);
    }
}

}  // namespace

void InstallMenuCommands(interaction::HotkeyController& hotkeys, interaction::MainCameraController* camera,
                         interaction::CameraFittingController* fitting) {
    hotkeys.SetCommandExecutor(&MenuCommands::Execute);
    // A hotkey bound to some tabs answers only in them: the tab in front is the one the view renders.
    hotkeys.SetSelectedTab([]() -> std::optional<interaction::TabViewType> {
        return static_cast<interaction::TabViewType>(model::render::RenderController::CurrentTab());
    });
    ResetController::InstallCommand(camera);
    const engine::Ref<interaction::CameraFittingController> fitter(fitting);
    MenuCommands::Set(UIID::Centre, [fitter] {
        if (auto* f = fitter.Get()) {
            f->MoveToSelection();
        }
    });
    MenuCommands::Set(UIID::Fit, [fitter] {
        if (auto* f = fitter.Get()) {
            f->FitSelection();
        }
    });
    MenuCommands::Set(UIID::ShowAllAspects, [] { SetAllAspects(true); });
    MenuCommands::Set(UIID::HideAllAspects, [] { SetAllAspects(false); });
    MenuCommands::Set(UIID::SorviPidZoomIn, [] { OnSheets([](auto& s) { s.ZoomIn(); }); });
    MenuCommands::Set(UIID::SorviPidZoomOut, [] { OnSheets([](auto& s) { s.ZoomOut(); }); });
    MenuCommands::Set(UIID::SorviPidZoomFit, [] { OnSheets([](auto& s) { s.CurrentPidZoomToFit(); }); });
    MenuCommands::Set(UIID::SorviPidZoomToSelection, [] { OnSheets([](auto& s) { s.ZoomToSelection(); }); });
    MenuCommands::Set(UIID::SorviPidJumpTo3D, [] { OnSheets([](auto& s) { s.JumpIn3DModel(); }); });
    MenuCommands::Set(UIID::SorviPidHighlightLinkedObjects,
                      [] { OnSheets([](auto& s) { s.HighlightLinkedObjects(); }); });
    MenuCommands::Set(UIID::SorviPidCloseAllOpenTabs,
                      [] { OnSheets([](auto& s) { s.CloseAllOpenTabs(); }); });
    MenuCommands::Set(UIID::SorviPidAddKey, [] { OnSheets([](auto& s) { s.AddKey(); }); });
    MenuCommands::Set(UIID::SorviPidSetDefaultLegendPosition, [] {
        pid::SorviPidController* sheets = core::InstanceLocator::Resolve<pid::SorviPidController>();
        if (pid::annotate::SorviPidLegendManager::Instance().SetLegendDefaultPosition(
                sheets != nullptr ? sheets->CurrentView() : nullptr)) {
            return;
        }
        const std::string text = shell::Localize("LeftMenu/SorviPIDMode/TXT_SetDefaultLegendPositionError");
        core::Logger().LogError(text);
        if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
            boxes->ShowError(text);
        }
    });
    MenuCommands::Set(UIID::SorviPidAddKeyLine,
                      [] { OnSheets([](auto& s) { s.ToggleCreateNewKeyLine(); }); });
    MenuCommands::Set(UIID::SorviPidUndoColor, [] { OnSheets([](auto& s) { s.UndoColor(); }); });
    MenuCommands::Set(UIID::SorviPidToggleTextMarkerHighlighting,
                      [] { OnSheets([](auto& s) { s.ToggleTextMarkerHighlighting(); }); });
    MenuCommands::Set(UIID::SorviPidToggleTextMarker,
                      [] { OnSheets([](auto& s) { s.ToggleTextMarker(); }); });
    MenuCommands::Set(UIID::SorviPidTextMarkerFreeDrawing,
                      [] { OnSheets([](auto& s) { s.TextMarkerFreeDrawing(); }); });
    MenuCommands::Set(UIID::SorviPidTextMarkerLineDrawing,
                      [] { OnSheets([](auto& s) { s.TextMarkerLineDrawing(); }); });
    MenuCommands::Set(UIID::SorviPidTextMarkerRightAngleDrawing,
                      [] { OnSheets([](auto& s) { s.TextMarkerRightAngleDrawing(); }); });
    MenuCommands::Set(UIID::SorviPidTextMarkerDeleteAll,
                      [] { OnSheets([](auto& s) { s.TextMarkerDeleteAll(); }); });
    MenuCommands::Set(UIID::SorviPidTextMarkerDeleteSelection,
                      [] { OnSheets([](auto& s) { s.TextMarkerDeleteSelection(); }); });
    MenuCommands::Set(UIID::SorviPidFillLineGaps, [] { OnSheets([](auto& s) { s.FillLineGaps(); }); });
    MenuCommands::Set(UIID::SorviPidDeleteLineGaps, [] { OnSheets([](auto& s) { s.DeleteLineGaps(); }); });
}

}  // namespace qzr::app
