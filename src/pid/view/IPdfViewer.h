#pragma once

// The PDF viewer as its users see it (the PDF tabs and drawing tabs): a column of page images in a page
// container on a canvas, zoomed, paged, searched, turned by quarter turns and greyed out, with conversions
// between the screen and positions on a page. Page arguments are 0-based indices or 1-based page numbers as
// each member says. PdfViewerFactory makes one.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "math/types/Vector2.h"
#include "pid/view/PdfSearch.h"

namespace qzr::engine {
class Canvas;
class RectTransform;
class SceneObject;
class Texture2D;
}  // namespace qzr::engine

namespace qzr::pid {

class IPdfRenderer;
class PdfDocument;
struct PdfViewerConfiguration;

class IPdfViewer {
public:
    using Vector2 = math::types::Vector2;

    virtual ~IPdfViewer() = default;

    // Builds the page images in `pdfContainer` (the content of the view area, the canvas's first child) and
    // starts the viewer; `document` is the file of the configuration's bytes, read beside the frames.
    virtual void Initialize(std::shared_ptr<PdfViewerConfiguration> configuration,
                            std::shared_ptr<IPdfRenderer> renderer, std::shared_ptr<PdfDocument> document,
                            engine::RectTransform* pdfContainer, engine::Canvas* pdfUiCanvas,
                            std::shared_ptr<engine::Texture2D> loadingIcon) = 0;
    // Zooms so that the page nearest the canvas centre fits the canvas, and centres it.
    virtual void ZoomToFit() = 0;
    virtual std::optional<PdfSearchHit> Search(const std::string& searchTerm,
                                               bool focusedPageOnly = false) = 0;
    // `zoomPosition` is a fraction of the view (x from the left, y from the bottom) that stays in place.
    virtual void Zoom(float desiredZoom, std::optional<Vector2> zoomPosition = std::nullopt,
                      bool omitPageRendering = false) = 0;
    // 1-based; 0 without page images.
    virtual std::int32_t CurrentPage() const = 0;
    virtual std::int32_t PageCount() const = 0;
    virtual void JumpToPage(std::int32_t page) = 0;
    virtual std::optional<PdfSearchHit> JumpToNextSearchHit(bool jumpToPage = true) = 0;
    virtual std::optional<PdfSearchHit> JumpToPreviousSearchHit(bool jumpToPage = true) = 0;
    virtual std::int32_t CurrentSearchHit() const = 0;
    virtual std::int32_t SearchHits() const = 0;
    virtual void RegisterUiSetupFinishedAfterInitializationListener(std::function<void()> callback) = 0;
    virtual void Dispose() = 0;
    virtual void RotateDocumentClockwise() = 0;
    virtual void RotateDocumentCounterClockwise() = 0;
    // 0-based; null (and logged) outside the page images.
    virtual engine::RectTransform* GetPage(std::int32_t page) const = 0;
    virtual Vector2 GetViewToCanvasRatio() const = 0;
    virtual engine::SceneObject* GetSceneObject() const = 0;
    virtual float GetCurrentZoom() const = 0;
    virtual const std::optional<std::string>& CurrentSearchText() const = 0;
    virtual void ZoomIn(std::optional<Vector2> zoomPosition = std::nullopt,
                        bool omitPageRendering = false) = 0;
    virtual void ZoomOut(std::optional<Vector2> zoomPosition = std::nullopt,
                         bool omitPageRendering = false) = 0;
    // Moves to the following page (wrapping to the first): what "page down" does.
    virtual void JumpToPreviousPage() = 0;
    // Moves to the preceding page (wrapping to the last): what "page up" does.
    virtual void JumpToNextPage() = 0;
    virtual const std::string& PdfFilePath() const = 0;
    // 0-based page; the focus in points from the page's top-left corner.
    virtual void CenterToPdfCoordinate(std::int32_t page, const Vector2& focusPosition) = 0;
    // 0-based page; an element placed on its page image.
    virtual void CenterToPdfObject(std::int32_t page, const engine::RectTransform& focusObject) = 0;
    // 1-based page; the focus as a fraction of the page's size from its top-left corner.
    virtual void CenterToPdfPageCoordinate(std::int32_t page, const Vector2& focusPosition) = 0;
    // 1-based page; the position on the page (a fraction of its size from its top-left corner) under a
    // fraction of the canvas (x from the left, y from the bottom; none is the centre).
    virtual Vector2 GetCurrentPdfPageCoordinate(
        std::int32_t page, std::optional<Vector2> screenFocusPosition = std::nullopt) const = 0;
    // 1-based page; the fraction of the canvas where a position on the page (as above) is shown.
    virtual Vector2 GetScreenCoordinate(std::int32_t page, const Vector2& pdfPageCoordinate) const = 0;
    virtual void TriggerPageRendering() = 0;
    // 1-based.
    virtual void GreyOutPagesExcept(std::int32_t page, bool greyOut = true) = 0;
    virtual Vector2 GetCanvasToUIScaleFactorOn100PercentZoom(std::int32_t page) const = 0;
    // 0-based: the page shows its drawn picture, not the loading picture.
    virtual bool IsPageRendered(std::int32_t pageIndex) const = 0;
};

}  // namespace qzr::pid
