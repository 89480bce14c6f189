#pragma once

// Which menu elements the configuration hides: the hidden-menu-items setting names element identifiers,
// and every element whose activator matches one of them (or depends on one) is hidden. The same list
// hides the whole menu ("All") while the VR display hides the user interface.

#include <string>
#include <string_view>
#include <vector>

#include "core/messages/Event.h"
#include "interaction/input/UiIds.h"

namespace qzr::shell {

struct MenuItemActivationData {
    interaction::UIID Id = interaction::UIID::All;
    bool Active = true;

    bool IsAffected(interaction::UIID id) const { return Id == interaction::UIID::All || Id == id; }
};

// The elements hidden together with a parent: one level only.
class MenuItemDependencies {
public:
    using UIID = interaction::UIID;

    static bool CheckDependency(UIID targetId, UIID hiddenId);
    static bool IsHidden(UIID targetId, const std::vector<UIID>& hiddenIds);
    static bool IsAffectedByChangeEvent(UIID targetId, UIID triggeringId, const std::vector<UIID>& hiddenIds);
};

// Whether an element is shown: activators of one element are combined by AND.
class IMenuItemActivator {
public:
    virtual ~IMenuItemActivator() = default;
    virtual bool IsVisible() const = 0;
    virtual void SetActiveState(bool newValue) = 0;
};

// The service that keeps the hidden list and tells the activators when it changes.
class MenuItemManager {
public:
    using UIID = interaction::UIID;

    core::Event<const MenuItemActivationData&> OnMenuItemVisibilityChange;

    const std::vector<std::string>& Config() const { return _config; }
    // Shows every element again, then hides those the texts name, one notification per hidden identifier.
    void SetConfig(std::vector<std::string> texts);

    bool IsHidden(UIID id) const { return MenuItemDependencies::IsHidden(id, _hidden); }
    bool IsVisible(UIID id) const { return !IsHidden(id); }
    bool IsAffectedByChangeEvent(UIID elementToChange, UIID id) const;
    // Changes one entry of the hidden list without touching Config.
    void UpdateVisibilityTemporarily(UIID id, bool visible);
    const std::vector<UIID>& HiddenIds() const { return _hidden; }

    // The identifiers the texts name, in order; texts that name none are skipped with a warning.
    static std::vector<UIID> ParseConfig(const std::vector<std::string>& texts);
    // The texts of the user's setting: element names or numbers separated by commas.
    static std::vector<std::string> SplitSetting(std::string_view setting);

    // The name of the user's stored setting.
    static constexpr const char* SettingKey = "HiddenMenuItems";

private:
    void Notify(UIID id, bool active);

    std::vector<UIID> _hidden;
    std::vector<std::string> _config;
};

}  // namespace qzr::shell
