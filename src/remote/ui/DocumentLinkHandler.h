#pragma once

// Opens the documents linked to a ticket inside the viewer: PDFs in a document tab of the PDF viewer;
// texts, XML, JSON and pictures in the document viewer's tabs (or, through OpenText, OpenImage and
// OpenPdfInWindow, in the workflow's own viewer windows); P&ID sketch containers on their sheets. Each
// download goes to the workflow server only (its own origin, where the login's token belongs) as a job of the
// program's job executor, and its completion opens the result. A download that fails opens nothing and says
// why in the status bar. Downloaded files are never run: a kind without an action here is refused with a
// message.
//
// While it exists, the handler is the registered DocumentLinkHandler service. Main thread.

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/jobs/Routine.h"
#include "remote/workflow/WorkflowDtos.h"

class QWidget;

namespace qzr::pid {
class DocumentViewerTabController;
class PDFController;
class PersistenceManager;
enum class DocumentTypes : std::int32_t;
}  // namespace qzr::pid
namespace qzr::platform {
class IMessageBoxService;
}

namespace qzr::remote::ui {

// What a download of a linked document delivered: its bytes, or the cause it failed.
struct DownloadedDocument {
    std::vector<std::uint8_t> Bytes;
    std::optional<std::string> Error;
};

// Where the opened documents go and the handler's messages are told, each read when a document opens
// (null: none now).
struct DocumentLinkServices {
    std::function<platform::IMessageBoxService*()> MessageBoxes;
    // The document viewer's tabs over the 3D view.
    std::function<pid::DocumentViewerTabController*()> DocumentTabs;
    // The open model's PDF viewer.
    std::function<pid::PDFController*()> Pdfs;
    // What loads a P&ID sketch container onto the open model's sheets.
    std::function<pid::PersistenceManager*()> SketchFiles;
};

class DocumentLinkHandler {
public:
    using Action = std::function<void(const workflow::DocumentLinkDto&)>;
    // Fetches `downloadUrl` (relative to the workflow server) and calls back on the main thread.
    using Downloader =
        std::function<void(const std::string& downloadUrl, std::function<void(DownloadedDocument)>)>;

    // `popupParent` carries the text and picture viewers.
    DocumentLinkHandler(QWidget* popupParent, Downloader download, DocumentLinkServices services);
    ~DocumentLinkHandler();
    DocumentLinkHandler(const DocumentLinkHandler&) = delete;
    DocumentLinkHandler& operator=(const DocumentLinkHandler&) = delete;

    // Fills the table of actions by extension and the sketch actions.
    void Start();

    // Open action per extension (".pdf": the point and the extension in lower case), in the order they
    // were added. Keys compare with their case.
    std::vector<std::pair<std::string, Action>> Handlers;
    Action SketchHandler;
    Action SorviPIDSketchHandler;
    Action MarkupHandler;

    // The action of a key, or null.
    const Action* Find(std::string_view key) const;
    // The table's key for a document's name: its extension with the point, in lower case.
    static std::string KeyOf(const std::string& name);
    // Opens the link by the kind its name tells (a saved-file container by its feature type); false,
    // with a message, for a kind nothing here opens.
    bool Open(const workflow::DocumentLinkDto& link);

    void OpenDocumentViewer(const workflow::DocumentLinkDto& link, pid::DocumentTypes type);
    void OpenPdf(const workflow::DocumentLinkDto& link);
    // The PDF in a viewer window of its own instead of a document tab.
    void OpenPdfInWindow(const workflow::DocumentLinkDto& link);
    void OpenImage(const workflow::DocumentLinkDto& link);
    void OpenText(const workflow::DocumentLinkDto& link, bool formatJson);
    // Loads the sketch container's drawings onto their sheets and says so when done.
    core::Routine OpenSorvipidSketch(std::string documentLinkName, std::vector<std::uint8_t> stream);
    // The JSON text indented by two blanks a level; not one valid value is a base::FormatError.
    static std::string FormatJson(std::string_view rawJson);

    // Loads a downloaded 3D sketch container (its link's name, its bytes) as a new sketch; set by the
    // start-up, which owns the sketch loader.
    std::function<void(const std::string& name, std::vector<std::uint8_t> bytes)> LoadSketch;

private:
    // Downloads, then hands the bytes on; a failure is shown and opens nothing.
    void Fetch(const workflow::DocumentLinkDto& link, std::function<void(std::vector<std::uint8_t>)> open);

    QPointer<QWidget> _popupParent;
    Downloader _download;
    DocumentLinkServices _services;
    // Tells the callbacks of downloads still under way that the handler is gone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The address of a document on the workflow server: the server's address, "/" and the link's path; none
// for a path that holds control characters or would lead to another origin.
std::optional<std::string> DocumentAddress(const std::string& serverAddress, const std::string& downloadUrl);

}  // namespace qzr::remote::ui
