/*
 * Turns every page of a document by a quarter and lays the pages out anew, keeping the page in
 * view at its place. Each page gets its new angle and pivot first, since its y position depends on
 * whether it now lies on its side; then the container is moved to make up for the current page's
 * shift, and the caller's redraw runs last.
 */
#include "pid/view/PdfRotation.h"

#include <cmath>

#include "engine/ui2d/RectTransform.h"

namespace qzr::pid {

using math::types::Vector2;

PdfRotation::PdfRotation(std::shared_ptr<PdfViewerConfiguration> configuration,
                         engine::RectTransform* pdfPageContainer,
                         const std::vector<engine::RectTransform*>* pages)
    : _pages(pages), _pdfPageContainer(pdfPageContainer), _utils(std::move(configuration), pages) {}

// Gives the middle of the edge that is on top after `q` counter-clockwise quarter turns. After
// one, that is the page's right edge.
Vector2 PdfRotation::PivotFor(std::int32_t q) {
    switch (q) {
        case 0:
            return {0.5F, 1};
        case 1:
            return {1, 0.5F};
        case 2:
            return {0.5F, 0};
        default:
            return {0, 0.5F};
    }
}

std::int32_t PdfRotation::RotatePage(engine::RectTransform& page, bool clockwise) {
    const Vector2 position = page.anchoredPosition();
    // Angles grow counter-clockwise, so a clockwise quarter is added as 270: from 0 the page goes
    // to 270, which is `q` 3.
    const float angle = std::fmod(page.localRotation() + (clockwise ? 270.0F : 90.0F), 360.0F);
    page.setLocalRotation(angle);
    const auto q = static_cast<std::int32_t>(std::lround(angle / 90.0F)) % 4;
    page.setPivot(PivotFor(q));
    page.setAnchoredPosition(position);
    return q;
}

void PdfRotation::RotateDocument(std::int32_t currentPageIndex,
                                 const std::function<void()>& updatePageRendering, bool clockwise) {
    if (_pages->empty()) {
        return;
    }
    const std::size_t current = static_cast<std::size_t>(
        std::clamp<std::int32_t>(currentPageIndex, 0, static_cast<std::int32_t>(_pages->size()) - 1));
    // Read before the loop, which overwrites the position.
    const Vector2 before = (*_pages)[current]->anchoredPosition();
    const Vector2 container = _pdfPageContainer->anchoredPosition();
    for (std::size_t k = 0; k < _pages->size(); ++k) {
        engine::RectTransform& page = *(*_pages)[k];
        const std::int32_t q = RotatePage(page, clockwise);
        page.setAnchoredPosition(
            {0, _utils.DetermineYPositionForPage(static_cast<std::int32_t>(k), q % 2 == 1)});
    }
    // The page in view stays where it was: the container moves by the page's move, at the zoom's scale.
    const float scale = _pdfPageContainer->localScale().y;
    // If the page moves from -500 to -400 at scale 2, the container moves by -200.
    _pdfPageContainer->setAnchoredPosition(container +
                                           (before - (*_pages)[current]->anchoredPosition()) * scale);
    if (updatePageRendering) {
        updatePageRendering();
    }
}

}  // namespace qzr::pid
