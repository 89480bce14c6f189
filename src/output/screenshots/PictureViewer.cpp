/*
 * Builds one-page PDFs from JPEGs and opens finished PDFs in the viewer that the documents source
 * names, reporting the outcome through an optional callback.
 */
#include "output/screenshots/PictureViewer.h"

#include "core/logging/IDebugLogger.h"
#include "output/screenshots/PdfGenerationUtils.h"
#include "pid/controller/PDFController.h"

namespace qzr::output {

std::vector<std::uint8_t> PictureViewer::GenerateDocumentFromJpg(const std::vector<std::uint8_t>& jpeg) {
    return PdfGenerationUtils::GenerateDocumentFromJpg(jpeg);
}

// Without a source or a controller it logs a warning and calls `opened` with false before
// returning; otherwise the answer comes from the callback given to OpenPDF.
void PictureViewer::ShowPdf(const std::string& name, interaction::TabViewType type,
                            const core::Guid& identifier, std::vector<std::uint8_t> pdf,
                            std::function<void(bool)> opened) {
    pid::PDFController* pdfs = _documents ? _documents() : nullptr;
    if (pdfs == nullptr) {
        core::Logger().LogWarning("No PDF view shows " + name);
        if (opened) {
            opened(false);
        }
        return;
    }
    pdfs->OpenPDF(std::move(pdf), name, type, nullptr, identifier, std::nullopt,
                  [opened = std::move(opened)](bool shown) {
                      if (opened) {
                          opened(shown);
                      }
                  });
}

}  // namespace qzr::output
