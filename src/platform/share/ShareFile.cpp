#include "platform/share/ShareFile.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <mutex>
#include <string_view>
#include <utility>

#include "core/logging/IDebugLogger.h"
#include "platform/access/IFileDownloader.h"

extern char** environ;

namespace qzr::platform {
namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

ShareFile::Sink& CurrentSink() {
    static ShareFile::Sink sink = &ShareFile::OpenContainingFolder;
    return sink;
}

std::string StripFileScheme(std::string url) {
    constexpr std::string_view scheme = "file://";
    if (url.rfind(scheme, 0) == 0) {
        url.erase(0, scheme.size());
    }
    return url;
}

}  // namespace

void ShareFile::Share(const IFileDownloader& finishedRequest) {
    if (const auto error = finishedRequest.ErrorMessage(); error && !error->empty()) {
        core::Logger().LogError("Cancelling share, reason: " + *error);
        return;
    }
    Share(finishedRequest.Url());
}

void ShareFile::Share(const std::string& url) {
    Sink sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = CurrentSink();
    }
    if (sink) {
        sink(StripFileScheme(url));
    }
}

void ShareFile::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    CurrentSink() = std::move(sink);
}

void ShareFile::ResetSink() {
    SetSink(&ShareFile::OpenContainingFolder);
}

void ShareFile::OpenContainingFolder(const std::string& localPath) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(localPath, error).parent_path();
    if (error || folder.empty()) {
        core::Logger().LogError("Cannot share '" + localPath + "': the file has no folder.");
        return;
    }
    std::string program = "xdg-open";
    std::string argument = folder.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        core::Logger().LogWarning("Cannot open the folder of the shared file: xdg-open is not available.");
        return;
    }
    // Do not wait for the file manager; reap the launcher so it does not linger as a zombie.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
}

}  // namespace qzr::platform
