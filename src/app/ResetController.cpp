/*
 * Puts the view back to its start state one step after another and ties that run to the reset-view
 * command. The getters in the services are asked during the run, not when the command is
 * installed, so the reset acts on what they answer at that moment. A null answer skips only the
 * step that needs it, and the later steps still run.
 */
#include "app/ResetController.h"

#include <utility>

#include "base/Errors.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Ref.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/clipping/ClippingController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/meshes/AspectController.h"
#include "model/render/ColorControllers.h"
#include "pid/controller/SorviPidSeams.h"
#include "shell/CommandTable.h"
#include "shell/settings/SettingsController.h"
#include "shell/settings/SettingsLoadOrderController.h"

namespace qzr::app {

namespace {

// The service a getter answers, or null when there is no getter.
template <class T>
T* Current(const std::function<T*()>& getter) {
    // Calling an empty std::function throws std::bad_function_call, so the getter is tested before
    // it is called.
    return getter ? getter() : nullptr;
}

}  // namespace

void ResetController::Reset(interaction::IMainCameraInterface* camera, const ResetServices& services) {
    if (camera != nullptr) {
        camera->ResetView();
    }
    if (auto* aspects = Current(services.Aspects)) {
        aspects->SetAllAspectStates(true);
    }
    if (auto* elements = Current(services.Elements)) {
        for (const model::elements::ElementIdentifier& id : elements->AllThreeDElements()) {
            elements->SetFilledColor(id, std::nullopt);
            elements->SetEnabled(id, true);
        }
        // One call after the loop covers the changes to all the elements, instead of an update per
        // element.
        model::render::ColorController::UpdateAllObjectsColor();
    }
    // Without a model the owners of the clipping modes are gone: there is nothing left to switch off.
    if (auto* clipping = Current(services.Clipping)) {
        // Catching the error here lets the steps below still run; an exception of another type
        // would end the reset at this point.
        try {
            clipping->DisableClipping();
        } catch (const base::InvalidOperationError&) {
            clipping->SetActiveClippingMode(interaction::clipping::ClippingMode::None);
        }
    }
    if (auto* settings = Current(services.Settings)) {
        settings->ResetViews();
    }
    // Needs no service, so it runs even when all the getters are empty.
    shell::settings::SettingsLoadOrderController::Reset();
    if (core::GuiStateHandler* state = Current(services.GuiState)) {
        state->Set(core::ConfigKey::FlightMode, "orbit");
    }
    if (auto* tabs = Current(services.Tabs)) {
        tabs->SwitchTo3DTab();
    }
    if (auto* background = Current(services.Background)) {
        background->ClearHighlight();
    }
}

void ResetController::InstallCommand(interaction::MainCameraController* camera, ResetServices services,
                                     shell::CommandTable& commands) {
    // The closure owns the getters, so whatever they capture must stay valid for as long as the
    // command can run. The camera is fetched from its reference on each run, and Reset accepts
    // null for it.
    commands.Set(interaction::UIID::ResetView,
                 [main = engine::Ref<interaction::MainCameraController>(camera),
                  services = std::move(services)] { Reset(main.Get(), services); });
}

}  // namespace qzr::app
