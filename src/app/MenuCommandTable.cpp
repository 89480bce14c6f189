#include "app/MenuCommandTable.h"

#include <optional>

#include "app/ResetController.h"
#include "core/logging/IDebugLogger.h"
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

// A command of the P&ID viewer, bound to the getter of the open package's viewer: a package may have been
// opened or closed since the row was installed.
template <typename Call>
MenuCommands::Action OnSheets(const MenuCommandServices& services, Call call) {
    return [sheets = services.Sheets, call] {
        if (pid::SorviPidController* viewer = sheets()) {
            call(*viewer);
        }
    };
}

MenuCommands::Action SetAllAspects(const MenuCommandServices& services, bool shown) {
    return [aspects = services.Aspects, shown] {
        if (model::meshes::AspectController* controller = aspects()) {
            controller->SetAllAspectStates(shown);
        }
    };
}

}  // namespace

void InstallMenuCommands(interaction::HotkeyController& hotkeys, interaction::MainCameraController* camera,
                         interaction::CameraFittingController* fitting, const MenuCommandServices& services) {
    hotkeys.SetCommandExecutor(&MenuCommands::Execute);
    // A hotkey bound to some tabs answers only in them: the tab in front is the one the view renders.
    hotkeys.SetSelectedTab([]() -> std::optional<interaction::TabViewType> {
        return static_cast<interaction::TabViewType>(model::render::RenderController::CurrentTab());
    });
    ResetController::InstallCommand(camera, services.Reset);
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
    MenuCommands::Set(UIID::ShowAllAspects, SetAllAspects(services, true));
    MenuCommands::Set(UIID::HideAllAspects, SetAllAspects(services, false));
    MenuCommands::Set(UIID::SorviPidZoomIn, OnSheets(services, [](auto& s) { s.ZoomIn(); }));
    MenuCommands::Set(UIID::SorviPidZoomOut, OnSheets(services, [](auto& s) { s.ZoomOut(); }));
    MenuCommands::Set(UIID::SorviPidZoomFit, OnSheets(services, [](auto& s) { s.CurrentPidZoomToFit(); }));
    MenuCommands::Set(UIID::SorviPidZoomToSelection,
                      OnSheets(services, [](auto& s) { s.ZoomToSelection(); }));
    MenuCommands::Set(UIID::SorviPidJumpTo3D, OnSheets(services, [](auto& s) { s.JumpIn3DModel(); }));
    MenuCommands::Set(UIID::SorviPidHighlightLinkedObjects,
                      OnSheets(services, [](auto& s) { s.HighlightLinkedObjects(); }));
    MenuCommands::Set(UIID::SorviPidCloseAllOpenTabs,
                      OnSheets(services, [](auto& s) { s.CloseAllOpenTabs(); }));
    MenuCommands::Set(UIID::SorviPidAddKey, OnSheets(services, [](auto& s) { s.AddKey(); }));
    MenuCommands::Set(UIID::SorviPidSetDefaultLegendPosition, [sheetsOf = services.Sheets,
                                                               boxesOf = services.MessageBoxes] {
        pid::SorviPidController* sheets = sheetsOf();
        if (pid::annotate::SorviPidLegendManager::Instance().SetLegendDefaultPosition(
                sheets != nullptr ? sheets->CurrentView() : nullptr)) {
            return;
        }
        const std::string text = shell::Localize("LeftMenu/SorviPIDMode/TXT_SetDefaultLegendPositionError");
        core::Logger().LogError(text);
        if (platform::IMessageBoxService* boxes = boxesOf()) {
            boxes->ShowError(text);
        }
    });
    MenuCommands::Set(UIID::SorviPidAddKeyLine,
                      OnSheets(services, [](auto& s) { s.ToggleCreateNewKeyLine(); }));
    MenuCommands::Set(UIID::SorviPidUndoColor, OnSheets(services, [](auto& s) { s.UndoColor(); }));
    MenuCommands::Set(UIID::SorviPidToggleTextMarkerHighlighting,
                      OnSheets(services, [](auto& s) { s.ToggleTextMarkerHighlighting(); }));
    MenuCommands::Set(UIID::SorviPidToggleTextMarker,
                      OnSheets(services, [](auto& s) { s.ToggleTextMarker(); }));
    MenuCommands::Set(UIID::SorviPidTextMarkerFreeDrawing,
                      OnSheets(services, [](auto& s) { s.TextMarkerFreeDrawing(); }));
    MenuCommands::Set(UIID::SorviPidTextMarkerLineDrawing,
                      OnSheets(services, [](auto& s) { s.TextMarkerLineDrawing(); }));
    MenuCommands::Set(UIID::SorviPidTextMarkerRightAngleDrawing,
                      OnSheets(services, [](auto& s) { s.TextMarkerRightAngleDrawing(); }));
    MenuCommands::Set(UIID::SorviPidTextMarkerDeleteAll,
                      OnSheets(services, [](auto& s) { s.TextMarkerDeleteAll(); }));
    MenuCommands::Set(UIID::SorviPidTextMarkerDeleteSelection,
                      OnSheets(services, [](auto& s) { s.TextMarkerDeleteSelection(); }));
    MenuCommands::Set(UIID::SorviPidFillLineGaps, OnSheets(services, [](auto& s) { s.FillLineGaps(); }));
    MenuCommands::Set(UIID::SorviPidDeleteLineGaps, OnSheets(services, [](auto& s) { s.DeleteLineGaps(); }));
}

}  // namespace qzr::app
