/*
 * Lays out the viewer's column of pages and the tiles over each page. PdfPartialRenderedPage
 * derives grid, resolution and zoom threshold for each level from the configuration, and each
 * level creates its hidden tile images as it is constructed. CalculateFragmentPageSize is the one
 * source of tile sizes: both the placing of the images and PartialPageCropBox build on it, so a
 * picture fits its tile only while both use the same page size and grid. Tiles are placed from the
 * page size at creation and are not moved here afterwards.
 */
#include "pid/view/PdfPartialRenderedPage.h"

#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RawImage.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/view/PdfViewerConfiguration.h"

namespace qzr::pid {

using math::types::Rect;
using math::types::Vector2;

// `customPage` counts from 1, so the page before it has the index customPage - 2 in that count's
// terms only when two are subtracted; here one is subtracted, which makes the value the zero-based
// index of the page to be placed and `i` its predecessor. With 0 or an index past the end there is
// no predecessor and the result is 0. Positions fall going down: below a page at 0 that is 842
// high, a gap of 10 gives -852.
float PdfViewerUtils::DetermineYPositionForPage(std::int32_t customPage, bool changedRotation) const {
    if (_pages == nullptr || _pages->empty()) {
        return 0.0F;
    }
    const std::int32_t i = (customPage < 0 ? static_cast<std::int32_t>(_pages->size()) : customPage) - 1;
    if (i < 0 || i >= static_cast<std::int32_t>(_pages->size())) {
        return 0.0F;
    }
    const engine::RectTransform& page = *(*_pages)[static_cast<std::size_t>(i)];
    const Vector2 size = page.sizeDelta();
    return page.anchoredPosition().y - (changedRotation ? size.x : size.y) -
           _configuration->SpacingBetweenPagesY();
}

// Rounds down to whole points so that regular tiles share one whole size; the remainder goes to
// the edge tiles. The second parameter has no influence.
float PdfViewerUtils::CalculateNextPartialPageSize(float desiredSize, std::int32_t) {
    return std::floor(desiredSize);
}

Vector2 PdfViewerUtils::CalculateFragmentPageSize(std::int32_t x, std::int32_t y, const Vector2& pageSize,
                                                  std::int32_t dimensionX, std::int32_t dimensionY,
                                                  std::int32_t dpi) {
    const float w = CalculateNextPartialPageSize(pageSize.x / static_cast<float>(dimensionX), dpi);
    const float h = CalculateNextPartialPageSize(pageSize.y / static_cast<float>(dimensionY), dpi);
    // A page of 595 x 842 in 4 x 4 tiles has regular tiles of 148 x 210. The last column is 595 -
    // 3 * 148 = 151 wide and row 0 is 842 - 3 * 210 = 212 high, so the tiles cover the page
    // exactly.
    return {x == dimensionX - 1 ? pageSize.x - static_cast<float>(dimensionX - 1) * w : w,
            y == 0 ? pageSize.y - static_cast<float>(dimensionY - 1) * h : h};
}

Rect PdfViewerUtils::PartialPageCropBox(std::int32_t x, std::int32_t y, const Vector2& pageSize,
                                        std::int32_t dimensionX, std::int32_t dimensionY, std::int32_t dpi,
                                        std::int32_t pageRotation) {
    const Vector2 tile = CalculateFragmentPageSize(x, y, pageSize, dimensionX, dimensionY, dpi);
    // Column 0 and the last row carry no remainder in a grid of more than one tile a side, so this
    // is the regular size.
    const Vector2 regular =
        CalculateFragmentPageSize(0, dimensionY - 1, pageSize, dimensionX, dimensionY, dpi);
    const Vector2 top = CalculateFragmentPageSize(0, 0, pageSize, dimensionX, dimensionY, dpi);
    // The tile as shown, from the shown page's bottom-left corner: row 0 is the top one.
    const float fromTop = y == 0 ? 0 : top.y + regular.y * static_cast<float>(y - 1);
    // For the tile in column 1 and row 1 of a 595 x 842 page in 4 x 4 tiles, row 0 takes 212 from
    // the top, which gives x = 148, y = 842 - 212 - 210 = 420 and a size of 148 x 210.
    const Rect shown(regular.x * static_cast<float>(x), pageSize.y - fromTop - tile.y, tile.x, tile.y);
    // The own page is the shown one turned back: its width is the shown height for a quarter turn.
    const bool quarter = pageRotation == 90 || pageRotation == 270;
    const float ownWidth = quarter ? pageSize.y : pageSize.x;
    const float ownHeight = quarter ? pageSize.x : pageSize.y;
    // Continuing that example with a turn of 90, the own page is 842 x 595 and the crop becomes x
    // = 842 - 630 = 212, y = 148, 210 wide and 148 high. Values other than 90, 180 and 270 count
    // as no turn.
    switch (pageRotation) {
        case 90:
            return {ownWidth - (shown.y + shown.height), shown.x, shown.height, shown.width};
        case 180:
            return {ownWidth - (shown.x + shown.width), ownHeight - (shown.y + shown.height), shown.width,
                    shown.height};
        case 270:
            return {shown.y, ownHeight - (shown.x + shown.width), shown.height, shown.width};
        default:
            return shown;
    }
}

// The inverse of the turn in PartialPageCropBox, so the two switches have to change together. The
// own rectangle (212, 148, 210, 148) on a page shown 595 x 842 with a turn of 90 comes back as
// (148, 842 - 422 = 420, 148, 210).
Rect PdfViewerUtils::ShownArea(const Rect& ownArea, const Vector2& shownPageSize, std::int32_t pageRotation) {
    const bool quarter = pageRotation == 90 || pageRotation == 270;
    const float ownWidth = quarter ? shownPageSize.y : shownPageSize.x;
    const float ownHeight = quarter ? shownPageSize.x : shownPageSize.y;
    const Rect& o = ownArea;
    switch (pageRotation) {
        case 90:
            return {o.y, ownWidth - (o.x + o.width), o.height, o.width};
        case 180:
            return {ownWidth - (o.x + o.width), ownHeight - (o.y + o.height), o.width, o.height};
        case 270:
            return {ownHeight - (o.y + o.height), o.x, o.height, o.width};
        default:
            return o;
    }
}

engine::RectTransform* PdfViewerUtils::CreateTopLeftChild(const std::string& name,
                                                          engine::SceneObject& parent) {
    engine::RectTransform* rect = engine::Canvas::CreateObject(name, parent);
    rect->setAnchorMin({0, 1});
    rect->setAnchorMax({0, 1});
    rect->setPivot({0, 1});
    return rect;
}

// `cropBox` is a place in the parent here, not a crop in PDF space: x is the middle of the tile,
// measured from the parent's centre line, and y is its upper edge, zero or negative going down.
engine::RawImage* PdfViewerUtils::CreatePartialPageRawImage(const Rect& cropBox, const std::string& name,
                                                            engine::RectTransform& parent) {
    engine::RectTransform* rect = engine::Canvas::CreateObject(name, parent.sceneObject());
    rect->setPivot({0.5F, 1});
    rect->setAnchorMin({0.5F, 1});
    rect->setAnchorMax({0.5F, 1});
    rect->setSizeDelta({cropBox.width, cropBox.height});
    rect->setAnchoredPosition({cropBox.x, cropBox.y});
    auto* image = rect->sceneObject().AddComponent<engine::RawImage>();
    rect->sceneObject().SetActive(false);
    return image;
}

PdfPartialRenderedPageLOD::PdfPartialRenderedPageLOD(engine::RectTransform& page, std::int32_t pageNumber,
                                                     std::int32_t levelOfDetail, std::int32_t dimensionX,
                                                     std::int32_t dimensionY, std::int32_t dpi,
                                                     float zoomTreshold)
    : LevelOfDetail(levelOfDetail),
      PageNumber(pageNumber),
      DimensionX(dimensionX),
      DimensionY(dimensionY),
      ZoomTreshold(zoomTreshold),
      DPI(dpi),
      _page(&page) {
    // Has to come after the members are set, because the grid is built from the dimensions, the
    // DPI and the page. The page is kept by pointer and must outlive the level.
    InitPartialRawImages();
}

const std::vector<std::vector<engine::RawImage*>>& PdfPartialRenderedPageLOD::PartialRawImages() {
    if (_partialRawImages.empty()) {
        InitPartialRawImages();
    }
    return _partialRawImages;
}

// Takes the row first, while the size and crop helpers take the column first. The row is checked
// before it is used to look up the number of columns.
engine::RawImage* PdfPartialRenderedPageLOD::GetPartialPage(std::int32_t row, std::int32_t column) {
    const auto& grid = PartialRawImages();
    if (row < 0 || column < 0 || row >= static_cast<std::int32_t>(grid.size()) ||
        column >= static_cast<std::int32_t>(grid[static_cast<std::size_t>(row)].size())) {
        return nullptr;
    }
    return grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void PdfPartialRenderedPageLOD::InitPartialRawImages() {
    // The tiles lie in the page's first child, a rectangle of the page's size centred on it.
    engine::SceneObject* holder =
        _page->sceneObject().children().empty() ? nullptr : _page->sceneObject().children().front();
    // A page without children holds the tiles itself.
    engine::RectTransform* container =
        holder != nullptr ? holder->GetComponent<engine::RectTransform>() : _page;
    const Vector2 size = _page->sizeDelta();
    const Vector2 regular =
        PdfViewerUtils::CalculateFragmentPageSize(0, DimensionY - 1, size, DimensionX, DimensionY, DPI);
    _partialRawImages.assign(static_cast<std::size_t>(DimensionY), {});
    float top = 0;
    for (std::int32_t r = 0; r < DimensionY; ++r) {
        // Starts at the left edge as seen from the centre line. For a width of 595 that is -297.5;
        // the first tile of 148 is centred at -223.5, and the last one, 151 wide, starts at 146.5
        // and ends at 297.5.
        float left = -size.x * 0.5F;
        float height = 0;
        for (std::int32_t c = 0; c < DimensionX; ++c) {
            const Vector2 tile =
                PdfViewerUtils::CalculateFragmentPageSize(c, r, size, DimensionX, DimensionY, DPI);
            const std::string name = "PDFPartialPage LOD " + std::to_string(LevelOfDetail) + " " +
                                     std::to_string(r) + "/" + std::to_string(c);
            _partialRawImages[static_cast<std::size_t>(r)].push_back(
                PdfViewerUtils::CreatePartialPageRawImage(Rect(left + tile.x * 0.5F, top, tile.x, tile.y),
                                                          name, *container));
            // Advancing by the regular width is enough, since only the last column differs and
            // nothing follows it.
            left += regular.x;
            height = tile.y;
        }
        // Tiles of one row share their height, so the last one's serves for the row. With heights
        // of 212, 210, 210 and 210 the rows start at 0, -212, -422 and -632.
        top -= height;
    }
}

PdfPartialRenderedPage::PdfPartialRenderedPage(engine::RectTransform& page,
                                               const PdfViewerConfiguration& configuration,
                                               std::int32_t pageNumber)
    : PageNumber(pageNumber) {
    const float lod0 = static_cast<float>(configuration.PartialRenderingLod0RenderQualityDotsPerInch());
    const float finest = static_cast<float>(configuration.MaximumRenderQualityDotsPerInch());
    const float start = configuration.StartPartialRenderingZoomTreshold();
    const float step = (configuration.MaximumZoom() - start) / static_cast<float>(Levels);
    LODs.reserve(Levels);
    // The resolution rises in five equal steps, so level 0 gets the coarsest value and level 5 the
    // finest. The 5 is Levels - 1 and has to follow a change of Levels. One page creates 2 * 16 +
    // 3 * 64 + 256 = 480 tile images here at once.
    for (std::int32_t l = 0; l < Levels; ++l) {
        const std::int32_t dimension = DetermineDimension(l);
        LODs.emplace_back(page, pageNumber, l, dimension, dimension,
                          DetermineLodDPI((finest - lod0) / 5.0F * static_cast<float>(l) + lod0),
                          CalculateZoomTreshold(start, step, l, Levels));
    }
}

std::int32_t PdfPartialRenderedPage::GetLodLevelByCurrentZoom(float desiredZoom) const {
    std::int32_t level = -1;
    for (const PdfPartialRenderedPageLOD& lod : LODs) {
        // The comparison is strict: a zoom exactly at the start of tiling still gives -1.
        if (lod.ZoomTreshold < desiredZoom) {
            level = std::max(level, lod.LevelOfDetail);
        }
    }
    return level;
}

std::int32_t PdfPartialRenderedPage::DetermineLodDPI(double dpi) {
    const auto rounded = static_cast<std::int32_t>(std::nearbyint(dpi));
    // 97.6 becomes 98 and then 100, while 96 stays 96. The finest level can therefore end slightly
    // above the configured maximum: 150 becomes 152.
    return (rounded + 3) / 4 * 4;
}

float PdfPartialRenderedPage::CalculateZoomTreshold(float start, float step, std::int32_t level,
                                                    std::int32_t levels) {
    // The distance from the start grows with level * (level + 1), so finer levels lie further
    // apart. With a start of 1, a step of 1 and six levels, the thresholds are 1, 1.29, 1.86,
    // 2.71, 3.86 and 5.29; a zoom of 2 then selects level 2.
    return start +
           static_cast<float>(level + 1) / static_cast<float>(levels + 1) * step * static_cast<float>(level);
}

std::int32_t PdfPartialRenderedPage::DetermineDimension(std::int32_t level) {
    // Tiles get smaller as the resolution rises, which limits how many pixels a single tile needs.
    return level < 2 ? 4 : (level < 5 ? 8 : 16);
}

}  // namespace qzr::pid
