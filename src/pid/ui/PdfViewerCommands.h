#pragma once

// The PDF viewer's place in the window: the PDF menu's commands (pages, zoom, search hits, the search in
// 3D, opening a PDF file through the shell's file chooser) run on the shown PDF of the open model's
// PDFController; the help documents open in help tabs of that viewer; and the menu's page box and page
// count follow the shown PDF (UIPdfGoToHandler, UIPdfPageHandler), and elements show, hide or move aside by
// the shown PDF's page count or kind (UIPdfShowElementOnMultiPagedPDF, UIPdfShrinkElementOnMultiPagedPDF,
// UIPdfShowElementOnPdfIso).

#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace qzr::shell {
class CommandTable;
}

namespace qzr::pid {

class PDFController;
class PdfHelpDocumentViewer;
struct PidWindowServices;

// The open model's PDF viewer, as the page widgets read it (none while no model is open).
class PdfDocumentsReader {
public:
    void SetDocuments(std::function<PDFController*()> documents) { _documents = std::move(documents); }

protected:
    PDFController* Documents() const { return _documents ? _documents() : nullptr; }

private:
    std::function<PDFController*()> _documents;
};

// What `InstallPdfViewerCommands` made: the menu's rows and the help documents' viewer, withdrawn when it
// goes.
class PdfViewerCommandsInstallation {
public:
    // The rows are set in `commands`, which outlives the installation.
    PdfViewerCommandsInstallation(const PidWindowServices& services, shell::CommandTable& commands);
    ~PdfViewerCommandsInstallation();
    PdfViewerCommandsInstallation(const PdfViewerCommandsInstallation&) = delete;
    PdfViewerCommandsInstallation& operator=(const PdfViewerCommandsInstallation&) = delete;

private:
    shell::CommandTable& _commands;
    std::shared_ptr<PdfHelpDocumentViewer> _help;
};

// The commands act on the PDF viewer of `services` and open files through its file chooser; their rows are
// set in `commands`, which outlives the installation.
std::unique_ptr<PdfViewerCommandsInstallation> InstallPdfViewerCommands(const PidWindowServices& services,
                                                                        shell::CommandTable& commands);

// The page box: shows the shown PDF's current page (from 1) and jumps to a page number typed into it.
class UIPdfGoToHandler final : public engine::Component, public PdfDocumentsReader {
public:
    void SetField(QLineEdit* field);
    // Shows the current page when it changed.
    void SetPage();
    // Jumps to the typed page number; an empty text does nothing, a text that is no whole number is logged.
    void CurrentPDFOnPageIndexExit();

protected:
    void Update() override { SetPage(); }

private:
    QPointer<QLineEdit> _field;
    int _shownPage = -1;
    bool _quitting = false;
};

// The page count beside the page box, as "/ 7" or "/12".
class UIPdfPageHandler final : public engine::Component, public PdfDocumentsReader {
public:
    void SetWidgets(QLabel* label);
    void SetPage();

protected:
    void Update() override { SetPage(); }

private:
    QPointer<QLabel> _label;
    int _shownCount = -1;
};

// An element of the PDF menu shown only while the shown PDF has several pages. Without a shown PDF it
// keeps its state.
class UIPdfShowElementOnMultiPagedPDF : public engine::Component, public PdfDocumentsReader {
public:
    void SetElement(QWidget* element) { _element = element; }
    virtual void CheckDeActivation();

protected:
    void Update() override { CheckDeActivation(); }

    QPointer<QWidget> _element;
};

// An element that moves aside by its offset while the shown PDF has several pages (and by the horizontal
// offset always); `Expand` moves it the other way. For an element placed by position, not by a layout.
class UIPdfShrinkElementOnMultiPagedPDF final : public UIPdfShowElementOnMultiPagedPDF {
public:
    float PositionOffsetX = 0.0F;
    float PositionOffsetY = 10.0F;
    bool Expand = false;

    // Keeps the element's position now as the one the offsets move from.
    void SetElement(QWidget* element);
    // The offset from the base position (screen y downwards) for a PDF of `pageCount` pages.
    static QPoint Offset(int pageCount, float offsetX, float offsetY, bool expand);
    void CheckDeActivation() override;

private:
    QPoint _basePosition;
};

// An element shown only in drawing tabs or, with `Inverse`, only in the tabs of other PDFs.
class UIPdfShowElementOnPdfIso final : public engine::Component, public PdfDocumentsReader {
public:
    bool Inverse = false;

    void SetElement(QWidget* element) { _element = element; }
    static bool Shown(bool drawingShown, bool inverse) { return drawingShown != inverse; }
    void CheckDeActivation();

protected:
    void Update() override { CheckDeActivation(); }

private:
    QPointer<QWidget> _element;
};

// Binds the page box "PdfPageIndex", its row "PdfPageBox" and the count "PdfPageCount" under `window` to
// handlers in the open model's scene, which read the PDF viewer of `services`; null when the window has none
// of them.
engine::Ref<UIPdfGoToHandler> InstallPdfPageWidgets(QWidget& window, const PidWindowServices& services);

}  // namespace qzr::pid
