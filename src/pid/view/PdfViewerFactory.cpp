/*
 * Builds the renderer first, then adds the viewer to the page container's object and hands it the
 * renderer, the document and the configuration.
 */
#include "pid/view/PdfViewerFactory.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/view/PdfRenderer.h"

namespace qzr::pid {

PdfViewer* PdfViewerFactory::CreatePdfViewer(const std::string& pdfFilePath,
                                             std::shared_ptr<PdfViewerConfiguration> configuration,
                                             engine::Canvas& pdfCanvas,
                                             engine::RectTransform& pdfPageContainer,
                                             std::shared_ptr<engine::Texture2D> loadingIcon,
                                             std::shared_ptr<PdfDocument> document) {
    // Must come before Initialize, whose arguments move `configuration` and `document` away; both
    // are still read here. Without a configuration the renderer gets null bytes.
    std::shared_ptr<IPdfRenderer> renderer = CreatePdfRenderer(
        configuration != nullptr ? configuration->PdfStream : nullptr, pdfFilePath, document.get());
    auto* viewer = pdfPageContainer.sceneObject().AddComponent<PdfViewer>();
    viewer->FilePath = pdfFilePath;
    viewer->Initialize(std::move(configuration), std::move(renderer), std::move(document), &pdfPageContainer,
                       &pdfCanvas, std::move(loadingIcon));
    return viewer;
}

std::shared_ptr<IPdfRenderer> PdfViewerFactory::CreatePdfRenderer(
    std::shared_ptr<const std::vector<std::uint8_t>> pdfStream, const std::string& name,
    const PdfDocument* document) {
    // Without a document there are no limits to take over, so default-constructed ones apply.
    return std::make_shared<PdfRenderer>(
        std::move(pdfStream), name, document != nullptr ? document->DrawingLimits() : PdfDocument::Limits{});
}

}  // namespace qzr::pid
