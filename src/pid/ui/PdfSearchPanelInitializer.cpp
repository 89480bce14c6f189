#include "pid/ui/PdfSearchPanelInitializer.h"

#include <QLineEdit>

#include "pid/ui/PdfSearchPanel.h"

namespace qzr::pid {

PdfSearchPanelInitializer::PdfSearchPanelInitializer(PdfSearchPanel& pdfSearchPanel, QLineEdit* field)
    : _pdfSearchPanel(pdfSearchPanel), _field(field) {}

bool PdfSearchPanelInitializer::Init(PdfDrawingView* current) {
    // The bound view stands for the flag of the shown tab: another tab shows another view, or none.
    if (_pdfSearchPanel.Viewer() == current) {
        return false;
    }
    _pdfSearchPanel.Init(current, current != nullptr ? _field.data() : nullptr);
    return true;
}

}  // namespace qzr::pid
