/*
 * Shows a PDF document as a column of page rectangles in one container, which is scaled and moved
 * as a whole to zoom and to jump. Initialize lays out the column without pictures. Update
 * completes the set-up once the canvas has a size, then each frame drives the drawing, gives
 * images to pages near the view and collects background search results. Zooming, jumping and
 * centring work in world space and move the container through MoveContainerBy. Pages are kept by
 * 0-based index, but JumpToPage and the methods that take fractions of a page count from 1.
 */
#include "pid/view/PdfViewer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/time/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RawImage.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/view/FilledRectangle.h"
#include "pid/view/PdfDocument.h"
#include "pid/view/PdfViewerGeometry.h"

namespace qzr::pid {

using math::types::Color;
using math::types::Rect;
using math::types::Vector2;
using math::types::Vector3;
using namespace pdfviewer;

// ---- Start-up and tear-down -------------------------------------------------------------------------

void PdfViewer::Initialize(std::shared_ptr<PdfViewerConfiguration> configuration,
                           std::shared_ptr<IPdfRenderer> renderer, std::shared_ptr<PdfDocument> document,
                           engine::RectTransform* pdfContainer, engine::Canvas* pdfUiCanvas,
                           std::shared_ptr<engine::Texture2D> loadingIcon) {
    auto& log = core::Logger();
    // A missing argument is logged and the set-up goes on; only the configuration gets a default,
    // as it is dereferenced below.
    if (renderer == nullptr) {
        log.LogError("Renderer must not be null!");
    }
    if (configuration == nullptr) {
        log.LogError("Configuration must not be null!");
        configuration = std::make_shared<PdfViewerConfiguration>();
    }
    if (pdfContainer == nullptr) {
        log.LogError("PdfContainer must not be null!");
    }
    if (pdfUiCanvas == nullptr) {
        log.LogError("PdfUiCanvas must not be null!");
    }
    if (loadingIcon == nullptr) {
        log.LogError("LoadingIcon must not be null!");
    }
    _renderer = std::move(renderer);
    _configuration = std::move(configuration);
    _pdfDocument = std::move(document);
    _pdfPageContainer = pdfContainer;
    _pdfUiCanvas = pdfUiCanvas;
    _loadingIcon = std::move(loadingIcon);
    _maximumZoomFactor = _configuration->MaximumZoom();
    _minimumZoomFactor = _configuration->MinimumZoom();
    if (_pdfDocument != nullptr) {
        // The finder holds its own share of the document, so the document lives as long as the
        // search or a copy of it.
        std::shared_ptr<PdfDocument> searched = _pdfDocument;
        _pdfSearch = PdfSearch(
            [searched](std::int32_t page, const std::string& term) {
                // A page that fails is logged and counts as having no hits, so the search goes on
                // to the remaining pages.
                try {
                    return searched->FindText(page, term);
                } catch (const std::exception& e) {
                    core::Logger().LogWarning(e.what());
                    return std::vector<PdfDocument::TextMatch>();
                }
            },
            _configuration->SinglePageMode ? std::min(_pdfDocument->PageCount(), 1)
                                           : _pdfDocument->PageCount());
    }
    // Has to exist before the pages are allocated, because AllocatePage asks it where the next
    // page goes. It gets the address of _pages, which is still empty here, so the vector must stay
    // where it is.
    _pdfViewerUtils = std::make_unique<PdfViewerUtils>(_configuration, &_pages);
    _pdfRotation = std::make_unique<PdfRotation>(_configuration, _pdfPageContainer, &_pages);
    // Leaves the column empty, with the helpers above already made.
    if (_pdfPageContainer == nullptr || _pdfDocument == nullptr) {
        return;
    }
    ScalePdfPageContainer(_currentZoomFactor);
    const std::int32_t count = _configuration->SinglePageMode ? 1 : _pdfDocument->PageCount();
    _pages.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        AllocatePage(i);
    }
    // Needs the sizes of all pages, so it follows the loop.
    AdjustContainerSizeToContent();
}

