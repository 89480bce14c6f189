/*
 * Downloads the keys file of one source, unpacks it on a worker and hands the strings to a
 * callback. Execute is a coroutine that yields while the download runs and again while the worker
 * runs. When it ends in a failure, it stores the failure text before it calls the callback with
 * false and an empty list, so the callback can already read the text.
 */
#include "attributes/keys_and_sets/AttributeKeysLoader.h"

#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Utf8.h"
#include "model/files/ZipUtils.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::attributes {

AttributeKeysLoader::AttributeKeysLoader(AttributeSource source, Callback callback)
    : AttributeKeysLoader(source, std::move(callback), AttributeServices::Downloaders(),
                          AttributeServices::Paths()) {}

AttributeKeysLoader::AttributeKeysLoader(
    AttributeSource source, Callback callback,
    std::shared_ptr<platform::IFileDownloaderFactory> fileDownloaderFactory,
    std::shared_ptr<const model::ModelFilePathProvider> modelFilePathProvider)
    : _callback(std::move(callback)),
      _fileDownloaderFactory(std::move(fileDownloaderFactory)),
      _modelFilePathProvider(std::move(modelFilePathProvider)),
      _source(source) {}

core::Routine AttributeKeysLoader::Execute() {
    Running running(*this);
    auto path =
        std::make_shared<platform::RequestPath>(_modelFilePathProvider->GetAttributeKeysFilePath(_source));
    auto downloader = _fileDownloaderFactory->Create();
    downloader->Init(path);
    while (!downloader->IsDone()) {
        // The condition holds a bare pointer; the local `downloader` lives in the coroutine frame
        // across the yield and keeps the object alive.
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    const auto buffer = downloader->Buffer();
    const auto fail = [this](std::string cause) {
        _failure = std::move(cause);
        if (_callback) {
            _callback(false, {});
        }
    };
    // An error text of nothing but white space counts as no error, and the buffer then decides.
    if (error && !core::Utf8::Trim(*error).empty()) {
        fail("The attribute keys " + path->Url + " cannot be downloaded: " + *error);
        co_return;
    }
    // An empty file is a damaged one: a model always has keys.
    if (!buffer || buffer->Length == 0) {
        fail("The attribute keys " + path->Url + " are empty");
        co_return;
    }
    // The worker shares these and the buffer instead of pointing into the coroutine frame, so they
    // last as long as the job needs them. The optional tells a list that was read, even an empty
    // one, from no list at all.
    auto keys = std::make_shared<std::optional<std::vector<std::string>>>();
    auto cause = std::make_shared<std::string>();
    auto job = std::make_shared<core::VoidAsyncJob>([buffer, keys, cause] {
        try {
            *keys = model::ZipUtils::Extract<model::SerializationModel::AttributeKeyList>(
                        std::make_shared<shared::ChunkedStream>(buffer))
                        .Keys;
        } catch (const std::exception& e) {
            *cause = e.what();
        }
    });
    job->Start();
    while (!job->IsDone()) {
        co_yield nullptr;
    }
    if (!*keys) {
        // An exception can carry an empty text, so a fallback keeps the failure from ending
        // without a cause.
        fail("The attribute keys " + path->Url +
             " cannot be read: " + (cause->empty() ? std::string("the file is damaged") : *cause));
        co_return;
    }
    if (_callback) {
        _callback(true, std::move(**keys));
    }
}

}  // namespace qzr::attributes
