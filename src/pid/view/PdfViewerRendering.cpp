/*
 * Decides which pages and tiles are drawn, and puts finished pictures on the page elements.
 * UpdatePageRendering is the centre: it asks for whole pages near the view, gives far ones back,
 * and asks for tiles only when no whole page was started. The renderer's callbacks put pictures in
 * the shared `_asyncTextures` list; TryToLoadAsyncTextures takes them from there and updates
 * again. `_renderedPagesIndices` and `_partialRenderedPages` count a page or tile from the moment
 * it is asked for, not from when its picture arrives. CheckAsyncTaskTimeout takes these entries
 * back when renders run out of time.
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

// ---- Page rendering ---------------------------------------------------------------------------------

void PdfViewer::UpdatePageRenderingOnPositionChange() {
    // While the timer is above zero, movement is ignored and the remembered positions stay as they
    // are.
    _omitPageRenderingTimer -= static_cast<float>(core::Time::DeltaTime());
    if (_omitPageRenderingTimer > 0) {
        return;
    }
    const Vector2 p = _pdfPageContainer->anchoredPosition();
    // Distance to a smoothed position that moves a tenth of the way at each call, so it is small
    // only once the container has nearly stopped. After a jump from 0 to 100 the smoothed position
    // goes to 10, 19, then 27.1.
    const float d1 = (p - _lastPdfPageContainerAnchoredPosition).magnitude();
    _lastPdfPageContainerAnchoredPosition = (_lastPdfPageContainerAnchoredPosition * 9 + p) / 10;
    // Infinite before the first update: the first one runs once the container is still.
    const float d2 = (p - _lastUpdatePageRenderingPosition).magnitude();
    const float a = CurrentAbsoluteZoom();
    // Runs once the container is nearly still and has moved since the last update. The zoom
    // loosens the first test and tightens the second: at zoom 2 and a limit of T, d1 must be under
    // 2T and d2 over 0.4T. The added 0.5 keeps the second bound under 2T at tiny zooms.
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
    // With a view 800 high, a page size of 1000, a RenderTreshold of 2 and zoom and scale of 1,
    // `reach` is 400 + 2000 + 1000 = 3400 to either side of the view's centre. The last page size
    // is a margin over the distance at which RenderPageIfNecessary starts a render.
    const auto [from, to] = PagesBetween(c.y - reach, c.y + reach);
    std::vector<std::int32_t> candidates;
    for (std::int32_t i = from; i < to; ++i) {
        candidates.push_back(i);
    }
    // Held pages out of reach must be looked at too, or they would not be given back here. Their
    // numbers are copied because RenderPageIfNecessary changes `_renderedPagesIndices` during the
    // loop below.
    for (const auto& entry : _renderedPagesIndices) {
        candidates.push_back(entry.first);
    }
    // std::unique drops only neighbouring duplicates, so the list has to be sorted first.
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
        // Tiles wait for an update that starts no whole page, so whole pages get the free render
        // places first.
        if (!started) {
            RenderPartialPdfPages();
        }
    } else {
        for (const auto& partial : _partialPages) {
            UnloadPartialPageTiles(partial->PageNumber, true, 0);
        }
    }
    // Movement is measured from here by UpdatePageRenderingOnPositionChange, also after updates
    // that it did not start itself.
    _lastUpdatePageRenderingPosition = _pdfPageContainer->anchoredPosition();
}

// Offers the free render places first to the current page, then to the one before and the one
// after. CurrentPage counts from 1, so at page 5 the indices tried are 4, 3 and 5. A page started
// here counts as rendered at once, so the caller's loop does not ask for it again.
bool PdfViewer::TryToRenderClosestVisiblePagesFirst(const Vector3& c, const Rect& r, const Vector2& s) {
    const std::int32_t current = CurrentPage();
    if (current < 1) {
        return false;
    }
    bool started = RenderPageIfNecessary(c, r, s, current - 1);
    if (current >= 2) {
        // The call stands left of the ||, so that it runs even when `started` is already true.
        started = RenderPageIfNecessary(c, r, s, current - 2) || started;
    }
    if (current < PageCount()) {
        started = RenderPageIfNecessary(c, r, s, current) || started;
    }
    return started;
}

// Starts at most one render and tells whether it did. A full queue ends the check at once, so
// giving a page back waits as well.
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
    // For a view and a page both 800 high, centres 3000 apart at zoom and scale 1, `dist` is 3000
    // - 400 - 400 = 2200: too far for a RenderTreshold of 2 with a page size of 1000. It is
    // negative when the centres are nearer than the two half heights together.
    if (dist < _configuration->RenderTreshold() * PageSize() && !PageAlreadyRenderedInDesiredQuality(i, d) &&
        !_failedPages.contains(i)) {
        RenderPdfPageAsync(i, d);
        return true;
    }
    // Distance alone does not cost a page its picture: while the cache is within its limit, far
    // pages are kept for scrolling back.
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

// The diagonal of the first page stands for all pages: 600 by 800 gives 1000. The same number
// serves while there are no pages.
float PdfViewer::PageSize() const {
    if (_pages.empty()) {
        return 1000;
    }
    return _pages.front()->sizeDelta().magnitude();
}

// A picture that is too coarse or much too fine does not count. When 16 dpi is wanted, a held
// picture of 64 is drawn again, as 64 / 1.75 is about 36.6 and above 16. Entries are made at the
// request, so a page being drawn is not asked for twice.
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

// The dpi last asked for, even while that picture is still being drawn; 0 for a page not held.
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
    // A page already held but wanted in another quality keeps what it shows until the new picture
    // comes.
    if (!_renderedPagesIndices.contains(i)) {
        RenderLoadingIcon(i);
    }
    // Both entries are made before the picture exists. LoadAsyncTexture clears the first on
    // arrival and puts the picture up only if the second still stands.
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

// With the flag false the page stays counted as asked for, and only its picture changes; with true
// it is forgotten and can be asked for again.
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
        // Swapped out under the lock and worked on after it, so that the renderer's thread waits
        // only for the swap and not for the making of textures and buttons.
        const std::lock_guard lock(_asyncTextures->mutex);
        textures.swap(_asyncTextures->textures);
        links.swap(_asyncTextures->links);
    }
    // Comes before the check for no textures, as links may arrive without a picture.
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
    // Stored even if the picture is then dropped: RenderPartialPdfPage waits for this turn before
    // it asks for tiles.
    _pageRotations[info.PageIndex] = info.PageRotation;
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
    // Done before the checks below, so that a tile whose picture is dropped no longer counts as
    // being drawn.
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
        // UnloadPartialPageTiles skips a level in which this is not set.
        lod.HasLoadedTiles = true;
    }
}

// Works in two steps: finished jobs leave the list, failed ones with a warning; then, if the rest
// has run out of time, all of it is cancelled and forgotten.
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
    // Waits until erase_if is through, because UpdatePageRendering adds to and removes from
    // `_asyncRenderJobs`, which must not change while it is being walked.
    if (released) {
        UpdatePageRendering();
    }
    // The clock runs from the latest request, not from each job's own: with 15 seconds, jobs asked
    // for at 100 and at 110 both run out at 125.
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
    // Pages and tiles being drawn lose their entries here and can be asked for again; unlike
    // failed ones they do not enter `_failedPages`. This has to happen before the two lists are
    // cleared below.
    for (const PartialPageRenderInfo& tile : _currentlyRenderingPartialPages) {
        std::erase(_partialRenderedPages, tile);
    }
    for (const std::int32_t page : _currentlyRenderingPages) {
        _renderedPagesIndices.erase(page);
    }
    _currentlyRenderingPartialPages.clear();
    _currentlyRenderingPages.clear();
}

// An entry alone says only that the page was asked for; the loading icon tells that no picture has
// come yet. While a page with a picture is redrawn in another quality this stays true.
bool PdfViewer::IsPageRendered(std::int32_t pageIndex) const {
    return _renderedPagesIndices.contains(pageIndex) && !_showingLoadingIcon.contains(pageIndex);
}

// ---- Tiles ------------------------------------------------------------------------------------------

std::optional<std::int32_t> PdfViewer::PageRotation(std::int32_t page) const {
    // Empty until a picture of the page has arrived.
    const auto found = _pageRotations.find(page);
    return found == _pageRotations.end() ? std::nullopt : std::optional<std::int32_t>(found->second);
}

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
    // Tiles are picked from this wider rectangle, so those just outside the view are ready early;
    // whether a page gets tiles at all is decided by the real view.
    const Rect e = ExtendRect(v, _configuration->VisibleRectExtensionToConsiderPartialPageRendering());
    // Pages out of view lost their tiles already (UpdatePageRendering); only those in view get them.
    const auto [from, to] = PagesBetween(world.y, world.y + world.height);
    for (std::int32_t i = from; i < to; ++i) {
        if (!Overlaps(v, GetUIRect(*_pages[static_cast<std::size_t>(i)]))) {
            // PagesBetween is given heights only, so a page moved out of view sideways is found by
            // this overlap test.
            UnloadPartialPageTiles(i, true, 0);
        } else if (!IsRenderQueueFull() && !_failedPages.contains(i)) {
            RenderPartialPdfPage(i, e);
        }
    }
}

void PdfViewer::RenderPartialPdfPage(std::int32_t i, const Rect& extended) {
    if (!_pageRotations.contains(i)) {
        return;  // Its whole picture, which comes first, tells the page's turn that the crop boxes follow.
    }
    PdfPartialRenderedPage* partial = GetPartialRenderedPageInfo(i);
    // Holder and grid are made when the page first needs tiles, and later calls find them again.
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
    // A negative level means that this zoom calls for no tiles, and the page's tiles go at once.
    const std::int32_t l = partial->GetLodLevelByCurrentZoom(CurrentAbsoluteZoom());
    if (l < 0) {
        UnloadPartialPageTiles(i, true, 0);
        return;
    }
    // Tiles of higher levels go after a delay, those of lower levels stay. The last level has none
    // above it to drop.
    if (l < PdfPartialRenderedPage::Levels - 1) {
        UnloadPartialPageTiles(i, false, l + 1);
    }
    // The queue is a member shared by all pages; it is filled only when empty, and
    // RenderPartialPagesForPage leaves it empty again.
    if (_partialPagesToRender.empty()) {
        RenderPartialPagesForPage(i, extended, partial->LODs[static_cast<std::size_t>(l)]);
    }
}

// Gathers the level's tiles that touch the extended view and offers them to the renderer, nearest
// to the view's centre first, so that the few render places go to the middle. Tiles that find no
// place are forgotten here and gathered anew by a later update.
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
                // at() throws for a page whose turn is unknown; RenderPartialPdfPage has ruled
                // that out. The entry points to `lod` and is used only within this call.
                _partialPagesToRender.emplace_back(i, _pages[static_cast<std::size_t>(i)], &lod, r, k,
                                                   std::hypot(centre.x - c.x, centre.y - c.y),
                                                   _pageRotations.at(i));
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

// True when the tile was asked for or still had its picture; false when the queue is full, the
// tile is already listed or its page has failed.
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
    // A tile that has its texture but is no longer listed is only listed again: UnrenderLod goes
    // by that list and would otherwise not find it to drop.
    if (PartialPageAlreadyRenderedInDesiredQuality(entry.PageToRender, t)) {
        _partialRenderedPages.push_back(t);
    } else {
        RenderPartialPageFragment(entry, t);
    }
    return true;
}

void PdfViewer::RenderPartialPageFragment(const PdfPartialPageQueueEntry& entry,
                                          const PartialPageRenderInfo& t) {
    // PartialPageCropBox takes the column before the row, the reverse of PartialPageRenderInfo.
    const PdfPartialRenderedPageLOD& lod = *entry.Lod;
    // The crop box lies in the PDF page's own space, from its bottom-left corner before its own turn;
    // the renderer draws it turned, as the tile shows it.
    const Rect crop =
        PdfViewerUtils::PartialPageCropBox(entry.Column, entry.Row, entry.PageTransform->sizeDelta(),
                                           lod.DimensionX, lod.DimensionY, lod.DPI, entry.PageRotation);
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
    // The first list holds tiles being drawn, the second those asked for or shown. When the
    // picture arrives, LoadAsyncTexture takes the tile off the first and lets the second decide
    // whether it is still wanted.
    _currentlyRenderingPartialPages.push_back(t);
    _partialRenderedPages.push_back(t);
    _lastAddedAsyncRenderTaskTimestamp = core::Time::RealtimeSinceStartup();
    // The job carries its tile so that a failure or a cancel can find the entries to take back;
    // jobs for whole pages carry none.
    _asyncRenderJobs.push_back({_renderer->RenderPartialPageToTexture2DAsynchronous(
                                    page, desiredRenderQualityDpi, cropBoxInPdfUnits, t, SetTextureAsync()),
                                page, t});
}

// Only the presence of a texture is checked: a tile belongs to one level, and the level sets its
// dpi.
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

// Drops a page's tiles from the given level upwards: 0 takes all levels, l + 1 only those above
// level l.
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
        // Cancel stands last because it has an effect and may only reach tiles of the levels being
        // dropped. A job it does not stop stays in the list, and LoadAsyncTexture decides about
        // its picture on arrival.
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
            // Reached only when no entry waits for this tile yet, so repeated updates neither put
            // off its due time nor queue it twice.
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
    // `tile` must not refer to an element of this same list, since std::erase moves elements while
    // it still compares with it. The callers pass tiles from lists of their own.
    std::erase(_partialRenderedPages, tile);
}

void PdfViewer::RunDelayedUnrenders() {
    if (_delayedUnrenders.empty()) {
        return;
    }
    const double now = core::Time::RealtimeSinceStartup();
    std::vector<DelayedUnrender> due;
    // An entry leaves the queue when due, whether or not its tile then goes; a tile that stays is
    // queued again only by a new unload.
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

}  // namespace qzr::pid
