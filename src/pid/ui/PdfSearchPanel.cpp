/*
 * Carries text between one search field and the PDF view bound to it. Init fills the field from
 * the view, the end of editing starts a background search, and its callback centres the hit. The
 * view and the field are held weakly and checked before use.
 */
#include "pid/ui/PdfSearchPanel.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include "pid/controller/PDFController.h"
#include "pid/controller/PdfDrawingView.h"

namespace qzr::pid {

void PdfSearchPanel::Init(PdfDrawingView* pdfViewer, QLineEdit* field) {
    _pdfViewer = pdfViewer;
    _field = field;
    if (_field == nullptr) {
        return;
    }
    // Keeps setText from emitting textChanged to listeners of the field.
    const QSignalBlocker quiet(_field);
    _field->setText(pdfViewer != nullptr
                        ? QString::fromStdString(pdfViewer->CurrentSearchText().value_or(std::string()))
                        : QString());
}

bool PdfSearchPanel::Searching() const {
    const PdfDrawingView* viewer = _pdfViewer.Get();
    return viewer != nullptr && viewer->SearchInProgress();
}

void PdfSearchPanel::OnInputFieldEndEdit() {
    PdfDrawingView* viewer = _pdfViewer.Get();
    if (viewer == nullptr || _field == nullptr) {
        return;
    }
    const std::string text = _field->text().trimmed().toStdString();
    // A view without a search text counts as searched for the empty text, so an empty field starts
    // nothing there.
    if (viewer->CurrentSearchText().value_or(std::string()) == text) {
        return;
    }
    // The callback holds the searched view and not the panel, so binding another view meanwhile
    // does not redirect the hit.
    engine::Ref<PdfDrawingView> searched(viewer);
    viewer->SearchInBackground(
        text, [searched, documents = _documents](const std::optional<PdfSearchHit>& hit) {
            PdfDrawingView* view = searched.Get();
            PDFController* pdfs = documents ? documents() : nullptr;
            if (!hit || view == nullptr || pdfs == nullptr) {
                return;
            }
            pdfs->CenterPageToObject(*view, hit->PdfPage, view->SearchHitVisualizer(hit->SearchHitIndex),
                                     std::nullopt);
        });
}

}  // namespace qzr::pid
