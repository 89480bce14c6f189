#include "shell/MenuItemManager.h"

#include <algorithm>
#include <unordered_map>

#include "shell/UIMapping.h"

namespace qzr::shell {

using interaction::UIID;

namespace {

const std::unordered_map<UIID, std::vector<UIID>>& Dependencies() {
    static const std::unordered_map<UIID, std::vector<UIID>> table = {
        {UIID::RightMenu,
         {UIID::ShowPackagesPanel, UIID::ViewPanelVisible, UIID::LineTracking, UIID::ShowAvatars,
          UIID::ShowCommentsPanel, UIID::OpenSketchMode, UIID::ProjectTreeVisible}},
        {UIID::ClippingModes, {UIID::ClippingModeSettings}},
    };
    return table;
}

}  // namespace

bool MenuItemDependencies::CheckDependency(UIID targetId, UIID hiddenId) {
    if (targetId == hiddenId || hiddenId == UIID::All) {
        return true;
    }
    const auto& table = Dependencies();
    const auto it = table.find(hiddenId);
    return it != table.end() && std::find(it->second.begin(), it->second.end(), targetId) != it->second.end();
}

bool MenuItemDependencies::IsHidden(UIID targetId, const std::vector<UIID>& hiddenIds) {
    return std::any_of(hiddenIds.begin(), hiddenIds.end(),
                       [targetId](UIID hidden) { return CheckDependency(targetId, hidden); });
}

bool MenuItemDependencies::IsAffectedByChangeEvent(UIID targetId, UIID triggeringId,
                                                   const std::vector<UIID>& /*hiddenIds*/) {
    return triggeringId == UIID::All || triggeringId == targetId || CheckDependency(targetId, triggeringId);
}

std::vector<UIID> MenuItemManager::ParseConfig(const std::vector<std::string>& texts) {
    std::vector<UIID> ids;
    for (const std::string& text : texts) {
        UIID id = UIID::Undefined;
        if (UIIDParser::TryParseUIID(text, id)) {
            ids.push_back(id);
        }
    }
    return ids;
}

std::vector<std::string> MenuItemManager::SplitSetting(std::string_view setting) {
    std::vector<std::string> texts;
    std::size_t start = 0;
    while (start <= setting.size()) {
        const std::size_t comma = std::min(setting.find(',', start), setting.size());
        const std::string_view text = setting.substr(start, comma - start);
        if (text.find_first_not_of(" \t") != std::string_view::npos) {
            texts.emplace_back(text);
        }
        start = comma + 1;
    }
    return texts;
}

void MenuItemManager::SetConfig(std::vector<std::string> texts) {
    _config = std::move(texts);
    Notify(UIID::All, true);
    _hidden = ParseConfig(_config);
    // A copy: an observer may change the list while it is told.
    const std::vector<UIID> hidden = _hidden;
    for (const UIID id : hidden) {
        Notify(id, false);
    }
}

bool MenuItemManager::IsAffectedByChangeEvent(UIID elementToChange, UIID id) const {
    return MenuItemDependencies::IsAffectedByChangeEvent(id, elementToChange, _hidden);
}

void MenuItemManager::UpdateVisibilityTemporarily(UIID id, bool visible) {
    if (id == UIID::All) {
        _hidden.clear();
    }
    const auto it = std::find(_hidden.begin(), _hidden.end(), id);
    if (it != _hidden.end() && visible) {
        _hidden.erase(it);
    } else if (it == _hidden.end() && !visible) {
        _hidden.push_back(id);
    }
    Notify(id, visible);
}

void MenuItemManager::Notify(UIID id, bool active) {
    if (OnMenuItemVisibilityChange.Count() == 0) {
        return;
    }
    OnMenuItemVisibilityChange.Invoke(MenuItemActivationData{id, active});
}

}  // namespace qzr::shell