void PdfViewer::FinishInitializationAfterUISetup() {
    // Update calls this each frame until it succeeds; once _initFinished is set, a further call
    // does nothing.
    if (_initFinished || _pdfUiCanvas == nullptr || _pdfPageContainer == nullptr) {
        return;
    }
    // The size is taken from the camera first, as the check below would otherwise judge an old
    // one.
    UpdateCanvasSize();
    const Vector2 size = _pdfUiCanvas->size();
    // Written as a negation so that a size that is not a number is refused as well.
    if (!(size.x > 1 && size.y > 1)) {
        return;  // the canvas has no size yet: the next frame tries again
    }
    // The listeners run before _initFinished is set, so a zoom made by one of them changes the
    // scale but starts no drawing.
    for (const auto& listener : _uiSetupFinishedAfterInitializationListener) {
        listener();
    }
    // Set before the fit, because InstantZoom asks for the pages' pictures only when the set-up is
    // finished.
    _initFinished = true;
    ZoomToFit();
    // Read last, since the fit moves the container.
    _lastPdfPageContainerAnchoredPosition = _pdfPageContainer->anchoredPosition();
}

void PdfViewer::RegisterUiSetupFinishedAfterInitializationListener(std::function<void()> callback) {
    // Callbacks are run in the order they were registered, just before the first fit.
    _uiSetupFinishedAfterInitializationListener.push_back(std::move(callback));
}

void PdfViewer::Dispose() {
    engine::Destroy(this);
}

void PdfViewer::OnDestroy() {
    // A search beside the frames ends with the document: its program is ended and its worker waited for.
    _searchDone = nullptr;
    _backgroundSearch.reset();
    // Nothing begun is drawn any more; the renderer's thread is waited for when its last owner lets it go.
    for (const RenderJob& job : _asyncRenderJobs) {
        job.job->Cancel();
    }
    _asyncRenderJobs.clear();
    _renderer.reset();
    for (engine::RectTransform* page : _pages) {
        // A page whose object has already been destroyed is left alone.
        if (!page->sceneObject().isDestroyed()) {
            engine::Destroy(&page->sceneObject());
        }
    }
    _pages.clear();
    _imagedPages.clear();
    _partialPages.clear();
    _hyperLinks.clear();
    _searchHitVisualizers.clear();
}

void PdfViewer::Update() {
    // The frame that completes the set-up returns here too, so the regular steps begin with the
    // frame after it.
    if (!_initFinished) {
        FinishInitializationAfterUISetup();
        return;
    }
    UpdatePageRenderingOnPositionChange();
    TryToLoadAsyncTextures();
    ShowPagesNearTheView();
    // The set-up takes the camera's size whatever this flag says; here it decides whether later
    // changes of the camera are followed.
    if (_configuration->UpdateCanvasSize) {
        UpdateCanvasSize();
    }
    CheckAsyncTaskTimeout();
    RunDelayedUnrenders();
    TakeBackgroundSearch();
}

void PdfViewer::UpdateCanvasSize() {
    const engine::Camera* camera = _pdfUiCanvas != nullptr ? _pdfUiCanvas->worldCamera() : nullptr;
    if (camera == nullptr) {
        return;
    }
    // At least 1 in each direction, so the size can be divided by. A camera without pixels gives 1
    // x 1, which the set-up still takes as no size.
    const Vector2 size(static_cast<float>(std::max(camera->pixelWidth(), 1)),
                       static_cast<float>(std::max(camera->pixelHeight(), 1)));
    if (size != _pdfUiCanvas->size()) {
        _pdfUiCanvas->setSize(size);
    }
}

// ---- Layout -----------------------------------------------------------------------------------------

engine::RectTransform* PdfViewer::AllocatePage(std::int32_t pageNumber) {
    // The page is added at the end of _pages, and its place there serves as its index from then
    // on, so pages have to be allocated in ascending order from 0.
    const Vector2 size = _pdfDocument->PageSize(pageNumber);
    const float y = _pdfViewerUtils->DetermineYPositionForPage();
    engine::RectTransform* page = engine::Canvas::CreateObject("PDFPage" + std::to_string(pageNumber),
                                                               _pdfPageContainer->sceneObject());
    // Pivot and anchors lie at the top centre: y places the page's top edge relative to the
    // container's top, and x = 0 centres it, whatever its width.
    page->setPivot({0.5F, 1});
    page->setAnchorMin({0.5F, 1});
    page->setAnchorMax({0.5F, 1});
    // One unit of the container is one point of the page, so the container's scale alone is the
    // zoom.
    page->setSizeDelta(size);
    page->setAnchoredPosition({0, y});
    // Its picture comes once it is near the view (ShowPagesNearTheView).
    _pages.push_back(page);
    return page;
}

