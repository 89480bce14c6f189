#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qzr::platform {

class StoredSettings;

// The recently opened projects (URLs or paths), in the order the recent-project list keeps them.
class RecentProjectsRepository {
public:
    static constexpr std::string_view Key = "RecentProjects";

    using UrlConverter = std::function<std::string(const std::string&)>;

    // `convertToDownloadUrl` turns each stored entry into the address it is opened from; without one the
    // entries are returned as stored.
    explicit RecentProjectsRepository(StoredSettings& settings, UrlConverter convertToDownloadUrl = {});
    RecentProjectsRepository();

    // On a read failure the entries read before it are returned; the stored text is copied under
    // "RecentProjects.Unreadable" first, so that the next write cannot lose what could not be read.
    std::vector<std::string> GetRecentList() const;
    void SetRecentList(const std::vector<std::string>& list);

private:
    StoredSettings& _settings;
    UrlConverter _convert;
};

// Copies a stored value that could not be read aside (under "<key>.Unreadable") unless that exact text is
// already kept there, and saves.
void KeepUnreadableValue(StoredSettings& settings, std::string_view key, const std::string& value);

}  // namespace qzr::platform
