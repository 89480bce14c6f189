#include "platform/settings/RecentProjectsRepository.h"

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "platform/settings/StoredSettings.h"

namespace qzr::platform {

void KeepUnreadableValue(StoredSettings& settings, std::string_view key, const std::string& value) {
    std::string asideKey = std::string(key) + ".Unreadable";
    if (settings.GetString(asideKey) == value) {
        return;
    }
    try {
        settings.SetString(asideKey, value);
        settings.Save();
        core::Logger().LogWarning("The unreadable value of \"" + std::string(key) + "\" was kept as \"" +
                                  asideKey + "\"");
    } catch (const std::exception& e) {
        core::Logger().LogError("The unreadable value of \"" + std::string(key) +
                                "\" could not be kept: " + e.what());
    }
}

RecentProjectsRepository::RecentProjectsRepository(StoredSettings& settings,
                                                   UrlConverter convertToDownloadUrl)
    : _settings(settings), _convert(std::move(convertToDownloadUrl)) {}

RecentProjectsRepository::RecentProjectsRepository() : RecentProjectsRepository(StoredSettings::Current()) {}

std::vector<std::string> RecentProjectsRepository::GetRecentList() const {
    std::vector<std::string> list;
    auto stored = _settings.GetString(Key);
    if (!stored) {
        return list;
    }
    try {
        auto json = nlohmann::json::parse(*stored);
        if (!json.is_object()) {
            throw base::FormatError("The recent project list is no JSON object");
        }
        auto member = json.find("RecentProjects");
        if (member == json.end() || member->is_null()) {
            return list;
        }
        if (!member->is_array()) {
            throw base::FormatError("\"RecentProjects\" is no array");
        }
        for (const auto& entry : *member) {
            std::string text = entry.get<std::string>();
            list.push_back(_convert ? _convert(text) : text);
        }
    } catch (const std::exception& e) {
        core::Logger().LogError("Error while deserializing recent project list");
        core::Logger().LogError(e.what());
        KeepUnreadableValue(_settings, Key, *stored);
    }
    return list;
}

void RecentProjectsRepository::SetRecentList(const std::vector<std::string>& list) {
    core::OrderedJson json;
    json["RecentProjects"] = list;
    _settings.SetString(Key, json.dump());
    _settings.Save();
}

}  // namespace qzr::platform
