#pragma once

// What the settings of a configuration act on in the running program. The settings controller applies
// a configuration's settings here, the settings loader resets them here, and the update task reads the
// live values back from here before a configuration is saved. Consumers below the shell are reached
// directly (GUI state store, hidden menu items, language, level-of-detail load order, render quality);
// those above it (attribute keys, full screen) are hooks that their library installs. Values whose
// consumer this program does not have are held here, so a saved configuration keeps them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/jobs/Routine.h"
#include "core/json/OrderedJson.h"

namespace qzr::shell::settings {

// The hidden menu items of a text as the user types them: names or numbers separated by commas.
std::vector<std::string> HiddenMenuItemsFromText(std::string_view text);

class SettingsTargets {
public:
    // The targets of the running program.
    static SettingsTargets& Current();

    // Hooks of the libraries above the shell; unset hooks do nothing and read as empty.
    std::function<void(bool fullScreen)> ApplyKioskMode;
    // The attribute keys of the 3D model (source 1) and of the P&ID sheets (source 10).
    std::function<void(const std::vector<std::string>&)> SetTreeConfig;
    std::function<std::vector<std::string>()> GetTreeConfig;
    // Reads the model's active attribute configuration again into the tree levels.
    std::function<core::Routine()> ResetTreeConfig;
    std::function<void(std::int32_t source, const std::vector<std::string>&)> SetPriorityAttributes;
    std::function<std::vector<std::string>(std::int32_t source)> GetPriorityAttributes;
    // The attributes automatic labels show; without the hooks the list is held here.
    std::function<void(const std::vector<std::string>&)> SetAutomaticLabelingAttributes;
    std::function<std::vector<std::string>()> GetAutomaticLabelingAttributes;

    // The level-of-detail settings of the load order; kept until the load order exists.
    void SetLodFrustumTrianglesFactor(double value);
    double LodFrustumTrianglesFactor() const { return _lodFactor; }
    void SetLodAlwaysLoadHighest(bool value);
    bool LodAlwaysLoadHighest() const { return _lodHighest; }
    // Hands the kept values to a load order that came after they were set; true when it did.
    bool ApplyToLoadOrder();

    void SetHiddenMenuItems(const std::vector<std::string>& items);
    std::vector<std::string> HiddenMenuItems() const;

    void SetConfigurationLanguage(const std::optional<std::string>& code);
    std::string CurrentLanguage() const;

    void SetRenderQualityLevel(const std::string& level);
    std::optional<std::string> RenderQualityLevel() const;

    // Held values.
    std::vector<std::string> AutomaticLabelingAttributes;
    std::optional<std::string> CommonViewsCubeText;
    core::OrderedJson CogData = core::OrderedJson::array();
    std::optional<core::OrderedJson> GpsCalibration;
    std::optional<core::OrderedJson> RenderStreaming;
    bool GpsDebug = false;
    std::optional<std::string> TavConnection;
    std::optional<std::string> TavAuthority;
    // The isolation-plan service's user name; its password never stays in a configuration.
    std::optional<std::string> OrmUserName;

    // Back to the program's own values (a new model).
    void Clear();

private:
    double _lodFactor = 0.5;
    bool _lodHighest = false;
    const void* _appliedTo = nullptr;
};

}  // namespace qzr::shell::settings
