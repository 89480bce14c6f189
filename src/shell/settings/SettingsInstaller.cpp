#include "shell/settings/SettingsInstaller.h"

#include <exception>
#include <utility>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "platform/settings/StoredSettings.h"
#include "shell/MenuItemManager.h"
#include "shell/settings/SettingsLoadOrderController.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/settings/UserConfiguration.h"

namespace qzr::shell::settings {

namespace {

// The hidden menu items were kept in the stored settings before the user's configuration file existed;
// they move there once.
void MoveStoredHiddenMenuItems() {
    try {
        platform::StoredSettings& stored = platform::StoredSettings::Current();
        const auto setting = stored.GetString(MenuItemManager::SettingKey);
        if (!setting) {
            return;
        }
        const auto text = UserConfiguration::ReadText();
        const auto config = text ? GlobalConfigModel::FromJson(*text) : nullptr;
        if (!config || !config->Settings->Has(SettingKeys::HiddenMenuItems)) {
            // Kept where they are until the user's configuration holds them.
            if (!UserConfiguration::Record(SettingKeys::HiddenMenuItems,
                                           Json(HiddenMenuItemsFromText(*setting)))) {
                return;
            }
        }
        stored.DeleteKey(MenuItemManager::SettingKey);
        stored.Save();
    } catch (const std::exception& error) {
        core::Logger().LogWarning(std::string("The stored hidden menu items cannot be moved: ") +
                                  error.what());
    }
}

}  // namespace

SettingsInstallation InstallSettings(engine::SceneObject* parent, interaction::IMainCameraInterface* camera,
                                     SettingsJoins joins) {
    MoveStoredHiddenMenuItems();
    SettingsLoadOrderController::ResetAll();
    SettingsInstallation installation;
    installation.Targets = std::make_shared<SettingsTargets>();
    SettingsTargets& targets = *installation.Targets;
    targets.SetTreeConfig = std::move(joins.SetTreeConfig);
    targets.GetTreeConfig = std::move(joins.GetTreeConfig);
    targets.ResetTreeConfig = std::move(joins.ResetTreeConfig);
    targets.SetPriorityAttributes = std::move(joins.SetPriorityAttributes);
    targets.GetPriorityAttributes = std::move(joins.GetPriorityAttributes);
    targets.SetAutomaticLabelingAttributes = std::move(joins.SetAutomaticLabelingAttributes);
    targets.GetAutomaticLabelingAttributes = std::move(joins.GetAutomaticLabelingAttributes);
    targets.GuiState = std::move(joins.GuiState);
    targets.Comments = std::move(joins.Comments);
    targets.Messages = std::move(joins.Messages);
    // The window registers itself for kiosk mode, the shell's installer the hidden menu items.
    targets.KioskWindow = [] { return core::InstanceLocator::Resolve<IKioskWindow>(); };
    targets.MenuItems = [] { return core::InstanceLocator::Resolve<MenuItemManager>(); };
    targets.Quality = std::move(joins.Quality);
    // The settings controller, which goes with the object, may still hold the targets when they are
    // withdrawn: back to the program's own values then, and nothing reaches the model's services through
    // them any more.
    installation.Registered.OnUninstall(
        [targets = installation.Targets.get()] { *targets = SettingsTargets(); });
    installation.Registered.Register(installation.Targets, false);
    installation.Object = engine::SceneObject::Create("Settings", parent);
    installation.Object->AddComponent<SettingsController>(installation.Targets, joins.Executor, camera,
                                                          std::move(joins.LoadViewObject));
    joins.Loads.Executor = joins.Executor;
    installation.Object->AddComponent<SettingsLoadOrderController>(std::move(joins.Loads));
    return installation;
}

void SettingsInstallation::Uninstall() {
    // The object goes with its parent.
    Object = nullptr;
    Registered.Uninstall();
    Targets.reset();
}

}  // namespace qzr::shell::settings
