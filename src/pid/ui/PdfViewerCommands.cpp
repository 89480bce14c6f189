/*
 * Connects the PDF controller of the open model with the window's commands, help documents and
 * page widgets. Commands and help requests go from the window to the controller; the page widgets
 * run the other way, reading the controller at each Update and touching their widget only when
 * something differs. The controller is fetched through a function at every use and never stored,
 * because it may be null or another one by the next call.
 */
#include "pid/ui/PdfViewerCommands.h"

#include <QCoreApplication>
#include <QUrl>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "interaction/input/UiIds.h"
#include "pid/controller/PDFController.h"
#include "pid/ui/PidWindowServices.h"
#include "pid/view/PdfDocument.h"
#include "shell/CommandTable.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/HelpViewer.h"

namespace qzr::pid {

namespace {

using interaction::UIID;

// Both the constructor and the destructor of the installation walk this table, so a command added
// here is set and removed without further code. It suits only controller methods without
// arguments; LoadPDF needs the file chooser and is therefore handled apart.
constexpr std::pair<UIID, void (PDFController::*)()> kCommands[] = {
    {UIID::PDFPageDown, &PDFController::CurrentPDFPageDown},
    {UIID::PDFPageUp, &PDFController::CurrentPDFPageUp},
    {UIID::PDFZoomOut, &PDFController::CurrentPDFZoomOut},
    {UIID::PDFZoomIn, &PDFController::CurrentPDFZoomIn},
    {UIID::PDFNextSearchHit, &PDFController::OnPdfSearchNextButton},
    {UIID::PDFPreviousSearchHit, &PDFController::OnPdfSearchPreviousButton},
    {UIID::PDFZoomFit, &PDFController::CurrentPDFZoomToFit},
    {UIID::PDFSearch3D, &PDFController::OnPdfSearch3DButton},
};

// Lets the user pick a PDF file and opens it in a document tab named after its path (which tells two files
// of the same name apart).
void LoadPDFInPDFViewer(const PidWindowServices& services) {
    auto* files = services.FilesOrNull();
    if (files == nullptr || services.DocumentsOrNull() == nullptr) {
        return;
    }
    try {
        files->Show(shell::OpenSaveEnum::Open, "pdf",
                    shell::FileChooserManager::PathCallback(
                        [documents = services.Documents](platform::RequestPath path) {
                            // Asked for when the path arrives, not when the dialog opens, since
                            // the open model may have changed in between.
                            if (PDFController* pdfs = documents()) {
                                // A local file's tab shows its path as the desktop writes it.
                                const QUrl url(QString::fromStdString(path.Url));
                                const std::string name =
                                    url.isLocalFile() ? url.toLocalFile().toStdString() : path.Url;
                                pdfs->OpenPDF(path, std::nullopt, name, interaction::TabViewType::DocumentPdf,
                                              nullptr, std::nullopt, std::nullopt, nullptr);
                            }
                        }));
    } catch (const base::InvalidOperationError& error) {
        // Another file dialog is open and keeps the user's attention.
        core::Logger().LogWarning(error.what());
    }
}

}  // namespace

// The help documents in help tabs of the open model's PDF viewer. The files are the program's own, written
// by the help; one beyond the viewer's bound is refused like any PDF.
class PdfHelpDocumentViewer final : public shell::IHelpDocumentViewer {
public:
    explicit PdfHelpDocumentViewer(std::function<PDFController*()> documents)
        : _documents(std::move(documents)) {}

    bool ShowHelpDocument(const std::string& name, const std::string& path) override {
        PDFController* pdfs = _documents ? _documents() : nullptr;
        if (pdfs == nullptr) {
            return false;
        }
        std::error_code error;
        // This overload reports a failure through the error code instead of throwing, so a missing
        // file ends in the log and a false result.
        const auto size = std::filesystem::file_size(path, error);
        // Checked before the buffer is allocated, so an oversized file never takes up memory. The
        // error is tested first because the size means nothing after a failure.
        if (error || size > PdfDocument::MaxBytes) {
            core::Logger().LogError("The help document " + path + " cannot be read: " +
                                    (error ? error.message() : std::string("it is too large")));
            return false;
        }
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        std::ifstream file(path, std::ios::binary);
        // The read asks for exactly the size measured above and fails if fewer bytes come, so a
        // file that could not be opened or has shrunk since is refused.
        if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
            core::Logger().LogError("The help document " + path + " cannot be read.");
            return false;
        }
        pdfs->OpenPDF(std::move(bytes), name, interaction::TabViewType::Help, nullptr, std::nullopt,
                      std::nullopt, nullptr);
        return true;
    }

private:
    std::function<PDFController*()> _documents;
};

