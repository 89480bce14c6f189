#pragma once

// Binds the search field of PDFs to the PDF whose tab is shown: once after each change of the shown tab
// (to another PDF, or away from PDFs), so that the field shows that PDF's own last search.

#include <QPointer>

class QLineEdit;

namespace qzr::pid {

class PdfDrawingView;
class PdfSearchPanel;

class PdfSearchPanelInitializer {
public:
    PdfSearchPanelInitializer(PdfSearchPanel& pdfSearchPanel, QLineEdit* field);

    // Binds the panel to `current` (null: the shown tab holds no PDF) when it is bound to another view.
    // True when it bound it now.
    bool Init(PdfDrawingView* current);

private:
    PdfSearchPanel& _pdfSearchPanel;
    QPointer<QLineEdit> _field;
};

}  // namespace qzr::pid
