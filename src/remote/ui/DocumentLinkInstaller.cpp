/*
 * Adapts the workflow client's downloads to the callback form the linked-document handler takes,
 * and builds the handler on them. Both downloaders pass through ClientFor, which yields the client
 * or reports the refusal through the caller's own callback, and then turn the finished transfer
 * into a DownloadedDocument. Client and services are looked up at each use, so one registered
 * after the handler was built is found without building it again.
 */
#include "remote/ui/DocumentLinkInstaller.h"

#include <QWidget>

#include <string>
#include <utility>

#include "core/services/InstanceLocator.h"
#include "pid/controller/PDFController.h"
#include "pid/ui/DocumentViewerTabs.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "remote/workflow/WorkflowDataAccess.h"

namespace qzr::remote::ui {

namespace {

// An error wins over a buffer. With neither, both fields stay empty, which a reader of Error takes
// for an empty document.
DownloadedDocument Delivered(const platform::IFileDownloader& download) {
    DownloadedDocument document;
    if (auto error = download.ErrorMessage()) {
        document.Error = *error;
    } else if (auto data = download.Buffer()) {
        document.Bytes = data->ToArray();
    }
    return document;
}

// The registered client, and the address the link leads to; else the reason it is not fetched.
workflow::WorkflowDataAccess* ClientFor(const std::string& url,
                                        std::function<void(DownloadedDocument)>& done) {
    // On each refusal `done` has already been called when null comes back, so the caller must not
    // call it again.
    auto* client = core::InstanceLocator::Resolve<workflow::WorkflowDataAccess>();
    if (client == nullptr) {
        done({{}, "not logged in to the workflow server"});
        return nullptr;
    }
    // The address made here serves only as a check; the client is given the relative link itself.
    if (!DocumentAddress(workflow::WorkflowDataAccess::TavConnection(), url)) {
        done({{}, "the link " + url + " does not lead to the workflow server"});
        return nullptr;
    }
    return client;
}

}  // namespace

DocumentLinkHandler::Downloader ClientDocumentDownloader() {
    return [](const std::string& url, std::function<void(DownloadedDocument)> done) {
        if (auto* client = ClientFor(url, done)) {
            // `done` is captured by value because the transfer may end after this function has
            // returned.
            client->DownloadDocument(
                url, [done](const platform::IFileDownloader& download) { done(Delivered(download)); });
        }
    };
}

std::function<void(const workflow::DocumentLinkDto&, int, std::function<void(DownloadedDocument)>)>
ClientLinkDownloader() {
    return [](const workflow::DocumentLinkDto& link, int returnType,
              std::function<void(DownloadedDocument)> done) {
        if (auto* client = ClientFor(link.DownloadUrl, done)) {
            client->GetDocument(link, returnType, [done](const platform::IFileDownloader& download) {
                done(Delivered(download));
            });
        }
    };
}

DocumentLinkServices RegisteredDocumentLinkServices(std::function<pid::PersistenceManager*()> sketchFiles) {
    DocumentLinkServices services;
    services.SketchFiles = std::move(sketchFiles);
    services.MessageBoxes = [] { return core::InstanceLocator::Resolve<platform::IMessageBoxService>(); };
    services.DocumentTabs = [] { return core::InstanceLocator::Resolve<pid::DocumentViewerTabController>(); };
    services.Pdfs = [] { return core::InstanceLocator::Resolve<pid::PDFController>(); };
    return services;
}

std::unique_ptr<DocumentLinkHandler> InstallDocumentLinkHandler(
    QWidget& window, std::function<pid::PersistenceManager*()> sketchFiles) {
    auto handler = std::make_unique<DocumentLinkHandler>(
        &window, ClientDocumentDownloader(), RegisteredDocumentLinkServices(std::move(sketchFiles)));
    // It outlives the models opened and closed in the window.
    core::InstanceLocator::MarkLongLived<DocumentLinkHandler>();
    // The actions exist only from here on; LoadSketch is still unset when the handler is returned.
    handler->Start();
    return handler;
}

}  // namespace qzr::remote::ui
