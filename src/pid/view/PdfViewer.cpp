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

namespace qzr::pid {

using math::types::Color;
using math::types::Rect;
using math::types::Vector2;
using math::types::Vector3;

namespace {

std::string Indexed(const char* text, std::int32_t index) {
    std::string s(text);
    const auto at = s.find("{0}");
    return at == std::string::npos ? s : s.replace(at, 3, std::to_string(index));
}

// The axis-aligned world rectangle around an element, turned or not.
Rect WorldRect(const engine::RectTransform& element) {
    const auto corners = element.GetWorldCorners();
    float x0 = corners[0].x;
    float x1 = x0;
    float y0 = corners[0].y;
    float y1 = y0;
    for (const auto& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

Rect ExtendRect(const Rect& r, float f) {
    return {r.x - (r.width * f - r.width) / 2, r.y - (r.height * f - r.height) / 2, r.width * f,
            r.height * f};
}

math::types::Vector3 Centre(const Rect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2, 0};
}

bool IsWebOrMailAddress(const std::string& uri) {
    std::string lower;
    for (const char c : uri.substr(0, 8)) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("mailto:");
}

}  // namespace

// ---- Start-up and tear-down -------------------------------------------------------------------------

void PdfViewer::Initialize(std::shared_ptr<PdfViewerConfiguration> configuration,
                           std::shared_ptr<IPdfRenderer> renderer, std::shared_ptr<PdfDocument> document,
                           engine::RectTransform* pdfContainer, engine::Canvas* pdfUiCanvas,
                           std::shared_ptr<engine::Texture2D> loadingIcon) {
    auto& log = core::Logger();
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
        std::shared_ptr<PdfDocument> searched = _pdfDocument;
        _pdfSearch = PdfSearch(
            [searched](std::int32_t page, const std::string& term) {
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
    _pdfViewerUtils = std::make_unique<PdfViewerUtils>(_configuration, &_pages);
    _pdfRotation = std::make_unique<PdfRotation>(_configuration, _pdfPageContainer, &_pages);
    if (_pdfPageContainer == nullptr || _pdfDocument == nullptr) {
        return;
    }
    ScalePdfPageContainer(_currentZoomFactor);
    const std::int32_t count = _configuration->SinglePageMode ? 1 : _pdfDocument->PageCount();
    _pages.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        AllocatePage(i);
    }
    AdjustContainerSizeToContent();
}

void PdfViewer::FinishInitializationAfterUISetup() {
    if (_initFinished || _pdfUiCanvas == nullptr || _pdfPageContainer == nullptr) {
        return;
    }
    UpdateCanvasSize();
    const Vector2 size = _pdfUiCanvas->size();
    if (!(size.x > 1 && size.y > 1)) {
        return;  // the canvas has no size yet: the next frame tries again
    }
    for (const auto& listener : _uiSetupFinishedAfterInitializationListener) {
        listener();
    }
    _initFinished = true;
    ZoomToFit();
    _lastPdfPageContainerAnchoredPosition = _pdfPageContainer->anchoredPosition();
}

void PdfViewer::RegisterUiSetupFinishedAfterInitializationListener(std::function<void()> callback) {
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
    if (!_initFinished) {
        FinishInitializationAfterUISetup();
        return;
    }
    UpdatePageRenderingOnPositionChange();
    TryToLoadAsyncTextures();
    ShowPagesNearTheView();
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
    const Vector2 size(static_cast<float>(std::max(camera->pixelWidth(), 1)),
                       static_cast<float>(std::max(camera->pixelHeight(), 1)));
    if (size != _pdfUiCanvas->size()) {
        _pdfUiCanvas->setSize(size);
    }
}

// ---- Layout -----------------------------------------------------------------------------------------

engine::RectTransform* PdfViewer::AllocatePage(std::int32_t pageNumber) {
    const Vector2 size = _pdfDocument->PageSize(pageNumber);
    const float y = _pdfViewerUtils->DetermineYPositionForPage();
    engine::RectTransform* page = engine::Canvas::CreateObject("PDFPage" + std::to_string(pageNumber),
                                                               _pdfPageContainer->sceneObject());
    page->setPivot({0.5F, 1});
    page->setAnchorMin({0.5F, 1});
    page->setAnchorMax({0.5F, 1});
    page->setSizeDelta(size);
    page->setAnchoredPosition({0, y});
    // Its picture comes once it is near the view (ShowPagesNearTheView).
    _pages.push_back(page);
    return page;
}

engine::RawImage* PdfViewer::PageImage(std::int32_t i) {
    engine::RectTransform& page = *_pages[static_cast<std::size_t>(i)];
    if (auto* image = page.GetComponent<engine::RawImage>()) {
        return image;
    }
    auto* image = page.sceneObject().AddComponent<engine::RawImage>();
    image->setTexture(_loadingIcon);
    image->setColor(IsGreyedOut(i) ? _configuration->GreyOutColor : Color(1, 1, 1, 1));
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
    const auto [from, to] = PagesBetween(r.y - r.height, r.y + 2 * r.height);
    for (std::int32_t i = from; i < to; ++i) {
        PageImage(i);
    }
    std::vector<std::int32_t> gone;
    for (const std::int32_t i : _imagedPages) {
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
        _imagedPages.erase(i);
        _showingLoadingIcon.erase(i);
    }
}

void PdfViewer::AdjustContainerSizeToContent() {
    float width = 0;
    float height = 0;
    for (const engine::RectTransform* page : _pages) {
        width = std::max(width, page->sizeDelta().x);
        height += page->sizeDelta().y + _configuration->SpacingBetweenPagesY();
    }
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
    return _pdfUiCanvas != nullptr ? GetUIRect(_pdfUiCanvas->rectTransform()) : Rect();
}

Vector2 PdfViewer::CanvasScale() const {
    const engine::Camera* camera = _pdfUiCanvas != nullptr ? _pdfUiCanvas->worldCamera() : nullptr;
    const Vector2 size = _pdfUiCanvas != nullptr ? _pdfUiCanvas->size() : Vector2(1, 1);
    if (camera == nullptr || !(size.x > 0 && size.y > 0)) {
        return {1, 1};
    }
    return {static_cast<float>(camera->pixelWidth()) / size.x,
            static_cast<float>(camera->pixelHeight()) / size.y};
}

float PdfViewer::CurrentAbsoluteZoom() const {
    return _currentZoomFactor * CanvasScale().x;
}

std::pair<std::int32_t, std::int32_t> PdfViewer::PagesBetween(float y0, float y1) const {
    // The column runs downward: both the pages' tops and their bottoms fall with the index, so the pages
    // that reach into [y0, y1] are found by halving, whatever the number of pages.
    const auto index = [](std::vector<engine::RectTransform*>::const_iterator it, const auto& begin) {
        return static_cast<std::int32_t>(it - begin);
    };
    const auto first =
        std::partition_point(_pages.begin(), _pages.end(),
                             [y1](const engine::RectTransform* page) { return WorldRect(*page).y >= y1; });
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
    for (std::int32_t i = std::max(around - 2, 0); i <= std::min(std::max(to, around) + 2, PageCount() - 1);
         ++i) {
        const math::types::Vector3 p = Centre(WorldRect(*_pages[static_cast<std::size_t>(i)]));
        const float d = std::hypot(p.x - c.x, p.y - c.y);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

std::int32_t PdfViewer::CurrentPage() const {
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
    const auto* view = children.empty() ? nullptr : children.front()->GetComponent<engine::RectTransform>();
    const Vector2 canvas = _pdfUiCanvas->size();
    if (view == nullptr || !(canvas.x > 0 && canvas.y > 0)) {
        return {1, 1};
    }
    const Vector2 size = view->rect().size();
    return {size.x / canvas.x, size.y / canvas.y};
}

Vector2 PdfViewer::GetCanvasToUIScaleFactorOn100PercentZoom(std::int32_t page) const {
    const engine::RectTransform* p = GetPage(page);
    if (p == nullptr || _pdfUiCanvas == nullptr) {
        return {1, 1};
    }
    const Vector2 canvas = _pdfUiCanvas->size();
    return {canvas.x / p->sizeDelta().x, canvas.y / p->sizeDelta().y};
}

// ---- Zoom -------------------------------------------------------------------------------------------

void PdfViewer::MoveContainerBy(const Vector3& from, const Vector3& to) {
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
    const float z = std::clamp(zoomFactor, _minimumZoomFactor, _maximumZoomFactor);
    // The point of the view that stays in place: the one asked for, else the view's centre.
    const Rect view = CanvasWorldRect();
    const Vector2 f = zoomPosition.value_or(Vector2(0.5F, 0.5F));
    const Vector3 fixed(view.x + f.x * view.width, view.y + f.y * view.height, 0);
    const Vector3 content = _pdfPageContainer->transform().InverseTransformPoint(fixed);
    ScalePdfPageContainer(z);
    _currentZoomFactor = z;
    MoveContainerBy(_pdfPageContainer->transform().TransformPoint(content), fixed);
    if (_initFinished) {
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
    InstantZoom(_currentZoomFactor * (1 + _configuration->ZoomStep()),
                zoomPosition.value_or(Vector2(0.5F, 0.5F)), omitPageRendering);
}

void PdfViewer::ZoomOut(std::optional<Vector2> zoomPosition, bool omitPageRendering) {
    InstantZoom(_currentZoomFactor / (1 + _configuration->ZoomStep()),
                zoomPosition.value_or(Vector2(0.5F, 0.5F)), omitPageRendering);
}

void PdfViewer::ZoomToFit() {
    const std::int32_t focused = GetFocusedPage();
    if (focused < 0 || _pdfUiCanvas == nullptr) {
        return;
    }
    // The page as it is turned now, in points.
    const Rect shown = WorldRect(*_pages[static_cast<std::size_t>(focused)]);
    const Vector2 size(shown.width / _currentZoomFactor, shown.height / _currentZoomFactor);
    const Rect canvas = CanvasWorldRect();
    InstantZoom(std::min(canvas.width / size.x, canvas.height / size.y), std::nullopt, false);
    // Fitted, the page stands in the middle of the view.
    MoveContainerBy(Centre(WorldRect(*_pages[static_cast<std::size_t>(focused)])), Centre(canvas));
}

// ---- Navigation and coordinates ---------------------------------------------------------------------

void PdfViewer::JumpToPage(std::int32_t page) {
    if (page < 1 || page > PageCount()) {
        core::Logger().LogError("Can't jump to an non existing page!");
        return;
    }
    // The page's top edge comes to the top of the view, its middle to the view's middle.
    const Rect shown = WorldRect(*_pages[static_cast<std::size_t>(page - 1)]);
    const Rect view = CanvasWorldRect();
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
    const Rect r = p.rect();
    return p.transform().TransformPoint({r.x + fromTopLeft.x, r.y + r.height - fromTopLeft.y, 0});
}

Vector2 PdfViewer::WorldToPagePoint(std::int32_t page, const Vector3& world) const {
    const engine::RectTransform& p = *_pages[static_cast<std::size_t>(page)];
    const Rect r = p.rect();
    const Vector3 local = p.transform().InverseTransformPoint(world);
    return {local.x - r.x, r.y + r.height - local.y};
}

void PdfViewer::CenterToPdfCoordinate(std::int32_t page, const Vector2& focusPosition) {
    if (page < 0 || page >= PageCount()) {
        core::Logger().LogError(Indexed("No page with index {0} found!", page));
        return;
    }
    MoveContainerBy(PagePointToWorld(page, focusPosition), Centre(CanvasWorldRect()));
}

void PdfViewer::CenterToPdfPageCoordinate(std::int32_t page, const Vector2& focusPosition) {
    if (page - 1 < 0 || page - 1 >= PageCount()) {
        core::Logger().LogError(Indexed("No page with index {0} found!", page - 1));
        return;
    }
    const Vector2 size = _pages[static_cast<std::size_t>(page - 1)]->sizeDelta();
    CenterToPdfCoordinate(page - 1, {focusPosition.x * size.x, focusPosition.y * size.y});
}

void PdfViewer::CenterToPdfObject(std::int32_t page, const engine::RectTransform& focusObject) {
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
    const Vector2 f = screenFocusPosition.value_or(Vector2(0.5F, 0.5F));
    const Rect canvas = CanvasWorldRect();
    const Vector2 at =
        WorldToPagePoint(i, {canvas.x + f.x * canvas.width, canvas.y + f.y * canvas.height, 0});
    const Vector2 size = _pages[static_cast<std::size_t>(i)]->sizeDelta();
    return {at.x / size.x, at.y / size.y};
}

Vector2 PdfViewer::GetScreenCoordinate(std::int32_t page, const Vector2& pdfPageCoordinate) const {
    const std::int32_t i = page - 1;
    if (i < 0 || i >= PageCount()) {
        core::Logger().LogError(Indexed("No page with index {0} found! Returning Vector2.zero", i));
        return {0, 0};
    }
    const Vector2 size = _pages[static_cast<std::size_t>(i)]->sizeDelta();
    const Vector3 world = PagePointToWorld(i, {pdfPageCoordinate.x * size.x, pdfPageCoordinate.y * size.y});
    const Rect canvas = CanvasWorldRect();
    return {(world.x - canvas.x) / canvas.width, (world.y - canvas.y) / canvas.height};
}

void PdfViewer::GreyOutPagesExcept(std::int32_t page, bool greyOut) {
    _greyOut = greyOut;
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
    _pdfRotation->RotateDocument(
        CurrentPage() - 1, [this] { UpdatePageRendering(); }, true);
}

void PdfViewer::RotateDocumentCounterClockwise() {
    _pdfRotation->RotateDocument(
        CurrentPage() - 1, [this] { UpdatePageRendering(); }, false);
}

// ---- Page rendering ---------------------------------------------------------------------------------

void PdfViewer::UpdatePageRenderingOnPositionChange() {
    _omitPageRenderingTimer -= static_cast<float>(core::Time::DeltaTime());
    if (_omitPageRenderingTimer > 0) {
        return;
    }
    const Vector2 p = _pdfPageContainer->anchoredPosition();
    const float d1 = (p - _lastPdfPageContainerAnchoredPosition).magnitude();
    _lastPdfPageContainerAnchoredPosition = (_lastPdfPageContainerAnchoredPosition * 9 + p) / 10;
    // Infinite before the first update: the first one runs once the container is still.
    const float d2 = (p - _lastUpdatePageRenderingPosition).magnitude();
    const float a = CurrentAbsoluteZoom();
    if (d1 / a < _lastPdfPageContainerAnchoredPositionDeltaToTriggerRerendering &&
        d2 > _lastPdfPageContainerAnchoredPositionDeltaToTriggerRerendering / (a + 0.5F)) {
        UpdatePageRendering();
    }
}

void PdfViewer::UpdatePageRendering() {
    if (!_initFinished || _pdfPageContainer == nullptr || _renderer == nullptr) {
        return;
    }
    const Rect r = CanvasWorldRect();
    const Vector3 c = Centre(r);
    const Vector2 s = CanvasScale();
    bool started = TryToRenderClosestVisiblePagesFirst(c, r, s);
    // Only pages near enough to be drawn, and those holding a picture, can change: the others are not
    // looked at, so that a document of many pages costs no more a frame than one of few.
    const float reach =
        (r.height * 0.5F + _configuration->RenderTreshold() * PageSize() * _currentZoomFactor * s.y) +
        PageSize() * _currentZoomFactor * s.y;
    const auto [from, to] = PagesBetween(c.y - reach, c.y + reach);
    std::vector<std::int32_t> candidates;
    for (std::int32_t i = from; i < to; ++i) {
        candidates.push_back(i);
    }
    for (const auto& entry : _renderedPagesIndices) {
        candidates.push_back(entry.first);
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (const std::int32_t i : candidates) {
        started = RenderPageIfNecessary(c, r, s, i) || started;
    }
    if (CurrentAbsoluteZoom() >= _configuration->StartPartialRenderingZoomTreshold()) {
        // Tiles of pages out of view go at once, also while whole pages are asked for.
        const Rect v = CalculateCurrentVisibleRectUIBased();
        for (const auto& partial : _partialPages) {
            if (!Overlaps(v, GetUIRect(*_pages[static_cast<std::size_t>(partial->PageNumber)]))) {
                UnloadPartialPageTiles(partial->PageNumber, true, 0);
            }
        }
        if (!started) {
            RenderPartialPdfPages();
        }
    } else {
        for (const auto& partial : _partialPages) {
            UnloadPartialPageTiles(partial->PageNumber, true, 0);
        }
    }
    _lastUpdatePageRenderingPosition = _pdfPageContainer->anchoredPosition();
}

bool PdfViewer::TryToRenderClosestVisiblePagesFirst(const Vector3& c, const Rect& r, const Vector2& s) {
    const std::int32_t current = CurrentPage();
    if (current < 1) {
        return false;
    }
    bool started = RenderPageIfNecessary(c, r, s, current - 1);
    if (current >= 2) {
        started = RenderPageIfNecessary(c, r, s, current - 2) || started;
    }
    if (current < PageCount()) {
        started = RenderPageIfNecessary(c, r, s, current) || started;
    }
    return started;
}

bool PdfViewer::RenderPageIfNecessary(const Vector3& c, const Rect& r, const Vector2& s, std::int32_t i) {
    if (IsRenderQueueFull()) {
        return false;
    }
    const std::int32_t d = GetDesiredRenderQualityDpi();
    const float k = _currentZoomFactor;
    const Rect page = WorldRect(*_pages[static_cast<std::size_t>(i)]);
    const Vector3 centre = Centre(page);
    // The gap between the page and the view along the line of their centres, in points.
    const float dist = std::hypot(centre.x - c.x, centre.y - c.y) / s.x / k - page.height / s.y / k * 0.5F -
                       r.height * 0.5F / s.y / k;
    if (dist < _configuration->RenderTreshold() * PageSize() && !PageAlreadyRenderedInDesiredQuality(i, d) &&
        !_failedPages.contains(i)) {
        RenderPdfPageAsync(i, d);
        return true;
    }
    if (dist > _configuration->UnrenderTreshold() * PageSize() && _renderedPagesIndices.contains(i) &&
        RenderCacheUnloadTresholdReached()) {
        DisposedRenderedPdfPage(i, true);
    }
    return false;
}

std::int32_t PdfViewer::GetDesiredRenderQualityDpi() const {
    return CurrentAbsoluteZoom() <= _configuration->ThumbnailRenderQualityTreshold()
               ? _configuration->ThumbnailRenderQualityDotsPerInch()
               : _configuration->DefaultRenderQualityDotsPerInch();
}

float PdfViewer::PageSize() const {
    if (_pages.empty()) {
        return 1000;
    }
    return _pages.front()->sizeDelta().magnitude();
}

bool PdfViewer::PageAlreadyRenderedInDesiredQuality(std::int32_t i, std::int32_t d) const {
    const auto found = _renderedPagesIndices.find(i);
    return found != _renderedPagesIndices.end() && found->second >= d &&
           static_cast<float>(found->second) / _configuration->RenderingDownscaleQualityTreshold() <=
               static_cast<float>(d);
}

bool PdfViewer::RenderCacheUnloadTresholdReached() const {
    return static_cast<float>(_renderedPagesIndices.size()) > _configuration->UnloadRenderedPageTreshold();
}

bool PdfViewer::IsRenderQueueFull() const {
    return static_cast<std::int32_t>(RendersInFlight()) >=
           _configuration->MaximumSimultaneousRenderingPages();
}

std::int32_t PdfViewer::RenderedPageDpi(std::int32_t pageIndex) const {
    const auto found = _renderedPagesIndices.find(pageIndex);
    return found == _renderedPagesIndices.end() ? 0 : found->second;
}

IPdfRenderer::RenderCallback PdfViewer::SetTextureAsync() {
    // The renderer's thread holds the hand-over list, never the viewer, which may go first.
    return [inbox = _asyncTextures](AsyncTextureCreatorInfo info) {
        const std::lock_guard lock(inbox->mutex);
        inbox->textures.push_back(std::move(info));
    };
}

void PdfViewer::RenderPdfPageAsync(std::int32_t i, std::int32_t d) {
    if (!_renderedPagesIndices.contains(i)) {
        RenderLoadingIcon(i);
    }
    _currentlyRenderingPages.insert(i);
    _renderedPagesIndices[i] = d;
    _lastAddedAsyncRenderTaskTimestamp = core::Time::RealtimeSinceStartup();
    _asyncRenderJobs.push_back(
        {_renderer->RenderPageToTexture2DAsynchronous(i, d, SetTextureAsync()), i, std::nullopt});
    InitHyperlinks(i);
}

void PdfViewer::RenderLoadingIcon(std::int32_t i) {
    if (_loadingIcon == nullptr) {
        core::Logger().LogError(
            Indexed("Can't set loading icon to render page '{0}', while it is async loaded!", i));
        return;
    }
    DisposedRenderedPdfPage(i, false);
    PageImage(i)->setTexture(_loadingIcon);
    _showingLoadingIcon.insert(i);
}

void PdfViewer::DisposedRenderedPdfPage(std::int32_t i, bool removeFromRenderedPageIndices) {
    engine::RectTransform* page = GetRawPage(i);
    if (page == nullptr) {
        return;
    }
    // A page without its picture shows the loading picture, white like a page.
    PageImage(i)->setTexture(_loadingIcon);
    _showingLoadingIcon.insert(i);
    if (removeFromRenderedPageIndices) {
        _renderedPagesIndices.erase(i);
    }
}

void PdfViewer::TryToLoadAsyncTextures() {
    std::vector<AsyncTextureCreatorInfo> textures;
    std::vector<std::pair<std::int32_t, std::vector<PdfDocument::Link>>> links;
    {
        const std::lock_guard lock(_asyncTextures->mutex);
        textures.swap(_asyncTextures->textures);
        links.swap(_asyncTextures->links);
    }
    for (const auto& [page, list] : links) {
        for (const PdfDocument::Link& link : list) {
            CreateHyperLink(page, link.Uri, link.Area);
        }
    }
    if (textures.empty()) {
        return;
    }
    for (const AsyncTextureCreatorInfo& info : textures) {
        LoadAsyncTexture(info);
    }
    UpdatePageRendering();
}

void PdfViewer::LoadAsyncTexture(const AsyncTextureCreatorInfo& info) {
    if (!info.PartialPageInfo) {
        _currentlyRenderingPages.erase(info.PageIndex);
        // A page given back (or timed out) while it was drawn keeps no picture the cache does not count.
        if (!_renderedPagesIndices.contains(info.PageIndex) || info.PageIndex >= PageCount()) {
            return;
        }
        PageImage(info.PageIndex)->setTexture(_renderer->CreateTexture(info));
        _showingLoadingIcon.erase(info.PageIndex);
        return;
    }
    const PartialPageRenderInfo tile = *info.PartialPageInfo;
    std::erase(_currentlyRenderingPartialPages, tile);
    PdfPartialRenderedPage* partial = GetPartialRenderedPageInfo(tile.Page);
    // A tile dropped while it was drawn stays dropped.
    if (partial == nullptr || std::find(_partialRenderedPages.begin(), _partialRenderedPages.end(), tile) ==
                                  _partialRenderedPages.end()) {
        return;
    }
    PdfPartialRenderedPageLOD& lod = partial->LODs[static_cast<std::size_t>(tile.LevelOfDetail)];
    if (engine::RawImage* element = lod.GetPartialPage(tile.Row, tile.Column)) {
        element->setTexture(_renderer->CreateTexture(info));
        element->sceneObject().SetActive(true);
        lod.HasLoadedTiles = true;
    }
}

void PdfViewer::CheckAsyncTaskTimeout() {
    // A render that failed gives its place back, to the others; asked again it would fail again.
    bool released = false;
    std::erase_if(_asyncRenderJobs, [this, &released](const RenderJob& job) {
        if (!job.job->IsFinished()) {
            return false;
        }
        if (job.job->CurrentState() == PdfRenderJob::State::Failed) {
            core::Logger().LogWarning(job.job->Error());
            if (job.tile) {
                std::erase(_currentlyRenderingPartialPages, *job.tile);
                std::erase(_partialRenderedPages, *job.tile);
            } else {
                _currentlyRenderingPages.erase(job.page);
            }
            // Neither whole nor in tiles: every part of it would cost the limit again.
            _failedPages.insert(job.page);
            released = true;
        }
        return true;
    });
    if (released) {
        UpdatePageRendering();
    }
    if (_asyncRenderJobs.empty() ||
        _lastAddedAsyncRenderTaskTimestamp + _configuration->AsyncRenderTaskTimeoutInSeconds() >
            core::Time::RealtimeSinceStartup()) {
        return;
    }
    for (const RenderJob& job : _asyncRenderJobs) {
        core::Logger().LogWarning(
            "Removing/cancelling unfinished but timed out task responsible for async pdf page rendering id " +
            job.job->ToString());
        // One not begun yet would only add to the wait of those asked again.
        job.job->Cancel();
    }
    _asyncRenderJobs.clear();
    for (const PartialPageRenderInfo& tile : _currentlyRenderingPartialPages) {
        std::erase(_partialRenderedPages, tile);
    }
    for (const std::int32_t page : _currentlyRenderingPages) {
        _renderedPagesIndices.erase(page);
    }
    _currentlyRenderingPartialPages.clear();
    _currentlyRenderingPages.clear();
}

bool PdfViewer::IsPageRendered(std::int32_t pageIndex) const {
    return _renderedPagesIndices.contains(pageIndex) && !_showingLoadingIcon.contains(pageIndex);
}

// ---- Tiles ------------------------------------------------------------------------------------------

PdfPartialRenderedPage* PdfViewer::GetPartialRenderedPageInfo(std::int32_t page) const {
    for (const auto& partial : _partialPages) {
        if (partial->PageNumber == page) {
            return partial.get();
        }
    }
    return nullptr;
}

std::vector<engine::RawImage*> PdfViewer::ShownTiles(std::int32_t page) const {
    std::vector<engine::RawImage*> shown;
    if (PdfPartialRenderedPage* partial = GetPartialRenderedPageInfo(page)) {
        for (PdfPartialRenderedPageLOD& lod : partial->LODs) {
            for (const auto& row : lod.PartialRawImages()) {
                for (engine::RawImage* tile : row) {
                    if (tile->sceneObject().activeSelf() && tile->texture() != nullptr) {
                        shown.push_back(tile);
                    }
                }
            }
        }
    }
    return shown;
}

void PdfViewer::RenderPartialPdfPages() {
    if (IsRenderQueueFull()) {
        return;
    }
    const Rect world = CanvasWorldRect();
    const Rect v = CalculateCurrentVisibleRectUIBased();
    const Rect e = ExtendRect(v, _configuration->VisibleRectExtensionToConsiderPartialPageRendering());
    // Pages out of view lost their tiles already (UpdatePageRendering); only those in view get them.
    const auto [from, to] = PagesBetween(world.y, world.y + world.height);
    for (std::int32_t i = from; i < to; ++i) {
        if (!Overlaps(v, GetUIRect(*_pages[static_cast<std::size_t>(i)]))) {
            UnloadPartialPageTiles(i, true, 0);
        } else if (!IsRenderQueueFull() && !_failedPages.contains(i)) {
            RenderPartialPdfPage(i, e);
        }
    }
}

void PdfViewer::RenderPartialPdfPage(std::int32_t i, const Rect& extended) {
    PdfPartialRenderedPage* partial = GetPartialRenderedPageInfo(i);
    if (partial == nullptr) {
        engine::RectTransform& page = *_pages[static_cast<std::size_t>(i)];
        // The tiles' holder is the page's first child, so that markers and links lie over the tiles.
        engine::RectTransform* holder =
            engine::Canvas::CreateObject("PartialPageContainer", page.sceneObject());
        holder->setSizeDelta(page.sizeDelta());
        holder->setAnchoredPosition({0, 0});
        holder->sceneObject().SetAsFirstSibling();
        _partialPages.push_back(std::make_unique<PdfPartialRenderedPage>(page, *_configuration, i));
        partial = _partialPages.back().get();
    }
    const std::int32_t l = partial->GetLodLevelByCurrentZoom(CurrentAbsoluteZoom());
    if (l < 0) {
        UnloadPartialPageTiles(i, true, 0);
        return;
    }
    if (l < PdfPartialRenderedPage::Levels - 1) {
        UnloadPartialPageTiles(i, false, l + 1);
    }
    if (_partialPagesToRender.empty()) {
        RenderPartialPagesForPage(i, extended, partial->LODs[static_cast<std::size_t>(l)]);
    }
}

void PdfViewer::RenderPartialPagesForPage(std::int32_t i, const Rect& extended,
                                          PdfPartialRenderedPageLOD& lod) {
    const Vector3 c = Centre(CanvasWorldRect());
    const auto& grid = lod.PartialRawImages();
    for (std::int32_t r = 0; r < static_cast<std::int32_t>(grid.size()); ++r) {
        for (std::int32_t k = 0; k < static_cast<std::int32_t>(grid[static_cast<std::size_t>(r)].size());
             ++k) {
            const auto* tile = grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)]
                                   ->GetComponent<engine::RectTransform>();
            if (Overlaps(extended, GetUIRect(*tile))) {
                const Rect world = WorldRect(*tile);
                const Vector3 centre = Centre(world);
                _partialPagesToRender.push_back({i, _pages[static_cast<std::size_t>(i)], &lod, r, k,
                                                 std::hypot(centre.x - c.x, centre.y - c.y)});
            }
        }
    }
    if (_partialPagesToRender.empty()) {
        return;
    }
    std::sort(_partialPagesToRender.begin(), _partialPagesToRender.end(), [](const auto& a, const auto& b) {
        return a.DistanceToVisionCenter < b.DistanceToVisionCenter;
    });
    for (const PdfPartialPageQueueEntry& entry : _partialPagesToRender) {
        TryRenderPartialPageFragment(entry);
    }
    _partialPagesToRender.clear();
}

bool PdfViewer::TryRenderPartialPageFragment(const PdfPartialPageQueueEntry& entry) {
    if (IsRenderQueueFull()) {
        return false;
    }
    const PartialPageRenderInfo t(entry.PageToRender, entry.Lod->LevelOfDetail, entry.Row, entry.Column);
    if (std::find(_partialRenderedPages.begin(), _partialRenderedPages.end(), t) !=
            _partialRenderedPages.end() ||
        _failedPages.contains(t.Page)) {
        return false;
    }
    if (PartialPageAlreadyRenderedInDesiredQuality(entry.PageToRender, t)) {
        _partialRenderedPages.push_back(t);
    } else {
        RenderPartialPageFragment(entry, t);
    }
    return true;
}

void PdfViewer::RenderPartialPageFragment(const PdfPartialPageQueueEntry& entry,
                                          const PartialPageRenderInfo& t) {
    const PdfPartialRenderedPageLOD& lod = *entry.Lod;
    const Vector2 pageSize = entry.PageTransform->sizeDelta();
    const Vector2 tile = PdfViewerUtils::CalculateFragmentPageSize(entry.Column, entry.Row, pageSize,
                                                                   lod.DimensionX, lod.DimensionY, lod.DPI);
    const Vector2 regular = PdfViewerUtils::CalculateFragmentPageSize(
        0, lod.DimensionY - 1, pageSize, lod.DimensionX, lod.DimensionY, lod.DPI);
    // From the page's bottom-left corner: row 0 is the top one. The renderer cuts tiles from the page as it
    // is shown, turned by its own rotation already.
    const std::int32_t row = lod.DimensionY - 1 - entry.Row;
    const Rect crop(regular.x * static_cast<float>(entry.Column), regular.y * static_cast<float>(row), tile.x,
                    tile.y);
    RenderPartialPdfPageAsync(entry.PageToRender, lod.DPI, crop, t);
}

void PdfViewer::RenderPartialPdfPageAsync(std::int32_t page, std::int32_t desiredRenderQualityDpi,
                                          const Rect& cropBoxInPdfUnits, const PartialPageRenderInfo& t) {
    if (PartialPageAlreadyRenderedInDesiredQuality(page, t)) {
        core::Logger().LogWarning("Trying to render partial page with page number '" + std::to_string(page) +
                                  "' in LOD " + std::to_string(t.LevelOfDetail) + " row " +
                                  std::to_string(t.Row) + " and column " + std::to_string(t.Column) +
                                  ", but it is already rendered!");
        return;
    }
    _currentlyRenderingPartialPages.push_back(t);
    _partialRenderedPages.push_back(t);
    _lastAddedAsyncRenderTaskTimestamp = core::Time::RealtimeSinceStartup();
    _asyncRenderJobs.push_back({_renderer->RenderPartialPageToTexture2DAsynchronous(
                                    page, desiredRenderQualityDpi, cropBoxInPdfUnits, t, SetTextureAsync()),
                                page, t});
}

bool PdfViewer::PartialPageAlreadyRenderedInDesiredQuality(std::int32_t page,
                                                           const PartialPageRenderInfo& t) const {
    PdfPartialRenderedPage* partial = GetPartialRenderedPageInfo(page);
    if (partial == nullptr) {
        return false;
    }
    engine::RawImage* element =
        partial->LODs[static_cast<std::size_t>(t.LevelOfDetail)].GetPartialPage(t.Row, t.Column);
    return element != nullptr && element->texture() != nullptr;
}

void PdfViewer::UnloadPartialPageTiles(std::int32_t pageToUnload, bool unloadInstantly,
                                       std::int32_t minimumLevelOfDetailToUnload) {
    PdfPartialRenderedPage* partial = GetPartialRenderedPageInfo(pageToUnload);
    if (partial == nullptr) {
        return;
    }
    const auto dropped = [&](const PartialPageRenderInfo& t) {
        return t.Page == pageToUnload && t.LevelOfDetail >= minimumLevelOfDetailToUnload;
    };
    // Tiles asked for but not begun are no longer wanted: their place goes to those in view.
    std::erase_if(_asyncRenderJobs, [&](const RenderJob& job) {
        if (!job.tile || !dropped(*job.tile) || !job.job->Cancel()) {
            return false;
        }
        std::erase(_currentlyRenderingPartialPages, *job.tile);
        std::erase(_partialRenderedPages, *job.tile);
        return true;
    });
    for (const PdfPartialRenderedPageLOD& lod : partial->LODs) {
        if (lod.HasLoadedTiles && lod.LevelOfDetail >= minimumLevelOfDetailToUnload) {
            UnrenderLod(lod, pageToUnload, unloadInstantly);
        }
    }
}

void PdfViewer::UnrenderLod(const PdfPartialRenderedPageLOD& lod, std::int32_t page, bool unloadInstantly) {
    // A copy: dropping a tile changes the list.
    std::vector<PartialPageRenderInfo> tiles;
    for (const PartialPageRenderInfo& t : _partialRenderedPages) {
        if (t.Page == page && t.LevelOfDetail == lod.LevelOfDetail) {
            tiles.push_back(t);
        }
    }
    for (const PartialPageRenderInfo& t : tiles) {
        if (unloadInstantly) {
            UnrenderAndDeactivateRenderedTile(t);
        } else if (std::none_of(_delayedUnrenders.begin(), _delayedUnrenders.end(),
                                [&t](const DelayedUnrender& d) { return d.tile == t; })) {
            _delayedUnrenders.push_back({t, core::Time::RealtimeSinceStartup() + DelayedUnrenderSeconds});
        }
    }
}

void PdfViewer::UnrenderAndDeactivateRenderedTile(const PartialPageRenderInfo& tile) {
    if (PdfPartialRenderedPage* partial = GetPartialRenderedPageInfo(tile.Page)) {
        if (engine::RawImage* element =
                partial->LODs[static_cast<std::size_t>(tile.LevelOfDetail)].GetPartialPage(tile.Row,
                                                                                           tile.Column)) {
            element->setTexture(nullptr);
            element->sceneObject().SetActive(false);
        }
    }
    std::erase(_partialRenderedPages, tile);
}

void PdfViewer::RunDelayedUnrenders() {
    if (_delayedUnrenders.empty()) {
        return;
    }
    const double now = core::Time::RealtimeSinceStartup();
    std::vector<DelayedUnrender> due;
    std::erase_if(_delayedUnrenders, [&](const DelayedUnrender& d) {
        if (d.due > now) {
            return false;
        }
        due.push_back(d);
        return true;
    });
    for (const DelayedUnrender& d : due) {
        DelayedUnrenderAndDeactivateRenderedTile(d.tile);
    }
}

void PdfViewer::DelayedUnrenderAndDeactivateRenderedTile(const PartialPageRenderInfo& tile) {
    // Wanted again meanwhile (the zoom came back to its level), the tile stays.
    if (!_partialPages.empty() &&
        _partialPages.front()->GetLodLevelByCurrentZoom(CurrentAbsoluteZoom()) < tile.LevelOfDetail) {
        UnrenderAndDeactivateRenderedTile(tile);
    }
}

// ---- Links ------------------------------------------------------------------------------------------

void PdfViewer::InitHyperlinks(std::int32_t page) {
    if (!_configuration->CreateHyperLinks || _renderer == nullptr ||
        !_hyperlinksRequested.insert(page).second) {
        return;
    }
    _renderer->ReadHyperlinksAsynchronous(
        page, [inbox = _asyncTextures](std::int32_t p, std::vector<PdfDocument::Link> links) {
            if (links.empty()) {
                return;
            }
            const std::lock_guard lock(inbox->mutex);
            inbox->links.emplace_back(p, std::move(links));
        });
}

void PdfViewer::CreateHyperLink(std::int32_t pageNumber, const std::string& uri,
                                const PdfDocument::TextBox& area) {
    if (pageNumber < 0 || pageNumber >= PageCount() ||
        std::all_of(uri.begin(), uri.end(), [](unsigned char c) { return std::isspace(c) != 0; })) {
        return;
    }
    engine::RectTransform* button = PdfViewerUtils::CreateTopLeftChild(
        "HyperLinkButton", _pages[static_cast<std::size_t>(pageNumber)]->sceneObject());
    button->setAnchoredPosition({static_cast<float>(area.Left), -static_cast<float>(area.Top)});
    button->setSizeDelta({static_cast<float>(area.Width), static_cast<float>(area.Height)});
    button->sceneObject().AddComponent<engine::RawImage>()->setColor(Color(1, 1, 1, 0));
    _hyperLinks.push_back({button, pageNumber, uri});
}

const PdfViewer::HyperLink* PdfViewer::HyperLinkAt(const Vector3& world) const {
    for (auto it = _hyperLinks.rbegin(); it != _hyperLinks.rend(); ++it) {
        const Vector3 local = it->Button->transform().InverseTransformPoint(world);
        const Rect r = it->Button->rect();
        if (local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height) {
            return &*it;
        }
    }
    return nullptr;
}

void PdfViewer::HyperLinkTriggered(const std::string& uri) {
    // A document may link anywhere (files, programs' own schemes): only web and mail addresses open.
    if (!IsWebOrMailAddress(uri)) {
        core::Logger().LogWarning("The link \"" + uri.substr(0, 512) + "\" of the PDF file " + FilePath +
                                  " is not opened: only web and mail addresses are");
        return;
    }
    if (!_urlOpener || !_urlOpener(uri)) {
        core::Logger().LogWarning("The link \"" + uri.substr(0, 512) + "\" of the PDF file " + FilePath +
                                  " cannot be opened: the desktop has no program for it");
    }
}

// ---- Search -----------------------------------------------------------------------------------------

std::optional<PdfSearchHit> PdfViewer::Search(const std::string& searchTerm, bool focusedPageOnly) {
    CancelBackgroundSearch();
    _currentSearchText = searchTerm;
    std::optional<std::int32_t> jumped;
    std::optional<PdfSearchHit> hit = _pdfSearch.Search(
        CurrentPage() - 1, searchTerm, [&jumped](std::int32_t page) { jumped = page; }, focusedPageOnly);
    MarkSearchHits();
    return ShowSearchHit(std::move(hit), -1, jumped.has_value());
}

void PdfViewer::SearchInBackground(const std::string& searchTerm, SearchDone done, bool focusedPageOnly) {
    const std::shared_ptr<const std::vector<std::uint8_t>>& bytes = _configuration->PdfStream;
    if (bytes == nullptr || _pdfDocument == nullptr) {
        std::optional<PdfSearchHit> hit = Search(searchTerm, focusedPageOnly);
        if (done) {
            done(hit);
        }
        return;
    }
    // The hits before go now; the new ones come with the search.
    _currentSearchText = searchTerm;
    _pdfSearch.ApplyFound(0, std::string(), {}, {});
    MarkSearchHits();
    if (_backgroundSearch == nullptr) {
        _backgroundSearch = std::make_unique<PdfBackgroundSearch>(bytes, _pdfDocument->Name(), PageCount(),
                                                                  _pdfDocument->DrawingLimits());
    }
    _searchDone = done ? std::move(done) : SearchDone([](const std::optional<PdfSearchHit>&) {});
    _backgroundSearch->Begin({searchTerm, CurrentPage() - 1, focusedPageOnly});
}

void PdfViewer::CancelBackgroundSearch() {
    if (_backgroundSearch != nullptr) {
        _backgroundSearch->Cancel();
    }
    _searchDone = nullptr;
}

void PdfViewer::TakeBackgroundSearch() {
    if (_backgroundSearch == nullptr || _searchDone == nullptr) {
        return;
    }
    std::optional<PdfBackgroundSearch::Finished> finished = _backgroundSearch->TakeFinished();
    if (!finished) {
        return;
    }
    if (!finished->Error.empty()) {
        core::Logger().LogWarning(finished->Error);
    }
    std::optional<std::int32_t> jumped;
    std::optional<PdfSearchHit> hit = _pdfSearch.ApplyFound(
        finished->Asked.CurrentPage, finished->Asked.Term, finished->Pages,
        [&jumped](std::int32_t page) { jumped = page; }, finished->Asked.FocusedPageOnly);
    MarkSearchHits();
    hit = ShowSearchHit(std::move(hit), -1, jumped.has_value());
    const SearchDone done = std::move(_searchDone);
    _searchDone = nullptr;
    done(hit);
}

std::optional<PdfSearchHit> PdfViewer::JumpToNextSearchHit(bool jumpToPage) {
    const std::int32_t before = _pdfSearch.CurrentSearchHit();
    return ShowSearchHit(_pdfSearch.JumpToNextSearchHit(), before, jumpToPage);
}

std::optional<PdfSearchHit> PdfViewer::JumpToPreviousSearchHit(bool jumpToPage) {
    const std::int32_t before = _pdfSearch.CurrentSearchHit();
    return ShowSearchHit(_pdfSearch.JumpToPreviousSearchHit(), before, jumpToPage);
}

std::optional<PdfSearchHit> PdfViewer::ShowSearchHit(std::optional<PdfSearchHit> hit, std::int32_t before,
                                                     bool jump) {
    if (!hit) {
        return hit;
    }
    if (before >= 0 && before != hit->SearchHitIndex) {
        SetSearchHitColor(before, _configuration->SearchTextHitColor);
    }
    SetSearchHitColor(hit->SearchHitIndex, _configuration->CurrentSearchTextHitColor);
    // Centred on the hit itself, so that a hit on a page zoomed into is on screen.
    if (jump && !hit->Lines.empty() && hit->PdfPage < PageCount()) {
        const PdfDocument::TextBox& box = hit->Lines.front();
        CenterToPdfCoordinate(hit->PdfPage, {static_cast<float>(box.Left + box.Width / 2),
                                             static_cast<float>(box.Top + box.Height / 2)});
    }
    return hit;
}

void PdfViewer::MarkSearchHits() {
    for (engine::RectTransform* marker : _searchHitVisualizers) {
        engine::Destroy(&marker->sceneObject());
    }
    _searchHitVisualizers.clear();
    const Color color = _configuration->SearchTextHitColor;
    for (const PdfSearchHit& hit : _pdfSearch.Hits()) {
        if (hit.PdfPage >= PageCount() || hit.Lines.empty()) {
            continue;
        }
        const auto place = [&color](engine::RectTransform& marker, const PdfDocument::TextBox& box,
                                    double left, double top) {
            marker.setAnchoredPosition(
                {static_cast<float>(box.Left - left), -static_cast<float>(box.Top - top)});
            marker.setSizeDelta({static_cast<float>(box.Width), static_cast<float>(box.Height)});
            marker.sceneObject().AddComponent<FilledRectangleGraphic>()->setColor(color);
        };
        engine::RectTransform* first = PdfViewerUtils::CreateTopLeftChild(
            "SearchHitVisualizer", _pages[static_cast<std::size_t>(hit.PdfPage)]->sceneObject());
        place(*first, hit.Lines.front(), 0, 0);
        // Further lines of the hit sit under its first, placed from its top-left corner.
        for (std::size_t k = 1; k < hit.Lines.size(); ++k) {
            place(*PdfViewerUtils::CreateTopLeftChild("SearchHitVisualizer", first->sceneObject()),
                  hit.Lines[k], hit.Lines.front().Left, hit.Lines.front().Top);
        }
        _searchHitVisualizers.push_back(first);
    }
}

void PdfViewer::SetSearchHitColor(std::int32_t index, const Color& color) {
    engine::RectTransform* marker = SearchHitVisualizer(index);
    if (marker == nullptr) {
        return;
    }
    for (FilledRectangleGraphic* graphic :
         marker->sceneObject().GetComponentsInChildren<FilledRectangleGraphic>()) {
        graphic->setColor(color);
    }
}

engine::RectTransform* PdfViewer::SearchHitVisualizer(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _searchHitVisualizers.size()) {
        return nullptr;
    }
    return _searchHitVisualizers[static_cast<std::size_t>(index)];
}

}  // namespace qzr::pid
