#include "app/ResetController.h"

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Ref.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/clipping/ClippingController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/meshes/AspectController.h"
#include "model/render/ColorControllers.h"
#include "pid/controller/SorviPidSeams.h"
#include "shell/MenuCommands.h"
#include "shell/settings/SettingsController.h"
#include "shell/settings/SettingsLoadOrderController.h"

namespace qzr::app {

void ResetController::Reset(interaction::IMainCameraInterface* camera) {
    if (camera != nullptr) {
        camera->ResetView();
    }
    if (auto* aspects = core::InstanceLocator::Resolve<model::meshes::AspectController>()) {
        aspects->SetAllAspectStates(true);
    }
    if (auto* elements = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()) {
        for (const model::elements::ElementIdentifier& id : elements->AllThreeDElements()) {
            elements->SetFilledColor(id, std::nullopt);
            elements->SetEnabled(id, true);
        }
        model::render::ColorController::UpdateAllObjectsColor();
    }
    // Without a model the owners of the clipping modes are gone: there is nothing left to switch off.
    auto& clipping = interaction::clipping::ClippingController::Instance();
    try {
        clipping.DisableClipping();
    } catch (const base::InvalidOperationError&) {
        clipping.SetActiveClippingMode(interaction::clipping::ClippingMode::None);
    }
    if (auto* settings = core::InstanceLocator::Resolve<shell::settings::SettingsController>()) {
        settings->ResetViews();
    }
    shell::settings::SettingsLoadOrderController::Reset();
    if (core::GuiStateHandler* state = core::GuiStateHandler::Instance()) {
        state->Set(core::ConfigKey::FlightMode, "orbit");
    }
    if (auto* tabs = core::InstanceLocator::Resolve<pid::ISorviPidTabBar>()) {
        tabs->SwitchTo3DTab();
    }
    if (auto* background = core::InstanceLocator::Resolve<model::render::BackgroundColorController>()) {
        background->ClearHighlight();
    }
}

void ResetController::InstallCommand(interaction::MainCameraController* camera) {
    shell::MenuCommands::Set(
        interaction::UIID::ResetView,
        [main = engine::Ref<interaction::MainCameraController>(camera)] { Reset(main.Get()); });
}

}  // namespace qzr::app
