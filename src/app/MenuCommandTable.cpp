/*
 * Fills the command table with one action for each menu identifier and points the hotkeys at the
 * same table, so a key and its menu element run the same code. Actions hold copies of the service
 * getters and call them when they run. A command therefore acts on the package open at that
 * moment. Most rows for the P&ID viewer go through one helper, which skips the call when there is
 * no viewer.
 */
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
#include "shell/CommandTable.h"
#include "shell/Texts.h"

namespace qzr::app {

namespace {

using interaction::UIID;

// A command of the P&ID viewer, bound to the getter of the open package's viewer: a package may have been
// opened or closed since the row was installed.
template <typename Call>
shell::CommandTable::Action OnSheets(const MenuCommandServices& services, Call call) {
    // The getter is copied into the action, so the row does not depend on `services` outliving the
    // installation. The viewer pointer is fetched anew at each run and must not be kept, since
    // closing the package may end it.
    return [sheets = services.Sheets, call] {
        if (pid::SorviPidController* viewer = sheets()) {
            call(*viewer);
        }
    };
}

// `shown` is fixed when the row is installed, so showing and hiding are two rows of one helper.
// Without an aspect controller the action does nothing.
shell::CommandTable::Action SetAllAspects(const MenuCommandServices& services, bool shown) {
    return [aspects = services.Aspects, shown] {
        if (model::meshes::AspectController* controller = aspects()) {
            controller->SetAllAspectStates(shown);
        }
    };
}

}  // namespace

void InstallMenuCommands(shell::CommandTable& commands, interaction::HotkeyController& hotkeys,
                         interaction::MainCameraController* camera,
                         interaction::CameraFittingController* fitting, const MenuCommandServices& services) {
    // The identifier is looked up when the key is pressed, so the rows set further down are found
    // although the executor is given first. The table is captured by reference and must stay where
    // it is.
    hotkeys.SetCommandExecutor([&commands](UIID id) { commands.Execute(id); });
    // A hotkey bound to some tabs answers only in them: the tab in front is the one the view renders.
    hotkeys.SetSelectedTab([]() -> std::optional<interaction::TabViewType> {
        // The cast carries the number over unchanged, so TabViewType has to number the tabs as the
        // renderer does. A tab is always returned, never an empty optional.
        return static_cast<interaction::TabViewType>(model::render::RenderController::CurrentTab());
    });
    ResetController::InstallCommand(camera, services.Reset, commands);
    // Both actions below hold a copy of this Ref and ask it at each run. When it yields null, they
    // do nothing.
    const engine::Ref<interaction::CameraFittingController> fitter(fitting);
    commands.Set(UIID::Centre, [fitter] {
        if (auto* f = fitter.Get()) {
            f->MoveToSelection();
        }
    });
    commands.Set(UIID::Fit, [fitter] {
        if (auto* f = fitter.Get()) {
            f->FitSelection();
        }
    });
    commands.Set(UIID::ShowAllAspects, SetAllAspects(services, true));
    commands.Set(UIID::HideAllAspects, SetAllAspects(services, false));
    // The generic lambda receives the viewer by reference, already checked for null by OnSheets,
    // so the calls in these rows need no check of their own.
    commands.Set(UIID::SorviPidZoomIn, OnSheets(services, [](auto& s) { s.ZoomIn(); }));
    commands.Set(UIID::SorviPidZoomOut, OnSheets(services, [](auto& s) { s.ZoomOut(); }));
    commands.Set(UIID::SorviPidZoomFit, OnSheets(services, [](auto& s) { s.CurrentPidZoomToFit(); }));
    commands.Set(UIID::SorviPidZoomToSelection, OnSheets(services, [](auto& s) { s.ZoomToSelection(); }));
    commands.Set(UIID::SorviPidJumpTo3D, OnSheets(services, [](auto& s) { s.JumpIn3DModel(); }));
    commands.Set(UIID::SorviPidHighlightLinkedObjects,
                 OnSheets(services, [](auto& s) { s.HighlightLinkedObjects(); }));
    commands.Set(UIID::SorviPidCloseAllOpenTabs, OnSheets(services, [](auto& s) { s.CloseAllOpenTabs(); }));
    commands.Set(UIID::SorviPidAddKey, OnSheets(services, [](auto& s) { s.AddKey(); }));
    // Written out rather than passed through OnSheets, because it has to run without a viewer too:
    // the legend manager is then given a null view, and a false result is reported to the user
    // instead of the command ending silently.
    commands.Set(UIID::SorviPidSetDefaultLegendPosition, [sheetsOf = services.Sheets,
                                                          boxesOf = services.MessageBoxes] {
        pid::SorviPidController* sheets = sheetsOf();
        if (pid::annotate::SorviPidLegendManager::Instance().SetLegendDefaultPosition(
                sheets != nullptr ? sheets->CurrentView() : nullptr)) {
            return;
        }
        const std::string text = shell::Localize("LeftMenu/SorviPIDMode/TXT_SetDefaultLegendPositionError");
        // Logged before the message box is asked for, so that the error leaves a trace even when
        // no message box service is there.
        core::Logger().LogError(text);
        if (platform::IMessageBoxService* boxes = boxesOf()) {
            boxes->ShowError(text);
        }
    });
    // From here on the rows use the helper again: without a viewer they do nothing and report
    // nothing.
    commands.Set(UIID::SorviPidAddKeyLine, OnSheets(services, [](auto& s) { s.ToggleCreateNewKeyLine(); }));
    commands.Set(UIID::SorviPidUndoColor, OnSheets(services, [](auto& s) { s.UndoColor(); }));
    commands.Set(UIID::SorviPidToggleTextMarkerHighlighting,
                 OnSheets(services, [](auto& s) { s.ToggleTextMarkerHighlighting(); }));
    commands.Set(UIID::SorviPidToggleTextMarker, OnSheets(services, [](auto& s) { s.ToggleTextMarker(); }));
    commands.Set(UIID::SorviPidTextMarkerFreeDrawing,
                 OnSheets(services, [](auto& s) { s.TextMarkerFreeDrawing(); }));
    commands.Set(UIID::SorviPidTextMarkerLineDrawing,
                 OnSheets(services, [](auto& s) { s.TextMarkerLineDrawing(); }));
    commands.Set(UIID::SorviPidTextMarkerRightAngleDrawing,
                 OnSheets(services, [](auto& s) { s.TextMarkerRightAngleDrawing(); }));
    commands.Set(UIID::SorviPidTextMarkerDeleteAll,
                 OnSheets(services, [](auto& s) { s.TextMarkerDeleteAll(); }));
    commands.Set(UIID::SorviPidTextMarkerDeleteSelection,
                 OnSheets(services, [](auto& s) { s.TextMarkerDeleteSelection(); }));
    commands.Set(UIID::SorviPidFillLineGaps, OnSheets(services, [](auto& s) { s.FillLineGaps(); }));
    commands.Set(UIID::SorviPidDeleteLineGaps, OnSheets(services, [](auto& s) { s.DeleteLineGaps(); }));
}

}  // namespace qzr::app
