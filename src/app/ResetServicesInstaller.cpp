/*
 * Builds the getters that the reset asks, most of them bound to the open package and one to the
 * run's clipping instance. Nothing is looked up while they are built: each getter walks from the
 * package's setup to its service when called, and a missing link on the way gives null, which the
 * reset passes over.
 */
#include "app/ResetServicesInstaller.h"

#include <utility>

#include "engine/scene/SceneObject.h"
#include "interaction/clipping/ClippingController.h"
#include "model/render/ColorControllers.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/controller/SorviPidTabController.h"
#include "shell/settings/SettingsController.h"

namespace qzr::app {

ResetServices OpenPackageResetServices(OpenPackage open) {
    ResetServices services;
    // The first member pointer picks an installation in the setup, the second the member of it
    // that yields the service.
    services.Aspects = open.Service(&Setup::Model, &model::ModelInstallation::Aspects);
    services.Elements = open.Service(&Setup::Pid, &pid::PidInstallation::MasterElements);
    services.Settings = open.Getter([](const Setup& setup) -> shell::settings::SettingsController* {
        const engine::SceneObject* settings = setup.Settings().Object;
        // The scene object is checked before its component is asked for.
        return settings != nullptr ? settings->GetComponent<shell::settings::SettingsController>() : nullptr;
    });
    services.GuiState = open.Service(&Setup::Core, &core::CoreInstallation::GuiState);
    services.Background = open.Getter([](const Setup& setup) -> model::render::BackgroundColorController* {
        const engine::SceneObject* management = setup.Management();
        return management != nullptr ? management->GetComponent<model::render::BackgroundColorController>()
                                     : nullptr;
    });
    // The clipping of the run, whose owners go with the model (its reset then only switches the mode off).
    services.Clipping = [] { return &interaction::clipping::ClippingController::Instance(); };
    // The sheet tab bar that the window announced to the open package's viewer (none before).
    services.Tabs = open.Getter([](const Setup& setup) -> pid::ISorviPidTabBar* {
        // Two links can be missing, the viewer and then its tab controller; either one gives null,
        // and the reset then leaves the tabs alone.
        const pid::SorviPidController* viewer = setup.Pid().Viewer.Get();
        const pid::SorviPidTabController* tabs = viewer != nullptr ? viewer->TabController() : nullptr;
        return tabs != nullptr ? tabs->TabBar() : nullptr;
    });
    return services;
}

}  // namespace qzr::app
