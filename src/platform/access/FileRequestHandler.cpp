#include "platform/access/FileRequestHandler.h"

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "platform/access/CustomIO.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"

namespace qzr::platform {

core::Routine FileRequestHandler::Serve(const HttpRequestOptions& options) {
    if (!options.Uri) {
        Fail("[" + _fileDownloaderOptions->Url + "]: relative path not allowed");
        Finally();
        co_return;
    }
    const std::string path = options.Uri->LocalPath();
    if (options.Method != HttpMethod::Get && options.Method != HttpMethod::Post) {
        Fail("[" + path + "]: Only GET/POST for file access");
        Finally();
        co_return;
    }

    // A read looks for the file and reads it in one go on the worker: each hand-over to a worker
    // costs the wait for a free thread, which dominates the read of a small file.
    auto exists = std::make_shared<bool>(false);
    auto content = std::make_shared<std::vector<std::uint8_t>>();
    {
        const bool read = options.Method == HttpMethod::Get;
        auto job = RunOnWorker([exists, content, path, read] {
            *exists = CustomIO::FileExists(path);
            if (*exists && read) {
                *content = CustomIO::FileReadAllBytes(path);
            }
        });
        while (!job->IsDone()) {
            co_yield *job;
        }
    }
    if (*_exception) {
        Finally();
        co_return;
    }

    if (options.Method == HttpMethod::Post) {
        if (*exists) {
            auto answer = std::make_shared<std::optional<MessageBoxResult>>();
            if (IMessageBoxService* boxes = _services ? _services->FindBoxes() : nullptr) {
                const ITermLocalizer* localizer = _services->FindLocalizer();
                const std::string title =
                    localizer ? localizer->Localize(CloseTitleTermKey) : CloseTitleTermKey;
                boxes->ShowYesNo("File already exists. Overwrite?", title, MessageBoxResult::No,
                                 MessageBoxResult::No,
                                 [answer](MessageBoxResult result) { *answer = result; });
            } else {
                // Nobody can be asked, so nothing is overwritten.
                *answer = MessageBoxResult::No;
            }
            while (!answer->has_value()) {
                co_yield core::WaitUntil{[a = answer.get()] { return a->has_value(); }};
            }
            if (**answer != MessageBoxResult::Yes) {
                SetErrorMessage("Save canceled by user");
                SetResponseCode(0);
                Finally();
                co_return;
            }
        }
        auto data = options.Data;
        auto job = RunOnWorker(
            [data, path] { CustomIO::FileWriteAllBytes(path, data ? *data : std::vector<std::uint8_t>{}); });
        while (!job->IsDone()) {
            co_yield *job;
        }
        if (!*_exception) {
            SetResponseCode(200);
        }
        Finally();
        co_return;
    }

    if (*exists) {
        if (!*_exception) {
            shared::ChunkedStream stream;
            if (!content->empty()) {
                stream.AddChunk(std::move(*content));
            }
            SetBuffer(stream.GetData());
            SetResponseCode(200);
        }
        Finally();
        co_return;
    }

    SetErrorMessage("File not found");
    SetResponseCode(404);
    ReportError(options.UriText(), "File not found", 404);
    Finally();
    if (!_fileDownloaderOptions->IsOptionalFile) {
        core::Logger().LogError("[" + path + "]: File not found");
    }
}

}  // namespace qzr::platform