PdfViewerCommandsInstallation::PdfViewerCommandsInstallation(const PidWindowServices& services,
                                                             shell::CommandTable& commands)
    : _commands(commands), _help(std::make_shared<PdfHelpDocumentViewer>(services.Documents)) {
    for (const auto& [id, command] : kCommands) {
        // The init capture copies the method pointer, as a structured binding cannot be captured
        // by its plain name before C++20. The controller is looked up when the command runs;
        // without one the command does nothing.
        _commands.Set(id, [command = command, documents = services.Documents] {
            if (PDFController* pdfs = documents ? documents() : nullptr) {
                (pdfs->*command)();
            }
        });
    }
    // Captured by value, so the row does not depend on the caller's services object staying alive.
    _commands.Set(UIID::LoadPDF, [services] { LoadPDFInPDFViewer(services); });
    core::InstanceLocator::RegisterInstance<shell::IHelpDocumentViewer>(_help, true);
}

PdfViewerCommandsInstallation::~PdfViewerCommandsInstallation() {
    for (const auto& [id, command] : kCommands) {
        _commands.Remove(id);
    }
    _commands.Remove(UIID::LoadPDF);
    core::InstanceLocator::UnregisterInstance<shell::IHelpDocumentViewer>(_help.get());
}

std::unique_ptr<PdfViewerCommandsInstallation> InstallPdfViewerCommands(const PidWindowServices& services,
                                                                        shell::CommandTable& commands) {
    return std::make_unique<PdfViewerCommandsInstallation>(services, commands);
}

void UIPdfGoToHandler::SetField(QLineEdit* field) {
    if (_field != nullptr) {
        // The wildcards drop every connection from the old field's signals, not just the one made
        // below, so other listeners on that field are cut off too.
        QObject::disconnect(_field, nullptr, nullptr, nullptr);
    }
    _field = field;
    if (_field == nullptr) {
        core::Logger().LogError("No InputField in " + sceneObject().name() +
                                " found. Stopping UIPdfGoToHandler...");
        setEnabled(false);
        return;
    }
    // The connections end with the field, their context object, but the lambdas also hold a raw
    // this. The token covers the case where the handler goes first and the field lives on.
    auto alive = lifetimeToken();
    QObject::connect(_field, &QLineEdit::editingFinished, _field, [this, alive] {
        if (!alive.expired()) {
            CurrentPDFOnPageIndexExit();
        }
    });
    // The end of editing that comes with quitting jumps nowhere.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, _field, [this, alive] {
        if (!alive.expired()) {
            _quitting = true;
        }
    });
}

void UIPdfGoToHandler::SetPage() {
    const PDFController* pdfs = Documents();
    if (_field == nullptr || pdfs == nullptr) {
        return;
    }
    const int page = pdfs->GetMostVisiblePageIndex();
    // Writing only on a change leaves a half-typed number alone: Update calls this repeatedly, and
    // an unconditional setText would overwrite the user's typing. The initial -1 differs from any
    // real page number, so the first page is written.
    if (page != _shownPage) {
        _field->setText(QString::number(page));
        _shownPage = page;
    }
}

void UIPdfGoToHandler::CurrentPDFOnPageIndexExit() {
    PDFController* pdfs = Documents();
    if (_field == nullptr || pdfs == nullptr) {
        return;
    }
    const std::string text = _field->text().trimmed().toStdString();
    if (text.empty()) {
        return;
    }
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be used up: "12a" stops at the letter and is refused, as are "+3", since
    // from_chars takes no plus sign, and a number too large for int.
    if (error != std::errc() || end != text.data() + text.size()) {
        core::Logger().LogError("The page number '" + text + "' is no whole number.");
        return;
    }
    if (!_quitting) {
        // The box counts from 1 and GoToPage from 0, so typing 3 asks for page index 2.
        pdfs->GoToPage(number - 1);
    }
    // Reads the page back, so the box shows where the viewer really is and not what was typed.
    // SetPage could not do this when the page stayed the same, because it skips an unchanged
    // number.
    _shownPage = pdfs->GetMostVisiblePageIndex();
    _field->setText(QString::number(_shownPage));
}

void UIPdfPageHandler::SetWidgets(QLabel* label) {
    _label = label;
    if (_label == nullptr) {
        core::Logger().LogError("No Text in children of " + sceneObject().name() +
                                " found. Stopping UIPdfPageHandler...");
        setEnabled(false);
    }
}

