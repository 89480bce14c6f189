#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/jobs/Routine.h"
#include "platform/access/HttpRequestOptions.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"

namespace qzr::platform {

// A workflow ticket that wants the server's answer to an upload made for it.
class IWorkflowUploadReceiver {
public:
    virtual ~IWorkflowUploadReceiver() = default;
    // `uploadResults` is the server's JSON list of upload results.
    virtual void OnUploadFinished(const RequestPath& path, const std::string& uploadResults) = 0;
};

// Everything the user saves or exports goes out through these routines: the content becomes bytes and is
// sent as a write request through the registered downloader factory (a local file with the overwrite
// question, an upload, a workflow attachment, a file for a remote client), or, for a path marked
// AttachToTree, becomes a file object of the user's object tree. The step routines end by handing the
// finished downloader to the callback; failures of the transfer are read from it, never raised.
class FileUtils {
public:
    using Callback = std::function<void(std::shared_ptr<IFileDownloader>)>;
    // Adds a file object (name, type = extension without the dot, content) at the root of the user tree.
    using TreeAttacher =
        std::function<void(const std::string& name, const std::string& type, ByteArray content)>;

    // Installed by the object tree.
    static void SetTreeAttacher(TreeAttacher attacher);

    static core::Routine Save(std::shared_ptr<RequestPath> path, ByteArray bytes, Callback callback = {});
    // UTF-8 without a byte order mark.
    static core::Routine Save(std::shared_ptr<RequestPath> path, const std::string& text,
                              Callback callback = {});
    // A memory stream gives its whole content wherever its position is; any other stream is read from its
    // position to its end. The stream is read at once and not closed; a read failure is raised by the
    // routine's first step.
    static core::Routine Save(std::shared_ptr<RequestPath> path, std::istream& stream,
                              Callback callback = {});
    // A document or workbook that saves itself into a stream (PDF documents, workbooks).
    template <typename Document>
    requires requires(Document& d, std::ostream& o) { d.Save(o); }
    static core::Routine Save(std::shared_ptr<RequestPath> path, Document& document, Callback callback = {}) {
        std::stringstream memory;
        try {
            document.Save(memory);
        } catch (...) {
            return Fail(std::current_exception());
        }
        return Save(std::move(path), static_cast<std::istream&>(memory), std::move(callback));
    }

    // The same without a step routine: a download job runs the request, then the workflow answer is handed
    // on and the callback called.
    static void SaveAsync(std::shared_ptr<RequestPath> path, ByteArray bytes, Callback callback = {});
    static void SaveAsync(std::shared_ptr<RequestPath> path, const std::string& text, Callback callback = {});

    // A workflow upload puts the content into every file entry of its form; anything else sends it as the
    // body of a POST.
    static void PrepareWorkflowRequest(RequestPath& path, const ByteArray& content);
    static void WorkflowPostProcess(const RequestPath& path, const IFileDownloader& downloader);
    static void AttachToTree(const RequestPath& path, ByteArray content);

private:
    static core::Routine Fail(std::exception_ptr error);
    static std::shared_ptr<IFileDownloader> StartDownloader(const std::shared_ptr<RequestPath>& path,
                                                            const ByteArray& bytes);
};

}  // namespace qzr::platform
