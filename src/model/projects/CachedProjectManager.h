#pragma once

// The copies of web packages saved on the device: one folder each below the cache root, holding the
// package files under numbers, the map from each URL to its file ("projectCacheMapping", written last)
// and the project's location ("projectCache"). A save in progress keeps a lock file open so that no
// listing, here or in another running instance, deletes its folder.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/jobs/Routine.h"
#include "model/projects/CacheOptions.h"

namespace qzr::platform {
class IFileDownloaderFactory;
}

namespace qzr::model {
class ModelFilePathProvider;
}

namespace qzr::model::projects {

class CachedProjectManager {
public:
    static constexpr const char* CacheDirectoryName = "ProjectCache";
    static constexpr const char* CacheInfoFileName = "projectCache";
    static constexpr const char* CacheLockFileName = "lockfile";
    static constexpr const char* CacheMappingFileName = "projectCacheMapping";

    struct CachedProject {
        // In normal form.
        std::string ProjectUrl;
        std::string Directory;
    };
    struct ProjectCacheInfo {
        std::string ProjectUrl;
    };

    // The copies below `root` (the cache root itself).
    explicit CachedProjectManager(std::filesystem::path root);

    // The process-wide copies, below the user's data folder ("$XDG_DATA_HOME/qzr-viewer/ProjectCache").
    static CachedProjectManager& Instance();
    // Replaces the process-wide manager (tests); null goes back to the default on next use.
    static void SetInstance(std::unique_ptr<CachedProjectManager> manager);
    static std::filesystem::path DefaultRoot();

    const std::filesystem::path& CacheDirectoryPath() const { return _root; }

    // The finished copies, in listing order; invalid folders that are not locked are removed.
    std::vector<CachedProject> GetCachedProjects() const;
    // The first finished copy saved from `projectUrl`, or null.
    std::shared_ptr<CachedProject> FindCachedProject(const std::string& projectUrl) const;
    static bool IsValidProjectCache(const std::filesystem::path& directory);
    // Raises on unreadable or unparsable files.
    static ProjectCacheInfo GetProjectCacheInfo(const std::filesystem::path& directory);

    // Saves a copy into a new folder; `progress` receives the fraction done after each step. A save that
    // fails or is abandoned leaves no folder behind; its error reaches the caller.
    core::Routine CacheProject(std::string projectUrl, std::shared_ptr<ModelFilePathProvider> paths,
                               std::shared_ptr<platform::IFileDownloaderFactory> factory,
                               CacheOptions options, float* progress = nullptr);
    // Deletes every finished copy saved from `project`.
    void DeleteProject(const std::string& project) const;
    static void DeleteProjectDirectory(const std::filesystem::path& directory);
    static bool IsLocked(const std::filesystem::path& directory);
    static std::filesystem::path GetLockFileName(const std::filesystem::path& directory);

    // The folder name of a save begun at `utcTicks`: the binary form of the universal time.
    static std::string FolderName(std::int64_t utcTicks);

private:
    std::filesystem::path _root;
};

}  // namespace qzr::model::projects
