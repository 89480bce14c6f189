#include "platform/cache/FileCacheManager.h"

#include <unordered_map>
#include <unordered_set>

#include "core/logging/IDebugLogger.h"
#include "platform/http/UriRedaction.h"

namespace qzr::platform {

namespace {

struct Tables {
    std::unordered_map<std::type_index, std::shared_ptr<void>> caches;
    std::unordered_map<std::type_index, std::shared_ptr<void>> unzips;
    std::unordered_set<std::string> runningJobs;
};

Tables& State() {
    static Tables tables;
    return tables;
}

}  // namespace

void FileCacheManager::Register(std::type_index type, std::shared_ptr<void> cache,
                                std::shared_ptr<void> unzip) {
    State().caches[type] = std::move(cache);
    if (unzip) {
        State().unzips[type] = std::move(unzip);
    }
}

std::shared_ptr<void> FileCacheManager::FindCache(std::type_index type) {
    auto it = State().caches.find(type);
    return it == State().caches.end() ? nullptr : it->second;
}

std::shared_ptr<void> FileCacheManager::FindUnzip(std::type_index type) {
    auto it = State().unzips.find(type);
    return it == State().unzips.end() ? nullptr : it->second;
}

bool FileCacheManager::IsAnyJobRunning(const std::string& url) {
    return State().runningJobs.count(url) != 0;
}

void FileCacheManager::AddRunningJob(const std::string& url) {
    if (!State().runningJobs.insert(url).second) {
        core::Logger().LogWarning("Job is already running '" + RedactUri(url) + "'");
    }
}

void FileCacheManager::RemoveRunningJob(const std::string& url) {
    State().runningJobs.erase(url);
}

void FileCacheManager::Reset() {
    State() = Tables{};
}

}  // namespace qzr::platform
