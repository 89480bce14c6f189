#pragma once

// The PDF viewer: one document as a column of page images in a page container (the content of the view
// area under a canvas), zoomed by scaling the container. Pages are drawn in the background at a resolution
// that follows the zoom, the current page and its neighbours first, at most a few renders at a time; far
// pages give their pictures back. From a zoom threshold on, the pages in view are covered by tiles of a
// level of detail chosen by the zoom, nearest the view's centre first; tiles that leave the view are dropped,
// also those not yet begun. The renders arrive on the renderer's thread and become textures here, on the
// main thread. Links to web and mail addresses on the pages open through the desktop's opener.
//
// Frame: the container hangs from the top centre of the view area, its pivot at its own top centre; each
// page image hangs from the container's top centre, its size the page's size in points, so a point is a
// unit of the container and the zoom is the container's scale.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/scene/Component.h"
#include "math/types/Rect.h"
#include "math/types/Vector3.h"
#include "pid/view/IPdfRenderer.h"
#include "pid/view/IPdfViewer.h"
#include "pid/view/PdfBackgroundSearch.h"
#include "pid/view/PdfPartialRenderedPage.h"
#include "pid/view/PdfRotation.h"
#include "pid/view/PdfSearch.h"
#include "pid/view/PdfViewerConfiguration.h"

namespace qzr::engine {
class RawImage;
}

namespace qzr::pid {

// A tile waiting in one rendering pass, with the PDF page's own turn (degrees clockwise, as the document
// states it), which decides how its crop box lies in the page's own space.
struct PdfPartialPageQueueEntry {
    PdfPartialPageQueueEntry(std::int32_t pageToRender, engine::RectTransform* pageTransform,
                             PdfPartialRenderedPageLOD* lod, std::int32_t row, std::int32_t column,
                             float distanceToVisionCenter, std::int32_t pageRotation)
        : PageToRender(pageToRender),
          PageTransform(pageTransform),
          Lod(lod),
          Row(row),
          Column(column),
          DistanceToVisionCenter(distanceToVisionCenter),
          PageRotation(pageRotation) {}

    std::int32_t PageToRender = 0;
    engine::RectTransform* PageTransform = nullptr;
    PdfPartialRenderedPageLOD* Lod = nullptr;
    std::int32_t Row = 0;
    std::int32_t Column = 0;
    float DistanceToVisionCenter = 0;
    std::int32_t PageRotation = 0;

    bool IsRotated90Degree() const { return PageRotation == 90; }
    bool IsRotated180Degree() const { return PageRotation == 180; }
    bool IsRotated270Degree() const { return PageRotation == 270; }
};

class PdfViewer final : public engine::Component, public IPdfViewer {
public:
    using Vector3 = math::types::Vector3;

    static constexpr const char* _loadingIconName = "LoadingIcon";
    static constexpr float _lastPdfPageContainerAnchoredPositionDeltaToTriggerRerendering = 200;
    static constexpr float _omitPageRenderingTimeout = 0.4F;
    // A tile dropped because the zoom fell below its level goes after this long, unless it is wanted again.
    static constexpr double DelayedUnrenderSeconds = 0.5;

    std::string FilePath;

    // An invisible button over a link of a page.
    struct HyperLink {
        engine::RectTransform* Button = nullptr;
        std::int32_t Page = 0;
        std::string Uri;
    };