engine::RawImage* PdfViewer::PageImage(std::int32_t i) {
    engine::RectTransform& page = *_pages[static_cast<std::size_t>(i)];
    // An image that exists is returned as it is, so asking again each frame neither adds a second
    // one nor resets its picture.
    if (auto* image = page.GetComponent<engine::RawImage>()) {
        return image;
    }
    auto* image = page.sceneObject().AddComponent<engine::RawImage>();
    image->setTexture(_loadingIcon);
    // Greying out skips pages without an image, so a new image has to take up the present state
    // here.
    image->setColor(IsGreyedOut(i) ? _configuration->GreyOutColor : Color(1, 1, 1, 1));
    // Every index in this set has a RawImage; GreyOutPagesExcept relies on that without a check.
    _imagedPages.insert(i);
    return image;
}

void PdfViewer::ShowPagesNearTheView() {
    if (_pages.empty() || _pdfUiCanvas == nullptr) {
        return;
    }
    // A page is drawn only while it is near the view, or holds a picture or waits for one: every drawn
    // image costs each frame, so a document of many pages must not keep an image for each of them.
    const Rect r = CanvasWorldRect();
    // One view height is added below and above. A view from 0 to 600 gives the band from -600 to
    // 1200, three views high. `to` is one past the last page.
    const auto [from, to] = PagesBetween(r.y - r.height, r.y + 2 * r.height);
    for (std::int32_t i = from; i < to; ++i) {
        PageImage(i);
    }
    // The indices are gathered first, because erasing from _imagedPages while walking through it
    // would break the loop.
    std::vector<std::int32_t> gone;
    for (const std::int32_t i : _imagedPages) {
        // A page that has its picture or waits for one keeps its image however far away it is.
        if ((i < from || i >= to) && !_renderedPagesIndices.contains(i) &&
            !_currentlyRenderingPages.contains(i)) {
            gone.push_back(i);
        }
    }
    for (const std::int32_t i : gone) {
        engine::RectTransform& page = *_pages[static_cast<std::size_t>(i)];
        if (auto* image = page.GetComponent<engine::RawImage>()) {
            engine::DestroyImmediate(image);
        }
        // Erased together with the image, so that the set never names a page without one.
        _imagedPages.erase(i);
        _showingLoadingIcon.erase(i);
    }
}

void PdfViewer::AdjustContainerSizeToContent() {
    float width = 0;
    float height = 0;
    for (const engine::RectTransform* page : _pages) {
        // The widest page gives the width. Spacing is added after each page and taken off once
        // below: three pages of 800 with a spacing of 10 give 3 * 810 - 10 = 2420.
        width = std::max(width, page->sizeDelta().x);
        height += page->sizeDelta().y + _configuration->SpacingBetweenPagesY();
    }
    // Without pages the height stays 0 and does not become negative.
    if (height > 0) {
        height -= _configuration->SpacingBetweenPagesY();
    }
    _pdfPageContainer->setSizeDelta({width, height});
}

void PdfViewer::ScalePdfPageContainer(float scale) {
    _pdfPageContainer->transform().setLocalScale({scale, scale, scale});
}

engine::RectTransform* PdfViewer::GetRawPage(std::int32_t page) const {
    if (page < 0 || page >= static_cast<std::int32_t>(_pages.size())) {
        core::Logger().LogError("Can't get page, pdf document doesn't contain page " + std::to_string(page));
        return nullptr;
    }
    return _pages[static_cast<std::size_t>(page)];
}

// Logs an error and returns null for an index outside the document, so callers have to check the
// result.
engine::RectTransform* PdfViewer::GetPage(std::int32_t page) const {
    if (page < 0 || page >= PageCount()) {
        core::Logger().LogError(Indexed("No page with index {0} found!", page));
        return nullptr;
    }
    return _pages[static_cast<std::size_t>(page)];
}

Rect PdfViewer::CanvasWorldRect() const {
    return _pdfUiCanvas != nullptr ? WorldRect(_pdfUiCanvas->rectTransform()) : Rect();
}

