/*
 * Opens documents linked from the workflow by downloading them and passing the bytes to a viewer
 * inside the program. Start fills the table of actions and has to run before Open can find one;
 * Open then chooses by the link's type or by the ending of its name. The actions set up there go
 * through Fetch, which reports a failed download and calls the viewer step only on success.
 * Viewers come from the getters in `_services` when they are needed, so a missing one is noticed
 * then and logged. The three popup methods show their window first and fill it when the bytes
 * arrive.
 */
#include "remote/ui/DocumentLinkHandler.h"

#include <QByteArray>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <memory>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "interaction/views/ViewTarget.h"
#include "pid/controller/PDFController.h"
#include "pid/controller/PersistenceManager.h"
#include "pid/ui/DocumentViewerTabs.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/RequestPath.h"
#include "remote/ui/WorkflowPopups.h"
#include "remote/workflow/WorkflowDataAccess.h"
#include "shared/containers/ContainerFileTypes.h"
#include "shared/uri/Uri.h"
#include "shell/Statusbar.h"

namespace qzr::remote::ui {

using workflow::DocumentLinkDto;

namespace {

// Both the getter and the box service it returns may be missing; the text then goes to the log,
// without its title.
void ShowMessage(const DocumentLinkServices& services, const std::string& text, const std::string& title) {
    if (auto* boxes = services.MessageBoxes ? services.MessageBoxes() : nullptr) {
        boxes->ShowMessage(text, title, {});
    } else {
        core::Logger().Log(text);
    }
}

}  // namespace

DocumentLinkHandler::DocumentLinkHandler(QWidget* popupParent, Downloader download,
                                         DocumentLinkServices services)
    : _popupParent(popupParent), _download(std::move(download)), _services(std::move(services)) {
    core::InstanceLocator::RegisterInstance<DocumentLinkHandler>(this, true);
}

// Downloads may still be under way here. Their callbacks hold `_alive` too and give up once it is
// false, so they do not go on to use a handler that is gone.
DocumentLinkHandler::~DocumentLinkHandler() {
    *_alive = false;
    core::InstanceLocator::UnregisterInstance<DocumentLinkHandler>(this);
}

void DocumentLinkHandler::Start() {
    using pid::DocumentTypes;
    // Makes a second Start rebuild the table instead of adding each ending twice.
    Handlers.clear();
    Handlers.emplace_back(
        ".txt", [this](const DocumentLinkDto& link) { OpenDocumentViewer(link, DocumentTypes::Text); });
    Handlers.emplace_back(
        ".xml", [this](const DocumentLinkDto& link) { OpenDocumentViewer(link, DocumentTypes::Text); });
    Handlers.emplace_back(
        ".json", [this](const DocumentLinkDto& link) { OpenDocumentViewer(link, DocumentTypes::Json); });
    Handlers.emplace_back(".pdf", [this](const DocumentLinkDto& link) { OpenPdf(link); });
    Handlers.emplace_back(
        ".jpg", [this](const DocumentLinkDto& link) { OpenDocumentViewer(link, DocumentTypes::Image); });
    Handlers.emplace_back(
        ".png", [this](const DocumentLinkDto& link) { OpenDocumentViewer(link, DocumentTypes::Image); });
    // The table below receives a copy of this function, so assigning SketchHandler later does not
    // change what Open does for the ending. SorviPIDSketchHandler differs: Open calls that member
    // directly.
    SketchHandler = [this](const DocumentLinkDto& link) {
        Fetch(link, [this, name = link.Name](std::vector<std::uint8_t> bytes) {
            // Checked when the bytes arrive, so LoadSketch may be set after Start.
            if (LoadSketch) {
                LoadSketch(name, std::move(bytes));
            } else {
                shell::Statusbar::Register("3D sketches cannot be opened from the workflow here: " + name,
                                           std::nullopt, 5.0, true);
            }
        });
    };
    // The ending has to be lower case to be found, because KeyOf lowers the name's ending and Find
    // compares exactly.
    Handlers.emplace_back("." + shared::ContainerFileTypes::Shared()[shared::FeatureTypes::Sketch],
                          SketchHandler);
    SorviPIDSketchHandler = [this](const DocumentLinkDto& link) {
        Fetch(link, [this, name = link.Name](std::vector<std::uint8_t> bytes) {
            core::ExecutionController::StartRoutine(OpenSorvipidSketch(name, std::move(bytes)));
        });
    };
}

// The first entry with exactly this key wins; null means there is none. The pointer leads into
// Handlers, so it must not be kept across a change of the table.
const DocumentLinkHandler::Action* DocumentLinkHandler::Find(std::string_view key) const {
    for (const auto& [name, action] : Handlers) {
        if (name == key) {
            return &action;
        }
    }
    return nullptr;
}

// The ending in lower case with its point: "Plan.PDF" gives ".pdf" and "a.tar.gz" gives ".gz". A
// name without a point gives nothing, and neither does "v1.2/readme", where the last point belongs
// to a folder.
std::string DocumentLinkHandler::KeyOf(const std::string& name) {
    const std::size_t point = name.find_last_of('.');
    if (point == std::string::npos || name.find_first_of("/\\", point) != std::string::npos) {
        return {};
    }
    std::string key = name.substr(point);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // bytes above 0x7f could otherwise become.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

// True means that an action was started, not that the document is shown: the download may still
// fail later and is then reported by Fetch.
bool DocumentLinkHandler::Open(const DocumentLinkDto& link) {
    // The type comes before the name, so such a sketch is recognised whatever its ending.
    if (link.Type && *link.Type == static_cast<std::int32_t>(shared::FeatureTypes::SorvipidSketch) &&
        SorviPIDSketchHandler) {
        SorviPIDSketchHandler(link);
        return true;
    }
    // An entry with an empty function counts as not found, since calling it would throw.
    if (const Action* action = Find(KeyOf(link.Name)); action != nullptr && *action) {
        (*action)(link);
        return true;
    }
    // Anything else would have to be handed to another program: downloaded files are not run.
    ShowMessage(_services, "The document " + link.Name + " is of a kind the viewer cannot show.",
                "Linked document");
    return false;
}

// The one way to the downloader. `open` gets the bytes only if the download succeeded and this
// handler still exists. The callback keeps a copy of the name, because `link` may be gone when it
// runs.
void DocumentLinkHandler::Fetch(const DocumentLinkDto& link,
                                std::function<void(std::vector<std::uint8_t>)> open) {
    if (!_download) {
        shell::Statusbar::Register(
            "The document " + link.Name + " cannot be downloaded: not logged in to the workflow server.",
            std::nullopt, 5.0, true);
        return;
    }
    _download(link.DownloadUrl, [alive = _alive, name = link.Name,
                                 open = std::move(open)](DownloadedDocument document) {
        // Must stay the first check: the `open` steps made in Start use the handler itself.
        if (!*alive) {
            return;
        }
        if (document.Error) {
            const std::string text = "The document " + name + " could not be downloaded: " + *document.Error;
            core::Logger().LogError(text);
            shell::Statusbar::Register(text, std::nullopt, 5.0, true);
            return;
        }
        open(std::move(document.Bytes));
    });
}

void DocumentLinkHandler::OpenDocumentViewer(const DocumentLinkDto& link, pid::DocumentTypes type) {
    // Captures the getter rather than the tabs, so the tabs are looked up once the bytes are there
    // and not before.
    Fetch(link, [tabsOf = _services.DocumentTabs, name = link.Name, type](std::vector<std::uint8_t> bytes) {
        pid::DocumentViewerTabController* tabs = tabsOf ? tabsOf() : nullptr;
        if (tabs == nullptr) {
            core::Logger().LogError("The document " + name +
                                    " cannot be opened: the window has no document tabs.");
            return;
        }
        // Uncaught, the error would leave through the downloader's callback; here it becomes a log
        // entry and a status bar message.
        try {
            tabs->OpenDocument(bytes, name, type);
        } catch (const base::Error& error) {
            core::Logger().LogError(error.what());
            shell::Statusbar::Register(error.what(), std::nullopt, 5.0, true);
        }
    });
}

void DocumentLinkHandler::OpenPdf(const DocumentLinkDto& link) {
    Fetch(link, [pdfsOf = _services.Pdfs, name = link.Name](std::vector<std::uint8_t> bytes) {
        pid::PDFController* pdfs = pdfsOf ? pdfsOf() : nullptr;
        if (pdfs == nullptr) {
            core::Logger().LogError("The document " + name +
                                    " cannot be opened: the PDF viewer is not running.");
            return;
        }
        pdfs->OpenPDF(std::move(bytes), name, interaction::TabViewType::DocumentPdf, nullptr, std::nullopt,
                      std::nullopt, {});
    });
}

void DocumentLinkHandler::OpenPdfInWindow(const DocumentLinkDto& link) {
    // QPointer turns null when the window is destroyed, so a user may close it during the download
    // and the bytes are then dropped.
    QPointer<PdfViewerPopup> popup = WorkflowPopupFactory::ShowPdfViewerPopup();
    Fetch(link, [popup, name = link.Name](std::vector<std::uint8_t> bytes) {
        if (popup) {
            popup->ShowPdf(bytes, name);
        }
    });
}

void DocumentLinkHandler::OpenImage(const DocumentLinkDto& link) {
    QPointer<ImageViewerPopup> popup = WorkflowPopupFactory::ShowImageViewerPopup(_popupParent);
    Fetch(link, [popup](std::vector<std::uint8_t> bytes) {
        if (popup) {
            // This constructor copies the bytes, so the picture data does not depend on the
            // vector, which ends with the callback.
            popup->ShowPicture(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<qsizetype>(bytes.size())));
        }
    });
}

void DocumentLinkHandler::OpenText(const DocumentLinkDto& link, bool formatJson) {
    QPointer<TextViewerPopup> popup = WorkflowPopupFactory::ShowTextViewerPopup(_popupParent);
    Fetch(link, [popup, formatJson](std::vector<std::uint8_t> bytes) {
        if (!popup) {
            return;
        }
        std::string text(bytes.begin(), bytes.end());
        if (formatJson) {
            try {
                // Assigned only if FormatJson returns; when it throws, `text` still holds the
                // bytes as received.
                text = FormatJson(text);
            } catch (const base::Error& error) {
                // The raw text, as it came.
                core::Logger().LogError(error.what());
            }
        }
        popup->SetText(text);
    });
}

// Both parameters are taken by value because a coroutine can resume after the caller's variables
// are gone.
core::Routine DocumentLinkHandler::OpenSorvipidSketch(std::string documentLinkName,
                                                      std::vector<std::uint8_t> stream) {
    pid::PersistenceManager* sketchFiles = _services.SketchFiles ? _services.SketchFiles() : nullptr;
    if (sketchFiles == nullptr) {
        core::Logger().LogError("The SorviPID sketch " + documentLinkName +
                                " is not loaded: no model with P&ID sheets is open");
        co_return;
    }
    // Named before the step: temporaries in a yielded expression are destroyed twice by the compiler.
    std::function<void()> loaded = [services = _services, documentLinkName] {
        // Works on copies of the services and the name, so it needs no access to the handler when
        // loading ends.
        ShowMessage(services, "SorviPID sketch " + documentLinkName + " loaded", "Information");
    };
    core::Routine loading =
        sketchFiles->LoadConfiguration(std::optional(std::move(stream)), std::move(loaded));
    co_yield std::move(loading);
}

std::string DocumentLinkHandler::FormatJson(std::string_view rawJson) {
    return pid::DocumentViewerViewsController::FormatJson(rawJson);
}

std::optional<std::string> DocumentAddress(const std::string& serverAddress, const std::string& downloadUrl) {
    // Refuses control characters such as line breaks before anything is joined; a space (0x20)
    // passes. With unsigned char, UTF-8 bytes above 0x7f count as large values and not as negative
    // ones below 0x20.
    if (std::any_of(downloadUrl.begin(), downloadUrl.end(),
                    [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
        return std::nullopt;
    }
    const std::string address = serverAddress + "/" + downloadUrl;
    const auto server = shared::Uri::TryParse(serverAddress);
    const auto document = shared::Uri::TryParse(address);
    // Both addresses must parse, and a file address is refused as a server.
    if (!server || !document || server->IsFile() || document->Scheme() != server->Scheme() ||
        document->Host() != server->Host() || document->Port() != server->Port()) {
        return std::nullopt;
    }
    return address;
}

}  // namespace qzr::remote::ui
