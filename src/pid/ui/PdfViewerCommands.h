#pragma once

// The PDF viewer's place in the window: the PDF menu's commands (pages, zoom, search hits, the search in
// 3D, opening a PDF file through the shell's file chooser) run on the shown PDF of the open model's
// PDFController; the help documents open in help tabs of that viewer; and the menu's page box and page
// count follow the shown PDF (UIPdfGoToHandler, UIPdfPageHandler).

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace qzr::pid {

class PdfHelpDocumentViewer;

// What `InstallPdfViewerCommands` made: the menu's rows and the help documents' viewer, withdrawn when it
// goes.
class PdfViewerCommandsInstallation {
public:
    PdfViewerCommandsInstallation();
    ~PdfViewerCommandsInstallation();
    PdfViewerCommandsInstallation(const PdfViewerCommandsInstallation&) = delete;
    PdfViewerCommandsInstallation& operator=(const PdfViewerCommandsInstallation&) = delete;

private:
    std::shared_ptr<PdfHelpDocumentViewer> _help;
};

std::unique_ptr<PdfViewerCommandsInstallation> InstallPdfViewerCommands();

// The page box: shows the shown PDF's current page (from 1) and jumps to a page number typed into it.
class UIPdfGoToHandler final : public engine::Component {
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

// The page count beside the page box, as "/ 7" or "/12"; the box shows only for PDFs of several pages.
class UIPdfPageHandler final : public engine::Component {
public:
    void SetWidgets(QLabel* label, QWidget* multiPageOnly);
    void SetPage();

protected:
    void Update() override { SetPage(); }

private:
    QPointer<QLabel> _label;
    QPointer<QWidget> _multiPageOnly;
    int _shownCount = -1;
};

// Binds the page box "PdfPageIndex", its row "PdfPageBox" and the count "PdfPageCount" under `window` to
// handlers in the open model's scene; null when the window has none of them.
engine::Ref<UIPdfGoToHandler> InstallPdfPageWidgets(QWidget& window);

}  // namespace qzr::pid
