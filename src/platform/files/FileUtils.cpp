/*
 * Saves content by sending it as a request through a downloader, or hands it to the tree attacher
 * when the path asks for that. Save returns a routine that yields until the request is done, while
 * SaveAsync starts the request at once and posts a job to follow it. Both put the content into the
 * request before Init and pass workflow results on before the caller's callback runs.
 */
#include "platform/files/FileUtils.h"

#include <nlohmann/json.hpp>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "platform/access/FileDownloadExecutor.h"
#include "platform/access/RequestHandlerBase.h"

namespace qzr::platform {

namespace {

// A local static is built on first use, so setting it does not depend on the order in which
// globals are initialised. It is empty until SetTreeAttacher is called.
FileUtils::TreeAttacher& Attacher() {
    static FileUtils::TreeAttacher attacher;
    return attacher;
}

ByteArray ReadStream(std::istream& stream) {
    // A string stream is copied whole, whatever its read position; other streams are read on from
    // where they stand.
    if (auto* memory = dynamic_cast<std::stringbuf*>(stream.rdbuf())) {
        std::string all = memory->str();
        return ByteArray(all.begin(), all.end());
    }
    ByteArray bytes;
    std::vector<char> block(16384);
    while (stream) {
        stream.read(block.data(), static_cast<std::streamsize>(block.size()));
        // The last, short read sets the fail bit but still counts: 20000 bytes arrive as 16384 and
        // then 3616, after which the loop ends.
        bytes.insert(bytes.end(), block.begin(), block.begin() + stream.gcount());
    }
    if (stream.bad()) {
        throw base::IOError("The stream could not be read");
    }
    // Reaching the end set these bits; clearing them leaves the caller a stream that is not marked
    // as failed.
    stream.clear(stream.rdstate() & ~(std::ios::failbit | std::ios::eofbit));
    return bytes;
}

}  // namespace

void FileUtils::SetTreeAttacher(TreeAttacher attacher) {
    Attacher() = std::move(attacher);
}

core::Routine FileUtils::Fail(std::exception_ptr error) {
    std::rethrow_exception(error);
    // Never reached, but it makes this function a coroutine. Without it the error would leave the
    // call itself instead of going through the routine.
    co_return;
}

std::shared_ptr<IFileDownloader> FileUtils::StartDownloader(const std::shared_ptr<RequestPath>& path,
                                                            const ByteArray& bytes) {
    // Has to come before Init, which is given the path with its content in place. The caller's own
    // path object is changed.
    PrepareWorkflowRequest(*path, bytes);
    auto* factory = core::InstanceLocator::Resolve<IFileDownloaderFactory>();
    if (!factory) {
        throw base::InvalidOperationError("No file downloader factory is registered");
    }
    auto downloader = factory->Create();
    downloader->Init(path);
    return downloader;
}

core::Routine FileUtils::Save(std::shared_ptr<RequestPath> path, ByteArray bytes, Callback callback) {
    if (!path) {
        throw base::ArgumentNullError("path");
    }
    if (path->AttachToTree) {
        // Attaching needs no request, so the routine ends here and the callback is not called.
        AttachToTree(*path, std::move(bytes));
        co_return;
    }
    auto downloader = StartDownloader(path, bytes);
    while (!downloader->IsDone()) {
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    WorkflowPostProcess(*path, *downloader);
    if (callback) {
        callback(downloader);
    }
}

core::Routine FileUtils::Save(std::shared_ptr<RequestPath> path, const std::string& text, Callback callback) {
    // The text is copied during the call, so it need not outlive the routine.
    return Save(std::move(path), ByteArray(text.begin(), text.end()), std::move(callback));
}

core::Routine FileUtils::Save(std::shared_ptr<RequestPath> path, std::istream& stream, Callback callback) {
    ByteArray bytes;
    try {
        bytes = ReadStream(stream);
    } catch (...) {
        return Fail(std::current_exception());
    }
    return Save(std::move(path), std::move(bytes), std::move(callback));
}

void FileUtils::SaveAsync(std::shared_ptr<RequestPath> path, ByteArray bytes, Callback callback) {
    // This is no coroutine, so a null path throws straight from the call, whereas Save reports it
    // through its routine.
    if (!path) {
        throw base::ArgumentNullError("path");
    }
    if (path->AttachToTree) {
        AttachToTree(*path, std::move(bytes));
        return;
    }
    auto downloader = StartDownloader(path, bytes);
    if (!core::ExecutionController::Post(std::make_shared<FileDownloadExecutor>(
            downloader, [path, callback = std::move(callback)](std::shared_ptr<IFileDownloader> done) {
                WorkflowPostProcess(*path, *done);
                if (callback) {
                    callback(std::move(done));
                }
            }))) {
        throw base::InvalidOperationError("No job executor to run the save");
    }
}

void FileUtils::SaveAsync(std::shared_ptr<RequestPath> path, const std::string& text, Callback callback) {
    SaveAsync(std::move(path), ByteArray(text.begin(), text.end()), std::move(callback));
}

void FileUtils::PrepareWorkflowRequest(RequestPath& path, const ByteArray& content) {
    if (!path.HttpRequestOptions) {
        path.HttpRequestOptions = std::make_shared<HttpRequestOptions>();
    }
    auto& options = *path.HttpRequestOptions;
    if (path.IsWorkflow()) {
        if (options.FormData) {
            for (auto& [name, bytes] : options.FormData->Files) {
                // Each file of the form gets the same content; names and method stay as they were.
                bytes = content;
            }
        }
        return;
    }
    options.Data = std::make_shared<ByteArray>(content);
    options.Method = HttpMethod::Post;
}

void FileUtils::WorkflowPostProcess(const RequestPath& path, const IFileDownloader& downloader) {
    if (!path.IsWorkflow() || !IsNullOrWhiteSpace(downloader.ErrorMessage())) {
        return;
    }
    auto* receiver = dynamic_cast<IWorkflowUploadReceiver*>(path.WorkflowTarget.get());
    if (!receiver) {
        return;
    }
    std::string text = downloader.Text();
    // With exceptions off, malformed text gives a discarded value. An object such as {} parses but
    // is refused too, as only a list counts.
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) {
        core::Logger().LogError("The upload results are no JSON list");
        return;
    }
    receiver->OnUploadFinished(path, text);
}

void FileUtils::AttachToTree(const RequestPath& path, ByteArray content) {
    // The type is passed without its dot: .pdf becomes pdf, and a name without an extension gives
    // an empty type.
    std::string type = path.Extension().value_or("");
    if (!type.empty() && type.front() == '.') {
        type.erase(0, 1);
    }
    if (!Attacher()) {
        core::Logger().LogError("There is no user object tree to attach " + path.FileName() + " to");
        return;
    }
    Attacher()(path.FileName(), type, std::move(content));
}

}  // namespace qzr::platform
