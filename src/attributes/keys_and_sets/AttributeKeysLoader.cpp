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
        co_yield nullptr;
    }
    const auto error = downloader->ErrorMessage();
    const auto buffer = downloader->Buffer();
    if ((error && !core::Utf8::Trim(*error).empty()) || !buffer) {
        if (_callback) {
            _callback(false, {});
        }
        co_return;
    }
    auto keys = std::make_shared<std::optional<std::vector<std::string>>>();
    auto job = std::make_shared<core::VoidAsyncJob>([buffer, keys] {
        *keys = model::ZipUtils::Extract<model::SerializationModel::AttributeKeyList>(
                    std::make_shared<shared::ChunkedStream>(buffer))
                    .Keys;
    });
    job->Start();
    while (!job->IsDone()) {
        co_yield nullptr;
    }
    // A file that downloads but does not decode is a failure too (the worker has logged why).
    if (_callback) {
        if (*keys) {
            _callback(true, std::move(**keys));
        } else {
            _callback(false, {});
        }
    }
}

}  // namespace qzr::attributes
