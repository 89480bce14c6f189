/*
 * Passes the sketch panel's toggles on to whichever sheet is in front at the moment of the call.
 * The controller, the snap controller and the view are looked up each time and not stored, so a
 * change of sheet needs no notice here, and without a sheet the calls do nothing.
 */
#include "annotations/sheets/SketchPanelCreateModes.h"

#include "annotations/sheets/PIDSketchObject.h"
#include "annotations/sheets/SheetSketchObjects.h"
#include "core/services/InstanceLocator.h"
#include "pid/sketch/BreakLineHandler.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SnapPoint.h"

namespace qzr::annotations {

using pid::sketch::SketchController;
using pid::sketch::SketchItemType;

PidSketchCreateModes::PidSketchCreateModes(std::shared_ptr<const SheetSketchObjects> sketches)
    : _sketches(std::move(sketches)) {}

// The controller is tested first, so no sketch is made when nothing could be drawn. The sketch is
// chosen before the mode starts, so that its layer is already active. A null result is ignored: a
// layer the user made by name can be drawn on without a sketch.
void PidSketchCreateModes::ActivateCreateMode(std::int32_t type) {
    if (SketchController* controller = SketchController::Current()) {
        // What is drawn goes into a sketch of the object tree.
        if (_sketches) {
            _sketches->EditedSketchOfCurrentSheet();
        }
        controller->ActivateCreateMode(static_cast<SketchItemType>(type));
    }
}

void PidSketchCreateModes::DeactivateCreateMode() {
    if (SketchController* controller = SketchController::Current()) {
        controller->DeactivateCreateMode();
    }
}

void PidSketchCreateModes::SetRotateMode(bool on) {
    if (auto* snaps = pid::sketch::SnapController::Current()) {
        snaps->SetRotateMode(on);
    }
}

void PidSketchCreateModes::BreakLine() {
    if (pid::SorviPidView* view = pid::sketch::SketchItemFactory::CurrentView()) {
        std::make_shared<pid::sketch::BreakLineHandler>(view)->TryPerformBreakLine();
    }
}

std::shared_ptr<PidSketchCreateModes> PidSketchCreateModes::Install(
    std::shared_ptr<const SheetSketchObjects> sketches) {
    auto modes = std::make_shared<PidSketchCreateModes>(std::move(sketches));
    // Registered under the interface, so Uninstall has to name the same interface.
    core::InstanceLocator::RegisterInstance<shell::IPidSketchCreateModes>(modes, true);
    return modes;
}

void PidSketchCreateModes::Uninstall(const PidSketchCreateModes* modes) {
    core::InstanceLocator::UnregisterInstance<shell::IPidSketchCreateModes>(modes);
}

}  // namespace qzr::annotations