    void Initialize(std::shared_ptr<PdfViewerConfiguration> configuration,
                    std::shared_ptr<IPdfRenderer> renderer, std::shared_ptr<PdfDocument> document,
                    engine::RectTransform* pdfContainer, engine::Canvas* pdfUiCanvas,
                    std::shared_ptr<engine::Texture2D> loadingIcon) override;
    void ZoomToFit() override;
    std::optional<PdfSearchHit> Search(const std::string& searchTerm, bool focusedPageOnly = false) override;
    void Zoom(float desiredZoom, std::optional<Vector2> zoomPosition = std::nullopt,
              bool omitPageRendering = false) override;
    std::int32_t CurrentPage() const override;
    std::int32_t PageCount() const override { return static_cast<std::int32_t>(_pages.size()); }
    void JumpToPage(std::int32_t page) override;
    std::optional<PdfSearchHit> JumpToNextSearchHit(bool jumpToPage = true) override;
    std::optional<PdfSearchHit> JumpToPreviousSearchHit(bool jumpToPage = true) override;
    std::int32_t CurrentSearchHit() const override { return _pdfSearch.CurrentSearchHit(); }
    std::int32_t SearchHits() const override { return _pdfSearch.SearchHits(); }
    void RegisterUiSetupFinishedAfterInitializationListener(std::function<void()> callback) override;
    void Dispose() override;
    void RotateDocumentClockwise() override;
    void RotateDocumentCounterClockwise() override;
    engine::RectTransform* GetPage(std::int32_t page) const override;
    Vector2 GetViewToCanvasRatio() const override;
    engine::SceneObject* GetSceneObject() const override;
    float GetCurrentZoom() const override { return _currentZoomFactor; }
    const std::optional<std::string>& CurrentSearchText() const override { return _currentSearchText; }
    void ZoomIn(std::optional<Vector2> zoomPosition = std::nullopt, bool omitPageRendering = false) override;
    void ZoomOut(std::optional<Vector2> zoomPosition = std::nullopt, bool omitPageRendering = false) override;
    void JumpToPreviousPage() override;
    void JumpToNextPage() override;
    const std::string& PdfFilePath() const override { return FilePath; }
    void CenterToPdfCoordinate(std::int32_t page, const Vector2& focusPosition) override;
    void CenterToPdfObject(std::int32_t page, const engine::RectTransform& focusObject) override;
    void CenterToPdfPageCoordinate(std::int32_t page, const Vector2& focusPosition) override;
    Vector2 GetCurrentPdfPageCoordinate(
        std::int32_t page, std::optional<Vector2> screenFocusPosition = std::nullopt) const override;
    Vector2 GetScreenCoordinate(std::int32_t page, const Vector2& pdfPageCoordinate) const override;
    void TriggerPageRendering() override { UpdatePageRendering(); }
    void GreyOutPagesExcept(std::int32_t page, bool greyOut = true) override;
    Vector2 GetCanvasToUIScaleFactorOn100PercentZoom(std::int32_t page) const override;
    bool IsPageRendered(std::int32_t pageIndex) const override;

    using SearchDone = std::function<void(const std::optional<PdfSearchHit>&)>;
    // As Search, beside the frames: the hits before go at once; the new ones are marked and `done` is given
    // the current hit on the main thread in a later frame, unless a newer search or the viewer's end comes
    // first. Without the file's bytes to read it searches at once.
    void SearchInBackground(const std::string& searchTerm, SearchDone done, bool focusedPageOnly = false);
    bool SearchInProgress() const { return _searchDone != nullptr; }
    // Drops the search in progress; its hits are never shown.
    void CancelBackgroundSearch();

    // Where links go: the desktop's opener of addresses. Without one no link opens.
    void SetUrlOpener(std::function<bool(const std::string&)> opener) { _urlOpener = std::move(opener); }
    // Opens a web or mail address; any other is refused with a warning.
    void HyperLinkTriggered(const std::string& uri);
    const std::vector<HyperLink>& HyperLinks() const { return _hyperLinks; }
    // The link under a world point (the last made on top), or null.
    const HyperLink* HyperLinkAt(const Vector3& world) const;

    // Runs the end of start-up now when the canvas has a size: listeners, fit, and the first rendering.
    void FinishInitializationAfterUISetup();
    bool InitFinished() const { return _initFinished; }
    // The zoom factor times the canvas's scale.
    float CurrentAbsoluteZoom() const;
    const PdfViewerConfiguration& Configuration() const { return *_configuration; }
    const PdfDocument& Document() const { return *_pdfDocument; }
    // The marker of a search hit (its first line; further lines are its children), or null.
    engine::RectTransform* SearchHitVisualizer(std::int32_t index) const;
    // A page whose render (whole or a tile) failed; it is not asked for again, neither whole nor in tiles.
    bool IsPageFailed(std::int32_t pageIndex) const { return _failedPages.contains(pageIndex); }
    bool IsGreyedOut(std::int32_t pageIndex) const;
    // The resolution a page shows or has asked for; 0 when none.
    std::int32_t RenderedPageDpi(std::int32_t pageIndex) const;
    std::size_t RendersInFlight() const {
        return _currentlyRenderingPages.size() + _currentlyRenderingPartialPages.size();
    }
    const std::vector<PartialPageRenderInfo>& PartialRenderedPages() const { return _partialRenderedPages; }
    const std::vector<PartialPageRenderInfo>& CurrentlyRenderingPartialPages() const {
        return _currentlyRenderingPartialPages;
    }
    PdfPartialRenderedPage* GetPartialRenderedPageInfo(std::int32_t page) const;
    // The page's own turn in degrees clockwise, once a picture of it has arrived.
    std::optional<std::int32_t> PageRotation(std::int32_t page) const;
    // The tile images of a page that show a picture now, at any level.
    std::vector<engine::RawImage*> ShownTiles(std::int32_t page) const;
    void UpdatePageRendering();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    // What the renderer's thread hands over, under its lock.
    struct Inbox {
        std::mutex mutex;
        std::vector<AsyncTextureCreatorInfo> textures;
        std::vector<std::pair<std::int32_t, std::vector<PdfDocument::Link>>> links;
    };
    struct RenderJob {
        std::shared_ptr<PdfRenderJob> job;
        std::int32_t page = 0;
        std::optional<PartialPageRenderInfo> tile;
    };
    struct DelayedUnrender {
        PartialPageRenderInfo tile;
        double due = 0;
    };

