/*
 * Keeps the recent list in the stored settings and none of it in memory: each operation reads the
 * whole list through a short-lived repository, and a change writes the whole list back. AddProject
 * lets Remove clear an earlier entry first, which turns adding a listed project into a move to the
 * front.
 */
#include "model/projects/RecentProjectManager.h"

#include <algorithm>

#include "model/projects/ProjectCacheLoader.h"
#include "platform/settings/RecentProjectsRepository.h"
#include "platform/settings/StoredSettings.h"
#include "shared/uri/PathHelper.h"

namespace qzr::model::projects {

namespace {

platform::RecentProjectsRepository Repository(platform::StoredSettings& settings) {
    return platform::RecentProjectsRepository(settings, &ProjectCacheLoader::ConvertToDownloadUrl);
}

}  // namespace

RecentProjectManager& RecentProjectManager::Instance() {
    static RecentProjectManager instance;
    return instance;
}

RecentProjectManager::RecentProjectManager(platform::StoredSettings* settings) : _settings(settings) {}

platform::StoredSettings& RecentProjectManager::Settings() const {
    return _settings != nullptr ? *_settings : platform::StoredSettings::Current();
}

std::vector<std::string> RecentProjectManager::GetRecentProjects() const {
    return Repository(Settings()).GetRecentList();
}

void RecentProjectManager::AddProject(const std::string& projectUrl) {
    // Removing first also frees a place: with 20 entries, adding one of them again goes to 19 and
    // back to 20, and nothing is lost. A new project makes 21, and the last one is cut off.
    Remove(projectUrl);
    std::vector<std::string> list = GetRecentProjects();
    list.insert(list.begin(), projectUrl);
    if (list.size() > MaxProjectsToRemember) {
        list.resize(MaxProjectsToRemember);
    }
    Repository(Settings()).SetRecentList(list);
}

void RecentProjectManager::Remove(const std::string& projectUrl) {
    std::vector<std::string> list = GetRecentProjects();
    std::erase_if(list, [&](const std::string& entry) {
        return shared::PathHelper::ArePathsEqual(entry, projectUrl, shared::PathType::Folder);
    });
    Repository(Settings()).SetRecentList(list);
}

}  // namespace qzr::model::projects
