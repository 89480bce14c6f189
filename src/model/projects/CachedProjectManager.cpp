/*
 * Saves web packages into folders below one root and lists, finds and deletes them again. A save
 * makes a folder, locks it, lets a ProjectCacheLoader fill it step by step and then writes the
 * info file. A folder counts as a copy only when that file can be read and the map file is
 * present. Listing and searching hand folders that fail this test to DeleteProjectDirectory, which
 * asks IsLocked first and so leaves a save that is still running alone.
 */
#include "model/projects/CachedProjectManager.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/Errors.h"
#include "core/jobs/InnerWait.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/time/DateTime.h"
#include "model/projects/ProjectCacheLoader.h"
#include "platform/access/CustomIO.h"
#include "shared/uri/PathHelper.h"

namespace qzr::model::projects {

namespace {

std::unique_ptr<CachedProjectManager> g_instance;

// The lock of a save: the file holds the process id, and the process holds an exclusive lock on it for as
// long as the save runs, so another process that cannot take the lock knows the folder is in use.
class LockFile {
public:
    // LOCK_NB makes a held lock fail at once instead of blocking. O_CLOEXEC matters because a
    // flock belongs to the open file: a program started with the descriptor would keep the folder
    // locked. Each failure calls Close itself, as no destructor runs when a constructor throws.
    explicit LockFile(const std::filesystem::path& file) {
        _fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (_fd < 0 || ::flock(_fd, LOCK_EX | LOCK_NB) != 0) {
            Close();
            throw base::IOError("Cannot lock " + file.string());
        }
        const std::string text = "\xEF\xBB\xBF" + std::to_string(::getpid());
        // A short write is a failure too, since a cut-off number would name another process.
        if (::write(_fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            Close();
            throw base::IOError("Cannot write " + file.string());
        }
    }
    ~LockFile() { Close(); }
    void Close() {
        if (_fd >= 0) {
            ::close(_fd);
            _fd = -1;
        }
    }

private:
    int _fd = -1;
};

}  // namespace

CachedProjectManager::CachedProjectManager(std::filesystem::path root) : _root(std::move(root)) {}

std::filesystem::path CachedProjectManager::DefaultRoot() {
    std::filesystem::path data;
    // A relative or empty XDG_DATA_HOME is passed over; HOME=/home/u then gives
    // /home/u/.local/share/qzr-viewer/ProjectCache.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        data = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        data = std::filesystem::path(home) / ".local/share";
    } else {
        throw base::IOError("There is no home folder for the saved projects");
    }
    return data / "qzr-viewer" / CacheDirectoryName;
}

CachedProjectManager& CachedProjectManager::Instance() {
    if (!g_instance) {
        g_instance = std::make_unique<CachedProjectManager>(DefaultRoot());
    }
    return *g_instance;
}

void CachedProjectManager::SetInstance(std::unique_ptr<CachedProjectManager> manager) {
    g_instance = std::move(manager);
}

// With bit 62 set, ticks from 0 to 2^62 - 1 give names of 19 digits, so sorting them as text, as
// GetCachedProjects does, sorts them by time. For example, 638000000000000000 becomes
// 5249686018427387904.
std::string CachedProjectManager::FolderName(std::int64_t utcTicks) {
    return std::to_string(utcTicks | (std::int64_t{1} << 62));
}

std::filesystem::path CachedProjectManager::GetLockFileName(const std::filesystem::path& directory) {
    return directory / CacheLockFileName;
}

CachedProjectManager::ProjectCacheInfo CachedProjectManager::GetProjectCacheInfo(
    const std::filesystem::path& directory) {
    const std::string text = platform::CustomIO::FileReadAllText((directory / CacheInfoFileName).string());
    const auto json = nlohmann::json::parse(text);
    ProjectCacheInfo info;
    if (json.is_object() && json.contains("ProjectUrl") && json["ProjectUrl"].is_string()) {
        info.ProjectUrl = ProjectCacheLoader::ConvertToDownloadUrl(json["ProjectUrl"].get<std::string>());
    } else {
        throw base::FormatError("The project cache info has no ProjectUrl");
    }
    return info;
}

// The error codes turn a missing folder into a plain false. Of the map file only its presence is
// checked, not its content.
bool CachedProjectManager::IsValidProjectCache(const std::filesystem::path& directory) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(directory / CacheInfoFileName, error) ||
        !std::filesystem::is_regular_file(directory / CacheMappingFileName, error)) {
        return false;
    }
    try {
        GetProjectCacheInfo(directory);
        return true;
    } catch (const std::exception& e) {
        core::Logger().LogError(std::string("Error while validating project info file\n") + e.what());
        return false;
    }
}

std::vector<CachedProjectManager::CachedProject> CachedProjectManager::GetCachedProjects() const {
    std::vector<CachedProject> projects;
    std::error_code error;
    if (!std::filesystem::is_directory(_root, error)) {
        return projects;
    }
    // The paths are collected first, so that no folder is deleted while the iterator still walks
    // the root.
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(_root, error)) {
        if (entry.is_directory()) {
            folders.push_back(entry.path());
        }
    }
    // Folders are named by the time their save began: listing them in that order puts the oldest copy
    // first on every file system.
    std::sort(folders.begin(), folders.end());
    for (const auto& folder : folders) {
        if (IsValidProjectCache(folder)) {
            projects.push_back({GetProjectCacheInfo(folder).ProjectUrl, folder.string()});
        } else {
            core::Logger().Log("Found invalid project cache '" + folder.string() + "'");
            DeleteProjectDirectory(folder);
        }
    }
    return projects;
}

