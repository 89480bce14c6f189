#pragma once

// The program's handler of the documents linked to tickets, and the downloads of the workflow server's
// client that it and the feed's thumbnails use.

#include <functional>
#include <memory>

#include "remote/ui/DocumentLinkHandler.h"

class QWidget;

namespace qzr::remote::ui {

// The downloads of the workflow server client registered now (the last login's), checked by
// DocumentAddress first; without a client, a download fails with "not logged in".
DocumentLinkHandler::Downloader ClientDocumentDownloader();
// The same for a document link's file of a return type (0 the file, 1 its thumbnail, 2 its preview).
std::function<void(const workflow::DocumentLinkDto&, int, std::function<void(DownloadedDocument)>)>
ClientLinkDownloader();

// The message boxes, the document tabs and the PDF viewer as the program registers them, and
// `sketchFiles`, the open model's loader of P&ID sketch containers.
DocumentLinkServices RegisteredDocumentLinkServices(std::function<pid::PersistenceManager*()> sketchFiles);

// The program's linked-document handler over `window` (its viewer windows open there), downloading
// through the registered workflow client; registered while it lives. P&ID sketch containers load through
// `sketchFiles` (null while no model is open).
std::unique_ptr<DocumentLinkHandler> InstallDocumentLinkHandler(
    QWidget& window, std::function<pid::PersistenceManager*()> sketchFiles);

}  // namespace qzr::remote::ui
