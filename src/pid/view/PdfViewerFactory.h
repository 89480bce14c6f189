#pragma once

// Makes a PDF viewer: its renderer over the configuration's bytes, and the viewer on the page container.

#include <memory>
#include <string>

#include "pid/view/PdfViewer.h"

namespace qzr::pid {

class PdfViewerFactory {
public:
    // `pdfPageContainer` is the content of the view area, the first child of `pdfCanvas`; `document` is the
    // configuration's bytes read beside the frames. The viewer is a component of the container's object.
    PdfViewer* CreatePdfViewer(const std::string& pdfFilePath,
                               std::shared_ptr<PdfViewerConfiguration> configuration,
                               engine::Canvas& pdfCanvas, engine::RectTransform& pdfPageContainer,
                               std::shared_ptr<engine::Texture2D> loadingIcon,
                               std::shared_ptr<PdfDocument> document);

private:
    // Under the document's limits of memory and time.
    static std::shared_ptr<IPdfRenderer> CreatePdfRenderer(
        std::shared_ptr<const std::vector<std::uint8_t>> pdfStream, const std::string& name,
        const PdfDocument* document);
};

}  // namespace qzr::pid