Rect PdfViewer::GetUIRect(const engine::RectTransform& element) const {
    // Measures an element in the container's own units, which are points and do not change with
    // the zoom. The corners are compared one by one because on a turned element the first one need
    // not be the lowest or the leftmost.
    const auto corners = element.GetWorldCorners();
    const engine::Transform& container = _pdfPageContainer->transform();
    Vector3 low = container.InverseTransformPoint(corners[0]);
    Vector3 high = low;
    for (const auto& corner : corners) {
        const Vector3 p = container.InverseTransformPoint(corner);
        low = {std::min(low.x, p.x), std::min(low.y, p.y), 0};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), 0};
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

Rect PdfViewer::CalculateCurrentVisibleRectUIBased() const {
    // The part of the column in view, in points: with unscaled parents, a canvas 800 wide shows
    // 400 at zoom 2.
    return _pdfUiCanvas != nullptr ? GetUIRect(_pdfUiCanvas->rectTransform()) : Rect();
}

Vector2 PdfViewer::CanvasScale() const {
    const engine::Camera* camera = _pdfUiCanvas != nullptr ? _pdfUiCanvas->worldCamera() : nullptr;
    const Vector2 size = _pdfUiCanvas != nullptr ? _pdfUiCanvas->size() : Vector2(1, 1);
    // Without a camera or a usable size, one canvas unit counts as one pixel.
    if (camera == nullptr || !(size.x > 0 && size.y > 0)) {
        return {1, 1};
    }
    // Pixels per canvas unit: a camera 1600 pixels wide on a canvas of 800 gives 2.
    return {static_cast<float>(camera->pixelWidth()) / size.x,
            static_cast<float>(camera->pixelHeight()) / size.y};
}

float PdfViewer::CurrentAbsoluteZoom() const {
    // Pixels per point across the page: zoom 1.5 with 2 pixels per canvas unit gives 3.
    return _currentZoomFactor * CanvasScale().x;
}

std::pair<std::int32_t, std::int32_t> PdfViewer::PagesBetween(float y0, float y1) const {
    // The column runs downward: both the pages' tops and their bottoms fall with the index, so the pages
    // that reach into [y0, y1] are found by halving, whatever the number of pages.
    const auto index = [](std::vector<engine::RectTransform*>::const_iterator it, const auto& begin) {
        return static_cast<std::int32_t>(it - begin);
    };
    // Passes over the pages that lie wholly above the band, those whose bottom edge is at y1 or
    // higher.
    const auto first =
        std::partition_point(_pages.begin(), _pages.end(),
                             [y1](const engine::RectTransform* page) { return WorldRect(*page).y >= y1; });
    // From there on it takes pages while their top edge is above y0. With bottoms at 700, 200,
    // -300 and -800, pages 490 high and a band from 0 to 600, the result is 1 and 3: pages 1 and
    // 2.
    const auto end = std::partition_point(first, _pages.end(), [y0](const engine::RectTransform* page) {
        const Rect r = WorldRect(*page);
        return r.y + r.height > y0;
    });
    return {index(first, _pages.begin()), index(end, _pages.begin())};
}

