#pragma once

// Turning every page image of a viewer by a quarter turn: each page turns about the pivot that keeps its
// top edge's centre where the column expects it, and the column is laid out again with the turned sizes,
// so that the page in view stays where it is.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pid/view/PdfPartialRenderedPage.h"

namespace qzr::engine {
class RectTransform;
}

namespace qzr::pid {

class PdfRotation {
public:
    PdfRotation(std::shared_ptr<PdfViewerConfiguration> configuration,
                engine::RectTransform* pdfPageContainer, const std::vector<engine::RectTransform*>* pages);

    void RotateDocument(std::int32_t currentPageIndex, const std::function<void()>& updatePageRendering,
                        bool clockwise = true);
    // The page's quarter turns after turning it (0 to 3, counter-clockwise).
    std::int32_t RotatePage(engine::RectTransform& page, bool clockwise);
    // The pivot that keeps a page turned by `q` quarter turns hanging from its top edge's centre.
    static math::types::Vector2 PivotFor(std::int32_t q);

private:
    const std::vector<engine::RectTransform*>* _pages;
    engine::RectTransform* _pdfPageContainer;
    PdfViewerUtils _utils;
};

}  // namespace qzr::pid
