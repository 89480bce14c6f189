#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "base/Errors.h"
#include "base/Generator.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/Routine.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"
#include "platform/cache/FileCache.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::platform {

// The process-wide caches of decoded model files, one per content type, and the downloads in progress.
// A cached download of a URL that is already being fetched waits for that transfer and answers from the
// cache, so several waiters cost one transfer. Main thread only.
class FileCacheManager {
public:
    // Decodes a whole downloaded file on a worker thread; null or an error means it cannot be decoded.
    template <typename T>
    using UnzipFunction = std::function<std::shared_ptr<T>(const shared::ChunkedData&)>;
    // A step sequence over the downloaded data: null while it works, then the decoded objects.
    template <typename T>
    using Decoder = std::function<base::Generator<std::shared_ptr<T>>(shared::ChunkedData)>;
    template <typename T>
    using ResultCallback = std::function<void(std::shared_ptr<T>)>;

    // Registers the cache of T (the owners of the content types do this once: attribute lookup groups with
    // room for 5 files, texture frame collections for 30) and how its files are decoded.
    template <typename T>
    static void RegisterFileCache(std::shared_ptr<FileCache<T>> cache, UnzipFunction<T> unzip = {}) {
        Register(typeid(T), std::move(cache),
                 unzip ? std::make_shared<UnzipFunction<T>>(std::move(unzip)) : nullptr);
    }
    // The cache of T, null when none is registered.
    template <typename T>
    static std::shared_ptr<FileCache<T>> GetFileCache() {
        return std::static_pointer_cast<FileCache<T>>(FindCache(typeid(T)));
    }

    static bool IsAnyJobRunning(const std::string& url);
    // Logs the warning "Job is already running '<url>'" when it is.
    static void AddRunningJob(const std::string& url);
    static void RemoveRunningJob(const std::string& url);
    // Forgets every cache and running download (tests).
    static void Reset();

    // With the registered decoding of T.
    template <typename T>
    static core::Routine DownloadAndCacheFile(std::shared_ptr<IFileDownloaderFactory> factory,
                                              std::shared_ptr<RequestPath> path, ResultCallback<T> callback) {
        return DownloadAndCacheFile<T>(std::move(factory), std::move(path), Decoder<T>(&UnzipData<T>),
                                       std::move(callback));
    }

    // Waits for a running download of the same URL, answers from the cache, or downloads, decodes and
    // caches. The callback is called exactly once; with null when the object is not available. Errors of the
    // factory and the decoder reach the caller's job after that call.
    template <typename T>
    static core::Routine DownloadAndCacheFile(std::shared_ptr<IFileDownloaderFactory> factory,
                                              std::shared_ptr<RequestPath> path, Decoder<T> decoder,
                                              ResultCallback<T> callback);

    // Starts a worker job decoding `data` with the registered function of T; yields null while it runs and
    // the object (null when it could not be decoded) once when it is done.
    template <typename T>
    static base::Generator<std::shared_ptr<T>> UnzipData(shared::ChunkedData data);

private:
    static void Register(std::type_index type, std::shared_ptr<void> cache, std::shared_ptr<void> unzip);
    static std::shared_ptr<void> FindCache(std::type_index type);
    static std::shared_ptr<void> FindUnzip(std::type_index type);

    // Takes the URL off the running set however the routine ends (finished, failed or stopped).
    struct RunningMark {
        std::string url;
        bool active = false;
        ~RunningMark() {
            if (active)
                RemoveRunningJob(url);
        }
    };
};

template <typename T>
core::Routine FileCacheManager::DownloadAndCacheFile(std::shared_ptr<IFileDownloaderFactory> factory,
                                                     std::shared_ptr<RequestPath> path, Decoder<T> decoder,
                                                     ResultCallback<T> callback) {
    const std::string url = path ? path->Url : std::string();
    auto reply = [&callback](std::shared_ptr<T> value) {
        if (callback)
            callback(std::move(value));
    };
    while (IsAnyJobRunning(url)) {
        co_yield nullptr;
    }
    auto cache = GetFileCache<T>();
    if (cache) {
        if (auto hit = cache->GetValue(url)) {
            reply(std::move(hit));
            co_return;
        }
    }

    RunningMark mark{url};
    AddRunningJob(url);
    mark.active = true;
    std::shared_ptr<IFileDownloader> downloader;
    try {
        if (!factory) {
            throw base::ArgumentNullError("factory");
        }
        downloader = factory->Create();
        downloader->Init(path);
    } catch (...) {
        reply(nullptr);
        throw;
    }
    while (!downloader->IsDone()) {
        co_yield nullptr;
    }
    if (auto error = downloader->ErrorMessage(); error && !error->empty()) {
        reply(nullptr);
        co_return;
    }

    std::shared_ptr<T> kept;
    std::exception_ptr failure;
    {
        std::optional<base::Generator<std::shared_ptr<T>>> sequence;
        std::optional<typename base::Generator<std::shared_ptr<T>>::Iterator> it;
        try {
            sequence.emplace(decoder(downloader->Buffer()));
            it.emplace(sequence->begin());
        } catch (...) {
            failure = std::current_exception();
        }
        while (!failure && !(*it == std::default_sentinel)) {
            bool wait = false;
            if (std::shared_ptr<T> value = **it) {
                kept = std::move(value);
            } else {
                wait = true;
            }
            if (wait) {
                co_yield nullptr;
            }
            try {
                ++*it;
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    if (failure) {
        reply(nullptr);
        std::rethrow_exception(failure);
    }
    if (kept && cache && !cache->GetValue(url)) {
        cache->AddValue(url, kept);
    }
    reply(std::move(kept));
}

template <typename T>
base::Generator<std::shared_ptr<T>> FileCacheManager::UnzipData(shared::ChunkedData data) {
    auto unzip = std::static_pointer_cast<UnzipFunction<T>>(FindUnzip(typeid(T)));
    if (!unzip) {
        throw base::InvalidOperationError("No decoding is registered for this file type");
    }
    auto result = std::make_shared<std::shared_ptr<T>>();
    auto job = std::make_shared<core::VoidAsyncJob>([unzip, data, result] { *result = (*unzip)(data); });
    job->Start();
    while (!job->IsDone()) {
        co_yield nullptr;
    }
    std::shared_ptr<T> value = std::move(*result);
    co_yield std::move(value);
}

}  // namespace qzr::platform
