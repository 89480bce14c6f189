#pragma once

// The search field of the shown PDF: bound to a view, it shows that view's last search text; at the end of
// editing it searches the view for the field's text without the blanks around it, beside the frames,
// unless that view was searched for that text last; once the search is done, the view is centred on the
// current hit. Each view keeps its own last search text, so the same word is searched in each PDF it is
// asked for in.

#include <QPointer>

#include <functional>
#include <utility>

#include "engine/scene/Ref.h"

class QLineEdit;

namespace qzr::pid {

class PDFController;
class PdfDrawingView;

class PdfSearchPanel {
public:
    // The hits are centred by the PDF viewer `documents` gives (none while it gives none).
    explicit PdfSearchPanel(std::function<PDFController*()> documents) : _documents(std::move(documents)) {}

    // Binds the field to a view (null: none) and shows the view's last search text in it.
    void Init(PdfDrawingView* pdfViewer, QLineEdit* field);
    void OnInputFieldEndEdit();
    PdfDrawingView* Viewer() const { return _pdfViewer.Get(); }
    // The bound view is being searched.
    bool Searching() const;

private:
    std::function<PDFController*()> _documents;
    engine::Ref<PdfDrawingView> _pdfViewer;
    QPointer<QLineEdit> _field;
};

}  // namespace qzr::pid
