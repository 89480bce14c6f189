/*
 * Fetches the package's index text through a downloader and splits it into names. Start launches
 * Load, a coroutine that waits across frames for the download and then passes the text to
 * ReadObjectFiles, which touches no member state. Both flags are false while the download runs;
 * Load sets exactly one of them before it notifies the observer, so a listener can act on them at
 * once.
 */
#include "model/files/ObjectRepository.h"

#include <exception>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Utf8.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/RequestPath.h"

namespace qzr::model {

ObjectRepository::ObjectRepository(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                   std::shared_ptr<const ModelFilePathProvider> paths)
    : _fileDownloaderFactory(std::move(downloaders)), _paths(std::move(paths)) {}

std::vector<std::string> ObjectRepository::ReadObjectFiles(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        // When the text ends in a line break, `start` equals the size here; the view is then empty
        // and is dropped below.
        const std::string_view line = std::string_view(text).substr(start, end - start);
        if (!core::Utf8::Trim(line).empty()) {
            lines.emplace_back(line);
        }
        if (end == text.size()) {
            break;
        }
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

void ObjectRepository::Start() {
    core::InstanceLocator::RegisterInstance(this, false);
    core::ExecutionController::StartRoutine(Load());
}

void ObjectRepository::OnDestroy() {
    core::InstanceLocator::UnregisterInstance(this);
}

core::Routine ObjectRepository::Load() {
    const ModelFilePathProvider* paths = _paths.get();
    if (!_fileDownloaderFactory || !paths) {
        _error = true;
        core::Logger().LogError("The objects index file cannot be read: the package is not open");
        core::InitializationObserver::Notify(this);
        co_return;
    }
    auto downloader = _fileDownloaderFactory->Create();
    downloader->Init(std::make_shared<platform::RequestPath>(paths->GetObjectsIndexFile()));
    while (!downloader->IsDone()) {
        // The raw pointer stays valid during the wait because `downloader` lives in the suspended
        // coroutine.
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    // A missing message and a blank one both count as success.
    if (!error || core::Utf8::Trim(*error).empty()) {
        try {
            _objectFiles = ReadObjectFiles(downloader->Text());
            _initialized = true;
        } catch (const std::exception&) {
            // The rethrow skips the notification at the end, so waiting components must be told
            // here.
            _error = true;
            core::InitializationObserver::Notify(this);
            throw;
        }
    } else {
        _error = true;
    }
    core::InitializationObserver::Notify(this);
}

}  // namespace qzr::model
