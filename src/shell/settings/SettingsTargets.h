#pragma once

// What the settings of a configuration act on in the running program. The settings installer makes the
// targets of an opened model and registers them; the settings controller applies a configuration's
// settings here, the settings loader resets them here, and the update task reads the live values back
// from here before a configuration is saved. Consumers below the shell are reached directly (GUI state
// store, hidden menu items, language, level-of-detail load order, render quality); those above it
// (attribute keys, automatic labels) are hooks that the start-up joins, and full screen is the registered
// kiosk window's. Values whose consumer this program does not have are held here, so a saved
// configuration keeps them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/jobs/Routine.h"
#include "core/json/OrderedJson.h"

namespace qzr::core {
class GuiStateHandler;
class MessageManager;
}  // namespace qzr::core
namespace qzr::model::render {
class QualityController;
}
namespace qzr::shell {
class MenuItemManager;
}

namespace qzr::shell::settings {

class IConfigComments;

// The hidden menu items of a text as the user types them: names or numbers separated by commas.
std::vector<std::string> HiddenMenuItemsFromText(std::string_view text);

// The window that kiosk mode shows full screen; the settings panel registers it.
class IKioskWindow {
public:
    virtual ~IKioskWindow() = default;
    virtual void ShowFullScreen(bool fullScreen) = 0;
};

class SettingsTargets {
public:
    // The kiosk window full screen, or back to a window; nothing without one.
    void ApplyKioskMode(bool fullScreen) const;

    // What the configurations act on in the program, handed in by the settings' installer (each read when
    // a configuration is applied; unset, or answering null: passed over, read as empty): the window that
    // kiosk mode makes full screen, the hidden menu items and the render quality.
    std::function<IKioskWindow*()> KioskWindow;
    std::function<MenuItemManager*()> MenuItems;
    std::function<model::render::QualityController*()> Quality;
    // The open model's GUI state store, which takes a configuration's view settings, its comments,
    // which take its tags and give a saved configuration its comments, and its message bus, which hears
    // that a view is about to be applied.
    std::function<core::GuiStateHandler*()> GuiState;
    std::function<IConfigComments*()> Comments;
    std::function<core::MessageManager*()> Messages;

    // Hooks of the libraries above the shell; unset hooks do nothing and read as empty.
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
    static constexpr double DefaultLodFrustumTrianglesFactor = 0.5;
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
    double _lodFactor = DefaultLodFrustumTrianglesFactor;
    bool _lodHighest = false;
    const void* _appliedTo = nullptr;
};

}  // namespace qzr::shell::settings
