/*
 * Passes settings on to the services that act on them and reads the live values back. Menu, window
 * and quality are looked up through their getters on each call, and an absent service makes the
 * call do nothing or answer empty. The level-of-detail values are also kept here, because the load
 * order that uses them may appear only later.
 */
#include "shell/settings/SettingsTargets.h"

#include "core/text/Utf8.h"
#include "model/meshes/LoadOrderController.h"
#include "model/render/MeshController.h"
#include "model/render/QualityController.h"
#include "shell/MenuItemManager.h"
#include "shell/localization/TranslationManager.h"

namespace qzr::shell::settings {

std::vector<std::string> HiddenMenuItemsFromText(std::string_view text) {
    std::vector<std::string> items;
    for (const std::string& item : MenuItemManager::SplitSetting(text)) {
        items.push_back(core::Utf8::Trim(item));
    }
    return items;
}

namespace {

template <class Service>
Service* Read(const std::function<Service*()>& getter) {
    // Calling an unset std::function throws, so an unset getter is turned into the same null as a
    // getter that finds no service.
    return getter ? getter() : nullptr;
}

}  // namespace

void SettingsTargets::ApplyKioskMode(bool fullScreen) const {
    if (IKioskWindow* window = Read(KioskWindow)) {
        window->ShowFullScreen(fullScreen);
    }
}

void SettingsTargets::SetLodFrustumTrianglesFactor(double value) {
    _lodFactor = value;
    // Forgets the last load order, or ApplyToLoadOrder would take it as served already and skip
    // the new value.
    _appliedTo = nullptr;
    ApplyToLoadOrder();
}

void SettingsTargets::SetLodAlwaysLoadHighest(bool value) {
    _lodHighest = value;
    _appliedTo = nullptr;
    ApplyToLoadOrder();
}

bool SettingsTargets::ApplyToLoadOrder() {
    const auto calculator = model::render::MeshController::ActiveMeshLoadOrderCalculator();
    auto* order = dynamic_cast<model::meshes::LoadOrderController*>(calculator.get());
    // Null also when the active calculator is of another type. A factor of 0.7 set before a load
    // order exists stops here but stays in _lodFactor, and a later call hands it over. _appliedTo
    // is only compared, never dereferenced.
    if (order == nullptr || order == _appliedTo) {
        return false;
    }
    order->SetLodFrustumTrianglesFactor(_lodFactor);
    order->SetAlwaysLoadHighestLod(_lodHighest);
    _appliedTo = order;
    return true;
}

void SettingsTargets::SetHiddenMenuItems(const std::vector<std::string>& items) {
    if (MenuItemManager* menu = Read(MenuItems)) {
        menu->SetConfig(items);
    }
}

std::vector<std::string> SettingsTargets::HiddenMenuItems() const {
    const MenuItemManager* menu = Read(MenuItems);
    return menu != nullptr ? menu->Config() : std::vector<std::string>();
}

void SettingsTargets::SetConfigurationLanguage(const std::optional<std::string>& code) {
    ApplyConfigurationLanguage(code);
}

std::string SettingsTargets::CurrentLanguage() const {
    return TranslationManager::GetLanguage();
}

void SettingsTargets::SetRenderQualityLevel(const std::string& level) {
    if (model::render::QualityController* quality = Read(Quality)) {
        using Level = model::render::QualityController::QualityLevel;
        // The match is exact, and every text other than High and Medium selects Low.
        quality->SetQualityMode(level == "High"     ? Level::High
                                : level == "Medium" ? Level::Medium
                                                    : Level::Low);
    }
}

std::optional<std::string> SettingsTargets::RenderQualityLevel() const {
    const model::render::QualityController* quality = Read(Quality);
    if (quality == nullptr) {
        return std::nullopt;
    }
    using Level = model::render::QualityController::QualityLevel;
    switch (quality->QualityMode()) {
        case Level::High:
            return "High";
        case Level::Medium:
            return "Medium";
        case Level::Low:
            return "Low";
    }
    return std::nullopt;
}

// The services are not touched: the defaults reach a load order only with the next
// ApplyToLoadOrder, which the null _appliedTo lets through. Getters and hooks stay joined.
void SettingsTargets::Clear() {
    AutomaticLabelingAttributes.clear();
    CommonViewsCubeText.reset();
    CogData = core::OrderedJson::array();
    GpsCalibration.reset();
    RenderStreaming.reset();
    GpsDebug = false;
    TavConnection.reset();
    TavAuthority.reset();
    OrmUserName.reset();
    _lodFactor = DefaultLodFrustumTrianglesFactor;
    _lodHighest = false;
    _appliedTo = nullptr;
}

}  // namespace qzr::shell::settings
