#pragma once

// The tiles of one page by level of detail: six levels, each a grid of tile images over the page (4 × 4,
// 4 × 4, 8 × 8, 8 × 8, 8 × 8, 16 × 16), at resolutions from the coarsest to the finest of the configuration
// and from zoom thresholds spread between the start of tiling and the largest zoom. The tile images are
// made hidden with the level and shown when their picture arrives. PdfViewerUtils holds the layout rules of
// the viewer's column of pages and of the tiles.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/types/Rect.h"
#include "math/types/Vector2.h"

namespace qzr::engine {
class RawImage;
class RectTransform;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::pid {

struct PdfViewerConfiguration;

class PdfViewerUtils {
public:
    using Vector2 = math::types::Vector2;

    PdfViewerUtils(std::shared_ptr<PdfViewerConfiguration> configuration,
                   const std::vector<engine::RectTransform*>* pages)
        : _configuration(std::move(configuration)), _pages(pages) {}

    // One PDF point in inches.
    static constexpr float _defaultUserSpaceUnit = 0.013888889F;

    // The anchored y of a new page below the page before `customPage` (below the last without one), with
    // the configured gap; that page's width stands in for its height when `changedRotation`.
    float DetermineYPositionForPage(std::int32_t customPage = -1, bool changedRotation = false) const;
    static float CalculateNextPartialPageSize(float desiredSize, std::int32_t dpi);
    // The size in points of the tile in column x and row y: the last column and the first row take the
    // remainders.
    static Vector2 CalculateFragmentPageSize(std::int32_t x, std::int32_t y, const Vector2& pageSize,
                                             std::int32_t dimensionX, std::int32_t dimensionY,
                                             std::int32_t dpi);
    // The crop box of the tile in column x and row y of a page shown `pageSize` points large, in the PDF
    // page's own space (points from its bottom-left corner before its own turn of `pageRotation` degrees
    // clockwise): for a quarter turn the crop's sides swap, rows run from the own left edge for 90 and from
    // the own right edge for 270, and columns are mirrored for 180 and 270. The remainders of the last
    // column and the first row stay where the tiles show them.
    static math::types::Rect PartialPageCropBox(std::int32_t x, std::int32_t y, const Vector2& pageSize,
                                                std::int32_t dimensionX, std::int32_t dimensionY,
                                                std::int32_t dpi, std::int32_t pageRotation);
    // Where a rectangle of the page's own space lies on the page as shown (points from the shown
    // bottom-left corner), the page shown `shownPageSize` points large after its own turn.
    static math::types::Rect ShownArea(const math::types::Rect& ownArea, const Vector2& shownPageSize,
                                       std::int32_t pageRotation);
    // A hidden image of the rectangle's size at its position, under `parent`, anchored at its top centre.
    static engine::RawImage* CreatePartialPageRawImage(const math::types::Rect& cropBox,
                                                       const std::string& name,
                                                       engine::RectTransform& parent);

    // An element under `parent` placed from its parent's top-left corner (markers, links, areas on a page).
    static engine::RectTransform* CreateTopLeftChild(const std::string& name, engine::SceneObject& parent);

    const PdfViewerConfiguration& Configuration() const { return *_configuration; }

private:
    std::shared_ptr<PdfViewerConfiguration> _configuration;
    const std::vector<engine::RectTransform*>* _pages;
};

class PdfPartialRenderedPageLOD {
public:
    PdfPartialRenderedPageLOD(engine::RectTransform& page, std::int32_t pageNumber,
                              std::int32_t levelOfDetail, std::int32_t dimensionX, std::int32_t dimensionY,
                              std::int32_t dpi, float zoomTreshold);

    std::int32_t LevelOfDetail = 0;
    std::int32_t PageNumber = 0;
    std::int32_t DimensionX = 0;
    std::int32_t DimensionY = 0;
    float ZoomTreshold = 0;
    std::int32_t DPI = 0;
    bool HasLoadedTiles = false;

    // Rows from the top, each a list of columns from the left.
    const std::vector<std::vector<engine::RawImage*>>& PartialRawImages();
    // Null outside the grid.
    engine::RawImage* GetPartialPage(std::int32_t row, std::int32_t column);
    engine::RectTransform& Page() const { return *_page; }

private:
    void InitPartialRawImages();

    engine::RectTransform* _page;
    std::vector<std::vector<engine::RawImage*>> _partialRawImages;
};

class PdfPartialRenderedPage {
public:
    static constexpr std::int32_t Levels = 6;

    PdfPartialRenderedPage(engine::RectTransform& page, const PdfViewerConfiguration& configuration,
                           std::int32_t pageNumber);

    std::vector<PdfPartialRenderedPageLOD> LODs;
    std::int32_t PageNumber = 0;

    // The finest level whose threshold lies below the zoom; -1 when none does.
    std::int32_t GetLodLevelByCurrentZoom(float desiredZoom) const;

    // Rounded halves to even, then up to a multiple of 4.
    static std::int32_t DetermineLodDPI(double dpi);
    static float CalculateZoomTreshold(float start, float step, std::int32_t level, std::int32_t levels);
    static std::int32_t DetermineDimension(std::int32_t level);
};

}  // namespace qzr::pid