std::int32_t PdfViewer::GetFocusedPage() const {
    if (_pages.empty()) {
        return -1;
    }
    const math::types::Vector3 c = Centre(CanvasWorldRect());
    // The nearest page lies next to where the centre's height falls in the column.
    const auto [from, to] = PagesBetween(c.y, c.y);
    const std::int32_t around = std::clamp(from, 0, PageCount() - 1);
    std::int32_t best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    // Two neighbours on either side are compared as well, since the distance is taken between
    // centres: a short page next to a tall one can have the nearer centre although the tall one
    // covers the middle of the view.
    for (std::int32_t i = std::max(around - 2, 0); i <= std::min(std::max(to, around) + 2, PageCount() - 1);
         ++i) {
        const math::types::Vector3 p = Centre(WorldRect(*_pages[static_cast<std::size_t>(i)]));
        const float d = std::hypot(p.x - c.x, p.y - c.y);
        // Of two pages equally far away, the one with the lower index stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

std::int32_t PdfViewer::CurrentPage() const {
    // The 1-based number, so a viewer without pages gives 0.
    return GetFocusedPage() + 1;
}

engine::SceneObject* PdfViewer::GetSceneObject() const {
    return _pdfPageContainer != nullptr ? &_pdfPageContainer->sceneObject() : nullptr;
}

Vector2 PdfViewer::GetViewToCanvasRatio() const {
    if (_pdfUiCanvas == nullptr) {
        return {1, 1};
    }
    const auto children = _pdfUiCanvas->sceneObject().children();
    // The first child of the canvas is taken as the view.
    const auto* view = children.empty() ? nullptr : children.front()->GetComponent<engine::RectTransform>();
    const Vector2 canvas = _pdfUiCanvas->size();
    if (view == nullptr || !(canvas.x > 0 && canvas.y > 0)) {
        return {1, 1};
    }
    const Vector2 size = view->rect().size();
    // The share of the canvas the view covers: a view 750 wide on a canvas of 1000 gives 0.75.
    return {size.x / canvas.x, size.y / canvas.y};
}

Vector2 PdfViewer::GetCanvasToUIScaleFactorOn100PercentZoom(std::int32_t page) const {
    const engine::RectTransform* p = GetPage(page);
    if (p == nullptr || _pdfUiCanvas == nullptr) {
        return {1, 1};
    }
    const Vector2 canvas = _pdfUiCanvas->size();
    // For each direction, the zoom at which the page would just fill the canvas: a page 600 wide
    // on a canvas of 900 gives 1.5. The size is the one given at layout, whichever way the page is
    // turned.
    return {canvas.x / p->sizeDelta().x, canvas.y / p->sizeDelta().y};
}

// ---- Zoom -------------------------------------------------------------------------------------------

void PdfViewer::MoveContainerBy(const Vector3& from, const Vector3& to) {
    // The anchored position is measured in the parent's space, so both world points are converted
    // to it and only their difference is added. Where the anchors lie therefore does not matter.
    const engine::SceneObject* parent = _pdfPageContainer->sceneObject().parent();
    Vector3 a = from;
    Vector3 b = to;
    if (parent != nullptr) {
        a = parent->transform().InverseTransformPoint(from);
        b = parent->transform().InverseTransformPoint(to);
    }
    _pdfPageContainer->setAnchoredPosition(_pdfPageContainer->anchoredPosition() +
                                           Vector2(b.x - a.x, b.y - a.y));
}

void PdfViewer::InstantZoom(float zoomFactor, std::optional<Vector2> zoomPosition, bool omitPageRendering) {
    if (_pdfPageContainer == nullptr) {
        return;
    }
    // std::clamp needs the minimum to be no greater than the maximum, so the configuration has to
    // keep the two in order.
    const float z = std::clamp(zoomFactor, _minimumZoomFactor, _maximumZoomFactor);
    // The point of the view that stays in place: the one asked for, else the view's centre.
    const Rect view = CanvasWorldRect();
    // A fraction of the view counted from its lower left corner, so (0.5, 0.5) is the centre.
    const Vector2 f = zoomPosition.value_or(Vector2(0.5F, 0.5F));
    const Vector3 fixed(view.x + f.x * view.width, view.y + f.y * view.height, 0);
    // Taken before the scale changes: this is the spot of the content that lies under the fixed
    // point now.
    const Vector3 content = _pdfPageContainer->transform().InverseTransformPoint(fixed);
    ScalePdfPageContainer(z);
    _currentZoomFactor = z;
    // Scaling has carried that spot away from the fixed point, and this brings it back. A spot 100
    // units right of the container's origin at zoom 1 lies 200 away at zoom 2, so the container
    // moves 100 to the left.
    MoveContainerBy(_pdfPageContainer->transform().TransformPoint(content), fixed);
    if (_initFinished) {
        // Puts the drawing off by setting the timer to its full length, which each further zoom of
        // this kind does again.
        if (omitPageRendering) {
            _omitPageRenderingTimer = _omitPageRenderingTimeout;
        } else {
            UpdatePageRendering();
        }
    }
}

void PdfViewer::Zoom(float desiredZoom, std::optional<Vector2> zoomPosition, bool omitPageRendering) {
    InstantZoom(desiredZoom, zoomPosition, omitPageRendering);
}

void PdfViewer::ZoomIn(std::optional<Vector2> zoomPosition, bool omitPageRendering) {
    // The step is a factor and ZoomOut divides by the same one, so one of each leads back to the
    // start unless a limit cuts in: with a step of 0.25, from 1 to 1.25 and back to 1.
    InstantZoom(_currentZoomFactor * (1 + _configuration->ZoomStep()),
                zoomPosition.value_or(Vector2(0.5F, 0.5F)), omitPageRendering);
}

void PdfViewer::ZoomOut(std::optional<Vector2> zoomPosition, bool omitPageRendering) {
    InstantZoom(_currentZoomFactor / (1 + _configuration->ZoomStep()),
                zoomPosition.value_or(Vector2(0.5F, 0.5F)), omitPageRendering);
}

void PdfViewer::ZoomToFit() {
    // Looked up before the zoom and kept, so the page that is centred at the end is the one that
    // was measured.
    const std::int32_t focused = GetFocusedPage();
    if (focused < 0 || _pdfUiCanvas == nullptr) {
        return;
    }
    // The page as it is turned now, in points.
    const Rect shown = WorldRect(*_pages[static_cast<std::size_t>(focused)]);
    // The world rectangle contains the present zoom, so dividing by it gives the size at zoom 1,
    // with width and height exchanged for a page turned sideways.
    const Vector2 size(shown.width / _currentZoomFactor, shown.height / _currentZoomFactor);
    const Rect canvas = CanvasWorldRect();
    // The smaller ratio lets the whole page fit: 600 x 800 on a canvas of 900 x 1000 gives
    // min(1.5, 1.25) = 1.25. The zoom limits still apply.
    InstantZoom(std::min(canvas.width / size.x, canvas.height / size.y), std::nullopt, false);
    // Fitted, the page stands in the middle of the view.
    MoveContainerBy(Centre(WorldRect(*_pages[static_cast<std::size_t>(focused)])), Centre(canvas));
}

// ---- Navigation and coordinates ---------------------------------------------------------------------

void PdfViewer::JumpToPage(std::int32_t page) {
    // Takes a 1-based number. Outside the document an error is logged and the view stays.
    if (page < 1 || page > PageCount()) {
        core::Logger().LogError("Can't jump to an non existing page!");
        return;
    }
    // The page's top edge comes to the top of the view, its middle to the view's middle.
    const Rect shown = WorldRect(*_pages[static_cast<std::size_t>(page - 1)]);
    const Rect view = CanvasWorldRect();
    // A rectangle's y is its bottom edge, so y + height is the top. The zoom stays as it is.
    MoveContainerBy({shown.x + shown.width / 2, shown.y + shown.height, 0},
                    {view.x + view.width / 2, view.y + view.height, 0});
}

void PdfViewer::JumpToPreviousPage() {
    if (PageCount() <= 1) {
        return;
    }
    const std::int32_t next = CurrentPage() + 1;
    JumpToPage(next > PageCount() ? 1 : next);
}

void PdfViewer::JumpToNextPage() {
    if (PageCount() <= 1) {
        return;
    }
    const std::int32_t current = CurrentPage();
    JumpToPage(current == 1 ? PageCount() : current - 1);
}

math::types::Vector3 PdfViewer::PagePointToWorld(std::int32_t page, const Vector2& fromTopLeft) const {
    const engine::RectTransform& p = *_pages[static_cast<std::size_t>(page)];
    // The rectangle is relative to the pivot with y upward, while the point counts down from the
    // top-left corner. On a page of 600 x 800 hung from its top centre, (100, 50) becomes (-200,
    // -50). The page's own transform then adds its turn and the zoom.
    const Rect r = p.rect();
    return p.transform().TransformPoint({r.x + fromTopLeft.x, r.y + r.height - fromTopLeft.y, 0});
}

Vector2 PdfViewer::WorldToPagePoint(std::int32_t page, const Vector3& world) const {
    const engine::RectTransform& p = *_pages[static_cast<std::size_t>(page)];
    const Rect r = p.rect();
    // The reverse of PagePointToWorld: the local point (-200, -50) on the same page gives (100,
    // 50) again.
    const Vector3 local = p.transform().InverseTransformPoint(world);
    return {local.x - r.x, r.y + r.height - local.y};
}

void PdfViewer::CenterToPdfCoordinate(std::int32_t page, const Vector2& focusPosition) {
    if (page < 0 || page >= PageCount()) {
        core::Logger().LogError(Indexed("No page with index {0} found!", page));
        return;
    }
    // The index is 0-based here and the position is in points from the page's top-left corner.
    MoveContainerBy(PagePointToWorld(page, focusPosition), Centre(CanvasWorldRect()));
}

void PdfViewer::CenterToPdfPageCoordinate(std::int32_t page, const Vector2& focusPosition) {
    // Takes a 1-based page number, which is turned into an index before the check and for the
    // message.
    if (page - 1 < 0 || page - 1 >= PageCount()) {
        core::Logger().LogError(Indexed("No page with index {0} found!", page - 1));
        return;
    }
    const Vector2 size = _pages[static_cast<std::size_t>(page - 1)]->sizeDelta();
    // The position is a fraction of the page from its top-left corner: (0.5, 0.25) on 600 x 800 is
    // the point (300, 200).
    CenterToPdfCoordinate(page - 1, {focusPosition.x * size.x, focusPosition.y * size.y});
}

void PdfViewer::CenterToPdfObject(std::int32_t page, const engine::RectTransform& focusObject) {
    // The page is only checked; where the view goes depends on the object alone.
    if (page < 0 || page >= PageCount()) {
        core::Logger().LogError(Indexed("No page with index {0} found!", page));
        return;
    }
    MoveContainerBy(Centre(WorldRect(focusObject)), Centre(CanvasWorldRect()));
}

Vector2 PdfViewer::GetCurrentPdfPageCoordinate(std::int32_t page,
                                               std::optional<Vector2> screenFocusPosition) const {
    const std::int32_t i = page - 1;
    if (i < 0 || i >= PageCount()) {
        core::Logger().LogError(Indexed("No page with index {0} found! Returning Vector2.zero", i));
        return {0, 0};
    }
    // The place in the view is a fraction from its lower left corner, while the result counts from
    // the page's top-left corner.
    const Vector2 f = screenFocusPosition.value_or(Vector2(0.5F, 0.5F));
    const Rect canvas = CanvasWorldRect();
    const Vector2 at =
        WorldToPagePoint(i, {canvas.x + f.x * canvas.width, canvas.y + f.y * canvas.height, 0});
    const Vector2 size = _pages[static_cast<std::size_t>(i)]->sizeDelta();
    // Not limited to 0 to 1: values outside mean that the place asked about lies beside the page.
    return {at.x / size.x, at.y / size.y};
}

Vector2 PdfViewer::GetScreenCoordinate(std::int32_t page, const Vector2& pdfPageCoordinate) const {
    const std::int32_t i = page - 1;
    if (i < 0 || i >= PageCount()) {
        core::Logger().LogError(Indexed("No page with index {0} found! Returning Vector2.zero", i));
        return {0, 0};
    }
    const Vector2 size = _pages[static_cast<std::size_t>(i)]->sizeDelta();
    // The reverse of GetCurrentPdfPageCoordinate: fraction of the page, then points, then world,
    // then fraction of the view from its lower left corner. A result outside 0 to 1 is off the
    // view.
    const Vector3 world = PagePointToWorld(i, {pdfPageCoordinate.x * size.x, pdfPageCoordinate.y * size.y});
    const Rect canvas = CanvasWorldRect();
    return {(world.x - canvas.x) / canvas.width, (world.y - canvas.y) / canvas.height};
}

void PdfViewer::GreyOutPagesExcept(std::int32_t page, bool greyOut) {
    _greyOut = greyOut;
    // Stays -1 for a page that does not exist, in which case greying out takes in every page.
    _notGreyedOut = -1;
    if (page - 1 < 0 || page - 1 >= PageCount()) {
        core::Logger().LogError(Indexed("No page with index {0} found!", page - 1));
    } else {
        _notGreyedOut = page - 1;
    }
    // The pages without an image take their colour when they get one.
    for (const std::int32_t i : _imagedPages) {
        _pages[static_cast<std::size_t>(i)]->GetComponent<engine::RawImage>()->setColor(
            IsGreyedOut(i) ? _configuration->GreyOutColor : Color(1, 1, 1, 1));
    }
}

bool PdfViewer::IsGreyedOut(std::int32_t pageIndex) const {
    return _greyOut && pageIndex != _notGreyedOut && pageIndex >= 0 && pageIndex < PageCount();
}

// ---- Rotation ---------------------------------------------------------------------------------------

void PdfViewer::RotateDocumentClockwise() {
    // RotateDocument takes a 0-based index, while CurrentPage counts from 1.
    _pdfRotation->RotateDocument(
        CurrentPage() - 1, [this] { UpdatePageRendering(); }, true);
}

void PdfViewer::RotateDocumentCounterClockwise() {
    _pdfRotation->RotateDocument(
        CurrentPage() - 1, [this] { UpdatePageRendering(); }, false);
}

}  // namespace qzr::pid