    engine::RectTransform* AllocatePage(std::int32_t pageNumber);
    // The page's image, made (showing the loading picture) when it has none.
    engine::RawImage* PageImage(std::int32_t i);
    // Gives the pages near the view their images, and takes them from pages away from it that hold no
    // picture and wait for none.
    void ShowPagesNearTheView();
    void AdjustContainerSizeToContent();
    void ScalePdfPageContainer(float scale);
    engine::RectTransform* GetRawPage(std::int32_t page) const;
    std::int32_t GetFocusedPage() const;
    // The pages [first, end) whose world rectangles reach into the heights [y0, y1].
    std::pair<std::int32_t, std::int32_t> PagesBetween(float y0, float y1) const;
    void InstantZoom(float zoomFactor, std::optional<Vector2> zoomPosition, bool omitPageRendering);
    // Moves the container so that the world point `from` comes to the world point `to`.
    void MoveContainerBy(const Vector3& from, const Vector3& to);
    Vector3 PagePointToWorld(std::int32_t page, const Vector2& fromTopLeft) const;
    Vector2 WorldToPagePoint(std::int32_t page, const Vector3& world) const;
    math::types::Rect CanvasWorldRect() const;
    // An element's rectangle (around it when it is turned) in units of the page container: points from the
    // container's top centre, y upward. Tiles and pages are weighed against the view in these units.
    math::types::Rect GetUIRect(const engine::RectTransform& element) const;
    // The part of the view area the canvas shows, in units of the page container.
    math::types::Rect CalculateCurrentVisibleRectUIBased() const;
    Vector2 CanvasScale() const;

    void UpdatePageRenderingOnPositionChange();
    bool TryToRenderClosestVisiblePagesFirst(const Vector3& c, const math::types::Rect& r, const Vector2& s);
    bool RenderPageIfNecessary(const Vector3& c, const math::types::Rect& r, const Vector2& s,
                               std::int32_t i);
    std::int32_t GetDesiredRenderQualityDpi() const;
    float PageSize() const;
    bool PageAlreadyRenderedInDesiredQuality(std::int32_t i, std::int32_t d) const;
    bool RenderCacheUnloadTresholdReached() const;
    bool IsRenderQueueFull() const;
    void RenderPdfPageAsync(std::int32_t i, std::int32_t d);
    void RenderLoadingIcon(std::int32_t i);
    void DisposedRenderedPdfPage(std::int32_t i, bool removeFromRenderedPageIndices = true);
    IPdfRenderer::RenderCallback SetTextureAsync();
    void TryToLoadAsyncTextures();
    void LoadAsyncTexture(const AsyncTextureCreatorInfo& info);
    void CheckAsyncTaskTimeout();
    void UpdateCanvasSize();

    void RenderPartialPdfPages();
    void RenderPartialPdfPage(std::int32_t i, const math::types::Rect& extended);
    void RenderPartialPagesForPage(std::int32_t i, const math::types::Rect& extended,
                                   PdfPartialRenderedPageLOD& lod);
    bool TryRenderPartialPageFragment(const PdfPartialPageQueueEntry& entry);
    void RenderPartialPageFragment(const PdfPartialPageQueueEntry& entry, const PartialPageRenderInfo& t);
    bool PartialPageAlreadyRenderedInDesiredQuality(std::int32_t page, const PartialPageRenderInfo& t) const;
    void UnloadPartialPageTiles(std::int32_t pageToUnload, bool unloadInstantly = true,
                                std::int32_t minimumLevelOfDetailToUnload = 0);
    // Asks the renderer for a tile's picture, unless the tile shows one already.
    void RenderPartialPdfPageAsync(std::int32_t page, std::int32_t desiredRenderQualityDpi,
                                   const math::types::Rect& cropBoxInPdfUnits,
                                   const PartialPageRenderInfo& t);
    // Drops the tiles of one level of a page that show or wait for a picture, at once or after
    // DelayedUnrenderSeconds.
    void UnrenderLod(const PdfPartialRenderedPageLOD& lod, std::int32_t page, bool unloadInstantly);
    void UnrenderAndDeactivateRenderedTile(const PartialPageRenderInfo& tile);
    // The end of a delayed drop: the tile goes unless the zoom came back to its level meanwhile.
    void DelayedUnrenderAndDeactivateRenderedTile(const PartialPageRenderInfo& tile);
    void RunDelayedUnrenders();

