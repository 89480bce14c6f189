#include "platform/access/WebRtcRequestHandler.h"

#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "platform/access/IRenderStreamingDownload.h"

namespace qzr::platform {

core::Routine WebRtcRequestHandler::Serve(const HttpRequestOptions& options) {
    const std::string path = options.Uri ? options.Uri->LocalPath() : _fileDownloaderOptions->Url;

    if (!options.Data || options.Data->empty()) {
        const std::string message =
            !options.Data ? std::string("No data buffer") : core::Format("Data buffer is empty ({0})", 0);
        SetErrorMessage(message);
        SetResponseCode(404);
        ReportError(options.UriText(), message, 404);
        Finally();
        if (!_fileDownloaderOptions->IsOptionalFile) {
            core::Logger().LogError("[" + path + "]: " + message);
        }
        co_return;
    }

    if (options.Method == HttpMethod::Get) {
        shared::ChunkedStream stream;
        stream.AddChunk(*options.Data);
        SetBuffer(stream.GetData());
        SetResponseCode(200);
        Finally();
        co_return;
    }

    if (options.Method == HttpMethod::Post) {
        auto requestPath = _fileDownloaderOptions;
        auto job = RunOnWorker([requestPath, services = _services] {
            if (IRenderStreamingDownload* streaming = services ? services->FindStreaming() : nullptr) {
                streaming->DownloadToClient(*requestPath);
            }
        });
        while (!job->IsDone()) {
            co_yield *job;
        }
        if (!*_exception) {
            SetResponseCode(200);
        }
        Finally();
        co_return;
    }

    Fail("[" + path + "]: Only GET/POST for file access");
    Finally();
}

}  // namespace qzr::platform