void UIPdfPageHandler::SetPage() {
    const PDFController* pdfs = Documents();
    // Without a shown PDF the widgets keep what they show.
    if (_label == nullptr || pdfs == nullptr || pdfs->GetPdfViewer() == nullptr) {
        return;
    }
    const int count = pdfs->GetPageCount();
    // The count starts at -1, so the first shown PDF always writes the label.
    if (count != _shownCount) {
        const QString number = QString::number(count);
        _label->setText(QStringLiteral("/") + (number.size() < 2 ? QStringLiteral(" ") : QString()) + number);
        _shownCount = count;
    }
}

namespace {

// The shown PDF's page count, or none without a shown PDF.
std::optional<int> ShownPageCount(const PDFController* pdfs) {
    // No value means "leave the element as it is", which callers must keep apart from a count of 0
    // or 1.
    if (pdfs == nullptr || pdfs->GetPdfViewer() == nullptr) {
        return std::nullopt;
    }
    return pdfs->GetPageCount();
}

void SetShown(QWidget* element, bool shown) {
    // isVisibleTo gives the element's own state even while its parent is hidden. With isVisible,
    // an element under a hidden parent would look hidden and be set again on every Update.
    if (element != nullptr && element->isVisibleTo(element->parentWidget()) != shown) {
        element->setVisible(shown);
    }
}

}  // namespace

void UIPdfShowElementOnMultiPagedPDF::CheckDeActivation() {
    if (const auto count = ShownPageCount(Documents())) {
        SetShown(_element, *count > 1);
    }
}

// Hides the base method, which is not virtual. Call it through this type: a call through the base
// would set the element but leave the base position at (0, 0).
void UIPdfShrinkElementOnMultiPagedPDF::SetElement(QWidget* element) {
    _element = element;
    _basePosition = element != nullptr ? element->pos() : QPoint();
}

QPoint UIPdfShrinkElementOnMultiPagedPDF::Offset(int pageCount, float offsetX, float offsetY, bool expand) {
    const float y = pageCount >= 2 ? offsetY : 0.0F;
    const float sign = expand ? 1.0F : -1.0F;
    // The offsets count upwards, as anchored positions do; the screen's y runs down.
    return {static_cast<int>(std::lround(sign * offsetX)), static_cast<int>(std::lround(-sign * y))};
}

void UIPdfShrinkElementOnMultiPagedPDF::CheckDeActivation() {
    const auto count = ShownPageCount(Documents());
    if (_element == nullptr || !count) {
        return;
    }
    // Always worked out from the kept base position, never from the current one, so repeated
    // updates do not add up. A move made by other code is undone at the next Update.
    const QPoint at = _basePosition + Offset(*count, PositionOffsetX, PositionOffsetY, Expand);
    if (_element->pos() != at) {
        _element->move(at);
    }
}

void UIPdfShowElementOnPdfIso::CheckDeActivation() {
    const PDFController* pdfs = Documents();
    // IsDrawingPdf is asked only with a PDF shown; otherwise the element keeps its state, even
    // with Inverse set.
    if (pdfs == nullptr || pdfs->GetPdfViewer() == nullptr) {
        return;
    }
    SetShown(_element, Shown(pdfs->IsDrawingPdf(), Inverse));
}

engine::Ref<UIPdfGoToHandler> InstallPdfPageWidgets(QWidget& window, const PidWindowServices& services) {
    auto* field = window.findChild<QLineEdit*>("PdfPageIndex");
    auto* count = window.findChild<QLabel*>("PdfPageCount");
    // Either of these two missing means no handlers at all. The row looked up further down may be
    // missing, since SetShown passes over a null element.
    if (field == nullptr || count == nullptr) {
        return {};
    }
    engine::SceneObject* object = engine::SceneObject::Create("PdfPageWidgets");
    auto* goTo = object->AddComponent<UIPdfGoToHandler>();
    goTo->SetDocuments(services.Documents);
    goTo->SetField(field);
    auto* pages = object->AddComponent<UIPdfPageHandler>();
    pages->SetDocuments(services.Documents);
    pages->SetWidgets(count);
    // The page box's row is for PDFs of several pages.
    auto* box = object->AddComponent<UIPdfShowElementOnMultiPagedPDF>();
    box->SetDocuments(services.Documents);
    box->SetElement(window.findChild<QWidget*>("PdfPageBox"));
    // Only the page box handler is handed back; the other two stay reachable through the scene
    // object they share with it.
    return engine::Ref<UIPdfGoToHandler>(goTo);
}

}  // namespace qzr::pid