    // Reads the links of a page, once, when the page is first drawn rather than for every page at start-up,
    // so that a document of many pages opens at once; the buttons are made as the links arrive.
    void InitHyperlinks(std::int32_t page);
    void CreateHyperLink(std::int32_t pageNumber, const std::string& uri, const PdfDocument::TextBox& area);
    void MarkSearchHits();
    void TakeBackgroundSearch();
    void SetSearchHitColor(std::int32_t index, const math::types::Color& color);
    std::optional<PdfSearchHit> ShowSearchHit(std::optional<PdfSearchHit> hit, std::int32_t before,
                                              bool jump);

    std::shared_ptr<IPdfRenderer> _renderer;
    std::shared_ptr<PdfViewerConfiguration> _configuration;
    std::vector<engine::RectTransform*> _pages;
    std::shared_ptr<PdfDocument> _pdfDocument;
    engine::RectTransform* _pdfPageContainer = nullptr;
    engine::Canvas* _pdfUiCanvas = nullptr;
    std::vector<std::function<void()>> _uiSetupFinishedAfterInitializationListener;
    float _minimumZoomFactor = 0.5F;
    float _maximumZoomFactor = 2.0F;
    float _omitPageRenderingTimer = 0.0F;
    float _currentZoomFactor = 1.0F;
    std::unordered_map<std::int32_t, std::int32_t> _renderedPagesIndices;
    Vector2 _lastUpdatePageRenderingPosition{-3.4028235e38F, -3.4028235e38F};
    std::shared_ptr<Inbox> _asyncTextures = std::make_shared<Inbox>();
    std::shared_ptr<engine::Texture2D> _loadingIcon;
    bool _initFinished = false;
    Vector2 _lastPdfPageContainerAnchoredPosition{0, 0};
    std::unordered_set<std::int32_t> _currentlyRenderingPages;
    std::vector<std::unique_ptr<PdfPartialRenderedPage>> _partialPages;
    std::vector<PartialPageRenderInfo> _currentlyRenderingPartialPages;
    std::vector<PartialPageRenderInfo> _partialRenderedPages;
    std::optional<std::string> _currentSearchText;
    // The worker of searches beside the frames, made with the first of them.
    std::unique_ptr<PdfBackgroundSearch> _backgroundSearch;
    SearchDone _searchDone;
    std::unique_ptr<PdfViewerUtils> _pdfViewerUtils;
    PdfSearch _pdfSearch;
    std::unique_ptr<PdfRotation> _pdfRotation;
    std::vector<PdfPartialPageQueueEntry> _partialPagesToRender;
    std::vector<RenderJob> _asyncRenderJobs;
    double _lastAddedAsyncRenderTaskTimestamp = 0;

    // Pages showing the loading picture, not their own.
    std::unordered_set<std::int32_t> _showingLoadingIcon;
    std::unordered_set<std::int32_t> _failedPages;
    // All pages but _notGreyedOut (an index, or -1) are greyed out while _greyOut holds.
    bool _greyOut = false;
    std::int32_t _notGreyedOut = -1;
    // The pages that have an image now.
    std::unordered_set<std::int32_t> _imagedPages;
    std::vector<DelayedUnrender> _delayedUnrenders;
    std::unordered_set<std::int32_t> _hyperlinksRequested;
    // The pages' own turns, as their first pictures tell them; a page is tiled once its turn is known.
    std::unordered_map<std::int32_t, std::int32_t> _pageRotations;
    std::vector<HyperLink> _hyperLinks;
    std::vector<engine::RectTransform*> _searchHitVisualizers;
    std::function<bool(const std::string&)> _urlOpener;
};

}  // namespace qzr::pid
