#pragma once

// The projects the user opened, newest first, at most 20, kept in the stored per-user settings. Paths are
// compared as folders, so one project written in two ways is listed once.

#include <string>
#include <vector>

namespace qzr::platform {
class StoredSettings;
}

namespace qzr::model::projects {

class RecentProjectManager {
public:
    static constexpr std::size_t MaxProjectsToRemember = 20;

    // Over whatever stored settings are current at each call.
    static RecentProjectManager& Instance();
    explicit RecentProjectManager(platform::StoredSettings* settings = nullptr);

    // In normal form (each entry converted to its download URL).
    std::vector<std::string> GetRecentProjects() const;
    // Moves the project to the front (adding it when new) and forgets the oldest beyond 20.
    void AddProject(const std::string& projectUrl);
    void Remove(const std::string& projectUrl);

private:
    platform::StoredSettings& Settings() const;

    platform::StoredSettings* _settings;
};

}  // namespace qzr::model::projects