// With several copies of one location the oldest is returned. Searching also removes invalid
// folders, as listing does.
std::shared_ptr<CachedProjectManager::CachedProject> CachedProjectManager::FindCachedProject(
    const std::string& projectUrl) const {
    for (auto& project : GetCachedProjects()) {
        if (shared::PathHelper::ArePathsEqual(project.ProjectUrl, projectUrl, shared::PathType::Folder)) {
            return std::make_shared<CachedProject>(std::move(project));
        }
    }
    return nullptr;
}

// A held flock settles the question. When the lock is free, the process id in the file decides, so
// a file left by a process that has ended does not keep its folder for good.
bool CachedProjectManager::IsLocked(const std::filesystem::path& directory) {
    const auto file = GetLockFileName(directory);
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return false;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // The holder cannot be determined, so the folder is kept.
        return true;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        // The saving process still holds it.
        return true;
    }
    try {
        std::string text = platform::CustomIO::FileReadAllText(file.string());
        std::size_t used = 0;
        const long long pid = std::stoll(text, &used);
        while (used < text.size() && std::isspace(static_cast<unsigned char>(text[used]))) {
            ++used;
        }
        // To kill, zero and negative numbers mean process groups, so they must not reach it. Only
        // white space may follow the number: "12" passes, "12x" does not.
        if (used != text.size() || pid <= 0) {
            return false;
        }
        // Signal 0 sends nothing and only tests whether the process exists; EPERM means that it
        // does but may not be signalled.
        return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    } catch (...) {
        return false;
    }
}

// Errors of the removal are logged, not raised. The destructor in CacheProject relies on this,
// since an exception leaving a destructor ends the program.
void CachedProjectManager::DeleteProjectDirectory(const std::filesystem::path& directory) {
    core::Logger().Log("Deleting project cache '" + directory.string() + "'");
    try {
        if (IsLocked(directory)) {
            core::Logger().Log("Directory is locked");
            return;
        }
        std::filesystem::remove_all(directory);
        core::Logger().Log("Deleting done");
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Error while deleting project cache directory\n") + error.what());
    }
}

void CachedProjectManager::DeleteProject(const std::string& project) const {
    std::error_code error;
    if (!std::filesystem::is_directory(_root, error)) {
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(_root, error)) {
        // The validity test must come first, because GetProjectCacheInfo raises on a folder
        // without a readable info file.
        if (entry.is_directory() && IsValidProjectCache(entry.path()) &&
            shared::PathHelper::ArePathsEqual(GetProjectCacheInfo(entry.path()).ProjectUrl, project,
                                              shared::PathType::Folder)) {
            DeleteProjectDirectory(entry.path());
        }
    }
}

core::Routine CachedProjectManager::CacheProject(std::string projectUrl,
                                                 std::shared_ptr<ModelFilePathProvider> paths,
                                                 std::shared_ptr<platform::IFileDownloaderFactory> factory,
                                                 CacheOptions options, float* progress) {
    std::filesystem::create_directories(_root);
    const std::filesystem::path folder = _root / FolderName(core::DateTime::UtcNow().Ticks());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    // Closing, on every end: the lock goes, and an unfinished folder goes with everything stored so far.
    struct Closing {
        std::filesystem::path folder;
        std::unique_ptr<LockFile> lock;
        std::unique_ptr<ProjectCacheLoader> loader;
        bool successful = false;
        // The loader goes first, while the folder is still locked. The lock file must be gone
        // before DeleteProjectDirectory runs: it names this very process, which is alive, so
        // IsLocked would say true and the unfinished folder would stay.
        ~Closing() {
            loader.reset();
            lock.reset();
            std::error_code ignored;
            std::filesystem::remove(GetLockFileName(folder), ignored);
            if (!successful) {
                DeleteProjectDirectory(folder);
            }
        }
    } closing{folder, nullptr, nullptr};
    closing.lock = std::make_unique<LockFile>(GetLockFileName(folder));
    closing.loader = std::make_unique<ProjectCacheLoader>(projectUrl, folder.string(), paths, factory);
    // Declared after closing and so destroyed before it: an abandoned load is gone before the
    // loader it runs on.
    core::Routine load = closing.loader->Load(options);
    while (load.Step()) {
        if (progress != nullptr) {
            *progress = closing.loader->Progress();
        }
        // The load's own wait (for a download or the writer) is this routine's: the frames may rest.
        co_yield core::InnerWait(load);
    }
    if (progress != nullptr) {
        *progress = closing.loader->Progress();
    }
    core::OrderedJson info;
    info["ProjectUrl"] = projectUrl;
    // Written after the load, since IsValidProjectCache accepts no folder without this file. If
    // the write raises, successful is still false and the folder is deleted.
    platform::CustomIO::FileWriteAllText((folder / CacheInfoFileName).string(), info.dump(2),
                                         platform::TextEncoding::Utf8);
    closing.successful = true;
}

}  // namespace qzr::model::projects
